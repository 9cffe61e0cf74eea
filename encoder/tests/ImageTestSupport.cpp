#include "ImageTestSupport.h"

#include "ModuleArray.h"

namespace quarry::imagetest {

EncodedSymbol::EncodedSymbol(const char* data, int rows, int cols, int level, double yHeight, bool compact) {
    m_status = PDF417Encode(data, rows, cols, level, compact ? 0 : 1, 0.0, yHeight, &m_result);
}

EncodedSymbol::~EncodedSymbol() {
    if (m_result)
        DestroyPDF417EncodeResult(m_result);
}

std::vector<uint8_t> ModulesOf(IPdf417Result* result, int& rows, int& width) {
    vantrel2::pdf417encode::ModuleBuffer buffer;
    vantrel2::pdf417encode::BuildModuleArray(result, buffer, rows, width);
    return std::vector<uint8_t>(buffer.get(), buffer.get() + static_cast<size_t>(rows) * width);
}

} // namespace quarry::imagetest
