/*
 * Drives the encoder through its exports for the side-by-side benchmark. The constructor escapes
 * the data bytes once and keeps one encoded result, which the image exports and FilteredRows read.
 * Encode and EncodeWithString each make and destroy a fresh result. Every encode goes through
 * EncodeText, so all of them share error correction level 5 and a module height ratio of 3.
 */
#include "OurSymbol.h"

#include "BenchInputs.h"
#include "ModuleArray.h"

namespace quarry::bench {

namespace {

constexpr int kErrorCorrectionLevel = 5;
constexpr double kModuleHeightRatio = 3.0;
constexpr int kPixelsPerModule = 2;
constexpr int kModuleWidth = 33; // hundredths of a millimetre
constexpr int kResolution = 300;
constexpr int kStringBufferSize = 64 * 1024;

// The result is cleared first, so a caller sees null when the encoder hands back none.
int EncodeText(const std::string& text, IPdf417Result** result) {
    *result = nullptr;
    return PDF417Encode(text.c_str(), 0, 0, kErrorCorrectionLevel, 1, 0.0, kModuleHeightRatio, result);
}

} // namespace

OurSymbol::OurSymbol(const std::string& bytes)
    : m_text(EscapeForEncoder(bytes)), m_string(kStringBufferSize) {
    EncodeText(m_text, &m_result);
}

OurSymbol::~OurSymbol() {
    if (m_result)
        DestroyPDF417EncodeResult(m_result);
}

int OurSymbol::Encode() const {
    IPdf417Result* result = nullptr;
    const int status = EncodeText(m_text, &result);
    if (result)
        DestroyPDF417EncodeResult(result);
    return status;
}

int OurSymbol::EncodeWithString() {
    IPdf417Result* result = nullptr;
    int status = EncodeText(m_text, &result);
    if (result) {
        // The size goes in as the buffer's capacity. When a result exists, the status returned is
        // the string call's and not the encode's.
        int size = static_cast<int>(m_string.size());
        status = PDF417ResultGetBarcodeString(result, m_string.data(), &size, "\r\n");
        DestroyPDF417EncodeResult(result);
    }
    return status;
}

int OurSymbol::WritePng(const std::string& path) const {
    return PaintPDF417ImageRaster(m_result, path.c_str(), kPixelsPerModule, 0, 0xFFFFFF, PDF417_RASTER_PNG);
}

int OurSymbol::WriteVector(const std::string& path, int imageType) const {
    return PaintPDF417ImageVector(m_result, path.c_str(), kModuleWidth, kResolution, 0, 0xFFFFFF, imageType);
}

std::vector<unsigned char> OurSymbol::FilteredRows() const {
    vantrel2::pdf417encode::ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    vantrel2::pdf417encode::BuildModuleArray(m_result, modules, rows, width);
    const int rowHeight = static_cast<int>(kPixelsPerModule * kModuleHeightRatio);
    // Each pixel row is width times 2 pixels plus one filter byte: a width of 90 modules gives 181
    // bytes.
    const size_t line = static_cast<size_t>(width) * kPixelsPerModule + 1;
    std::vector<unsigned char> bytes;
    for (int r = 0; r < rows; ++r) {
        bytes.push_back(0);
        for (int c = 0; c < width; ++c)
            bytes.insert(bytes.end(), kPixelsPerModule, (modules.get()[r * width + c] & 1) ? 0 : 1);
        // rowHeight is 2 × 3.0 = 6, so five repeats follow the first row. Each repeat is filter
        // byte 2 (Up) followed by zeros, since under Up a row identical to the one above differs
        // from it by zero.
        for (int repeat = 1; repeat < rowHeight; ++repeat) {
            bytes.push_back(2);
            bytes.resize(bytes.size() + line - 1, 0);
        }
    }
    return bytes;
}

// A symbol whose constructor encode left no result reports 0 rows and 0 columns.
int OurSymbol::rows() const {
    return m_result ? PDF417ResultGetNumRows(m_result) : 0;
}

int OurSymbol::columns() const {
    return m_result ? PDF417ResultGetNumCols(m_result) : 0;
}

} // namespace quarry::bench
