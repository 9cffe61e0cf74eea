#include "ExportCommands.h"

#include "FontModuleWidth.h"
#include "LengthUnits.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/tokenizer.hpp>

#include <cstdio>
#include <vector>

int ModuleWidthHimetric(bool fromFontSize, const std::string& xdim, const char* fontName, float pointSize) {
    const std::string text = fromFontSize ? FontModuleWidthText(fontName, pointSize, true) : xdim;
    float value = 0.0f;
    UnitType unit = UNIT_UNKNOWN;
    if (!ParseMeasurement(text.c_str(), &value, &unit)) {
        value = 20.0f;
        unit = UNIT_MILS;
    }
    if (unit == UNIT_UNKNOWN)
        unit = UNIT_MILS;
    return static_cast<int>(ConvertUnits(value, unit, UNIT_HIMETRIC));
}

ExportImageType ImageTypeForFileName(const std::string& fileName) {
    struct Ending {
        const char* text;
        ExportImageType type;
    };
    static const Ending kEndings[] = {
        {"emf", {true, 2}},
        {"png", {false, 0}},
        {"eps", {true, 3}},
        {"bmp", {false, 1}},
        {"svg", {true, 1}},
    };
    for (const Ending& ending : kEndings) {
        if (boost::algorithm::iends_with(fileName, ending.text))
            return ending.type;
    }
    return {false, 1};
}

std::string BarcodeRichText(const std::string& fontName, int pointSize, const std::string& barcode) {
    std::vector<char> header(fontName.size() + 160);
    std::snprintf(header.data(), header.size(),
                  "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 %s;}}\r\n"
                  "\\viewkind4\\uc1\\pard\\f0\\fs%d ",
                  fontName.c_str(), pointSize * 2);
    std::string text(header.data());
    const boost::char_separator<char> lineFeeds("\n");
    const boost::tokenizer<boost::char_separator<char>> lines(barcode, lineFeeds);
    for (const std::string& line : lines)
        text += line + "\\par\r\n";
    text += "}\r\n";
    return text;
}
