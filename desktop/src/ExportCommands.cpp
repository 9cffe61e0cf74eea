/*
 * Works out export settings that need no window and turns encoder statuses into reasons for the
 * user. The module width comes from the font or from the typed width text, and the file name's
 * ending picks the painter. Statuses become reasons without a final full stop, and barcode strings
 * become rich text with one paragraph per line.
 */
#include "ExportCommands.h"

#include "FontModuleWidth.h"
#include "quarrycore4_texts.h"

#include <quarry/lengthunits/ModuleLength.h>

#include <boost/algorithm/string/predicate.hpp>
#include <boost/tokenizer.hpp>

#include <cstdio>
#include <cstring>
#include <vector>

int ModuleWidthHimetric(bool fromFontSize, const std::string& xdim, const char* fontName, float pointSize,
                        int resolution) {
    // Either source ends up as a length text, so both go through the same parse and the same
    // whole-number rounding.
    const std::string text = fromFontSize ? FontModuleWidthText(fontName, pointSize, true) : xdim;
    return WholeModuleLength(ModuleWidthFromText(text.c_str()), resolution);
}

ExportImageType ImageTypeForFileName(const std::string& fileName) {
    struct Ending {
        const char* text;
        ExportImageType type;
    };
    static const Ending kEndings[] = {
        {"emf", {true, PDF417_VECTOR_EMF}}, {"png", {false, PDF417_RASTER_PNG}},
        {"eps", {true, PDF417_VECTOR_EPS}}, {"bmp", {false, PDF417_RASTER_BMP}},
        {"svg", {true, PDF417_VECTOR_SVG}},
    };
    for (const Ending& ending : kEndings) {
        // The match is on the bare ending with no dot, so "photo.APNG" counts as PNG and
        // "notes_bmp" as BMP.
        if (boost::algorithm::iends_with(fileName, ending.text))
            return ending.type;
    }
    return {false, PDF417_RASTER_BMP};
}

namespace {

// A sentence of the encoder library set after a colon: the sentence around it gives the full stop.
std::string WithoutFullStop(const char* sentence) {
    std::string text = sentence != nullptr ? sentence : "";
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text;
}

} // namespace

std::string PainterFailureReason(int status, int systemError, const char* encoderMessage) {
    // A file failure for which the painter left no errno falls through to the encoder's own texts
    // below.
    if (status == PDF417_ERR_FILE && systemError != 0)
        return std::strerror(systemError);
    if (status == PDF417_ERR_CLIPBOARD)
        return ClipboardBusyReason() + " or did not take the picture";
    if (status == PDF417_ERR_INVALID_ARG)
        return WithoutFullStop(PDF417_TEXT_RASTER_SIZE);
    const char* imageFailure = PDF417ImageFailureText(status);
    // Prefers the encoder's fixed text for the status and falls back to the message passed in;
    // either may end in a full stop, which is cut.
    return WithoutFullStop(imageFailure != nullptr ? imageFailure : encoderMessage);
}

std::string BarcodeStringFailureReason(int status) {
    if (status == PDF417_ERR_BUFFER_TOO_SMALL)
        return "the barcode string is longer than the buffer it was asked into";
    if (status == PDF417_E_OUTOFMEMORY)
        return "there was not enough memory to make the barcode string";
    return "the encoder library handed out no barcode string";
}

std::string ClipboardBusyReason() {
    return "the clipboard is in use by another program";
}

std::string BarcodeRichText(const std::string& fontName, int pointSize, const std::string& barcode) {
    // The 160 spare bytes cover the header's fixed text and the widest int. The size goes out in
    // half points, so 10 points becomes \fs20.
    std::vector<char> header(fontName.size() + 160);
    std::snprintf(header.data(), header.size(),
                  "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 %s;}}\r\n"
                  "\\viewkind4\\uc1\\pard\\f0\\fs%d ",
                  fontName.c_str(), pointSize * 2);
    std::string text(header.data());
    const boost::char_separator<char> lineFeeds("\n");
    const boost::tokenizer<boost::char_separator<char>> lines(barcode, lineFeeds);
    // A barcode "A\nB" gives "A\par\r\nB\par\r\n" before the closing brace.
    for (const std::string& line : lines)
        text += line + "\\par\r\n";
    text += "}\r\n";
    return text;
}
