// The validator of the dialogs' decimal fields: numbers in the "C" locale's form (ClassicNumberLocale),
// standard notation, a range and a number of decimals. A comma typed or pasted for the decimal point
// becomes a full stop in the field, so that a user of a comma-decimal locale sees the number that is
// stored instead of losing the keystroke ("3,25" would otherwise end up as 325).
#pragma once

#include <QtGui/QDoubleValidator>

class DecimalFieldValidator : public QDoubleValidator {
public:
    // The validator of a field (its parent, which owns it) for bottom to top with the decimals.
    DecimalFieldValidator(double bottom, double top, int decimals, QObject* parent);

    State validate(QString& input, int& position) const override;
};
