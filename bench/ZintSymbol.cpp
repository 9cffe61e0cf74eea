#include "ZintSymbol.h"

#include <zint.h>

#include <cstring>
#include <utility>

namespace quarry::bench {

namespace {

constexpr int kErrorCorrectionLevel = 5;
// zint draws a module 2 pixels wide at scale 1.
constexpr float kTwoPixelsPerModule = 1.0f;

void SetOptions(zint_symbol* symbol) {
    symbol->symbology = BARCODE_PDF417;
    symbol->option_1 = kErrorCorrectionLevel;
    symbol->option_2 = 0; // automatic columns
    symbol->input_mode = DATA_MODE;
    symbol->scale = kTwoPixelsPerModule;
    symbol->output_options = BARCODE_NO_QUIET_ZONES;
}

} // namespace

ZintSymbol::ZintSymbol(std::string bytes) : m_bytes(std::move(bytes)), m_symbol(ZBarcode_Create()) {
    SetOptions(m_symbol);
}

ZintSymbol::~ZintSymbol() {
    ZBarcode_Delete(m_symbol);
}

int ZintSymbol::Encode() {
    // Clearing keeps the options and drops the previous symbol, as a fresh encode needs.
    ZBarcode_Clear(m_symbol);
    // Height 0 asks for zint's default row height of 3 modules (6 pixels at scale 1).
    m_symbol->height = 0;
    return ZBarcode_Encode(m_symbol, reinterpret_cast<const unsigned char*>(m_bytes.data()),
                           static_cast<int>(m_bytes.size()));
}

int ZintSymbol::WritePng(const std::string& path) {
    std::strncpy(m_symbol->outfile, path.c_str(), sizeof m_symbol->outfile - 1);
    return ZBarcode_Print(m_symbol, 0);
}

const char* ZintSymbol::error() const {
    return m_symbol->errtxt;
}

int ZintSymbol::rows() const {
    return m_symbol->rows;
}

// A full symbol row: start pattern and left indicator, the data columns, right indicator and stop
// pattern.
int ZintSymbol::columns() const {
    return (m_symbol->width - 69) / 17;
}

} // namespace quarry::bench
