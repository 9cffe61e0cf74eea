#include "DecimalFieldValidator.h"

#include "ClassicNumberLocale.h"

DecimalFieldValidator::DecimalFieldValidator(double bottom, double top, int decimals, QObject* parent)
    : QDoubleValidator(bottom, top, decimals, parent) {
    setNotation(QDoubleValidator::StandardNotation);
    setLocale(ClassicNumberLocale());
}

QValidator::State DecimalFieldValidator::validate(QString& input, int& position) const {
    // The field takes the changed text whenever it is not refused; the cursor keeps its place, as
    // the text keeps its length.
    input.replace(QLatin1Char(','), QLatin1Char('.'));
    return QDoubleValidator::validate(input, position);
}
