#include "DialogFont.h"

#include <QtGui/QFont>
#include <QtWidgets/QApplication>

void InstallDialogFont() {
    // Arial Narrow's widths (Liberation Sans Narrow, package fonts-liberation) at the system
    // dialog font's 8 points keep every text of the forms whole; Arial's own widths cut "Font Name",
    // "Compact PDF417" and "0 (auto)" at those positions. The system's sans serif stands in when the
    // font is absent.
    QFont dialogFont = QApplication::font();
    dialogFont.setFamilies({QStringLiteral("Liberation Sans Narrow"), dialogFont.family()});
    dialogFont.setPointSize(8);
    QApplication::setFont(dialogFont);
}
