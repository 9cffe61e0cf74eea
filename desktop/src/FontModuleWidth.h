// The module width that a barcode font of the "ZTK PDF417" family gives at a point size.
#pragma once

#include <string>

// "%0.2f mils" of the width in mils, or "%0.2f mm" when `inMils` is false. The variant digit that
// ends the font name chooses the module's share of the em: 2, 3, 4, else 6 modules per 492/2048.
std::string FontModuleWidthText(const char* fontName, float pointSize, bool inMils);

// The width in mils behind FontModuleWidthText.
float FontModuleWidthMils(const char* fontName, float pointSize);
