// The system's barcode fonts ("ZTK PDF417" N2, N3, N4 and N6) travel with the program in the
// folder "fonts" beside it; the program registers them for itself at start, so that the preview
// draws the symbol whether or not the fonts are installed for the user.
#pragma once

#include <QtCore/QStringList>

// Registers every TrueType file of <program folder>/fonts with the application's font database
// (the application object must exist). Returns the font families registered, empty when the
// folder or its fonts are missing; the preview then shows whatever font the system chooses.
QStringList RegisterBarcodeFonts();
