// The number form of the dialogs' fields: the "C" locale's, whatever the user's locale is, so that
// what the dialogs write ("3.10") their validators accept and their readers take back. Digit
// grouping is refused: a comma is never read as a thousands separator ("1,5" is no number).
#pragma once

#include <QtCore/QLocale>

inline QLocale ClassicNumberLocale() {
    QLocale classic = QLocale::c();
    classic.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return classic;
}
