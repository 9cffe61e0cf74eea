/*
 * Turns a point size into a barcode font's module width in mils from the last character of the
 * font name, then formats it in mils or millimetres.
 */
#include "FontModuleWidth.h"

#include <quarry/lengthunits/ClassicNumbers.h>

#include <cstring>

float FontModuleWidthMils(const char* fontName, float pointSize) {
    // A null or empty name keeps 82, as any other last character does.
    float factor = 82.0f;
    const size_t length = fontName != nullptr ? std::strlen(fontName) : 0;
    if (length > 0) {
        switch (fontName[length - 1]) {
        case '2':
            factor = 246.0f;
            break;
        case '3':
            factor = 164.0f;
            break;
        case '4':
            factor = 123.0f;
            break;
        default:
            break;
        }
    }
    // 147456 = 72 * 2048: points to mils, and the factor in 2048ths of the em.
    return 1000.0f * pointSize * factor / 147456.0f;
}

std::string FontModuleWidthText(const char* fontName, float pointSize, bool inMils) {
    const float mils = FontModuleWidthMils(fontName, pointSize);
    if (inMils)
        return FormatClassic("%0.2f mils", mils);
    // 100 mils make 2.54 mm: 16.68 mils (10 pt, name ending in '2') gives "0.42 mm".
    return FormatClassic("%0.2f mm", mils * 2.54f / 100.0f);
}
