/*
 * Registers every TrueType file in the program's fonts folder with the application and collects
 * the font families they add.
 */
#include "BarcodeFonts.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtGui/QFontDatabase>

QStringList RegisterBarcodeFonts() {
    const QDir folder(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    QStringList families;
    // Files come in name order. A file the database cannot load returns a negative id and is
    // skipped.
    const QStringList files = folder.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        const int id = QFontDatabase::addApplicationFont(folder.filePath(file));
        if (id >= 0)
            families << QFontDatabase::applicationFontFamilies(id);
    }
    return families;
}
