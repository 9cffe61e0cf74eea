#include "ExportCommands.h"

#include "FontModuleWidth.h"
#include "ModuleLength.h"

#include <boost/algorithm/string/predicate.hpp>
#include <boost/tokenizer.hpp>

#include <cstdio>
#include <vector>

int ModuleWidthHimetric(bool fromFontSize, const std::string& xdim, const char* fontName, float pointSize,
                        int resolution) {
    const std::string text = fromFontSize ? FontModuleWidthText(fontName, pointSize, true) : xdim;
    return WholeModuleLength(ModuleWidthFromText(text.c_str()), resolution);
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
