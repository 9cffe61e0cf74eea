// The encode exports of the encoder library.
#include <cstring>

#include "EncodeDriver.h"
#include "quarrycore4.h"

using vantrel2::pdf417encode::EncodeCodewords;
using vantrel2::pdf417encode::EncodeOptions;

QUARRYCORE4_API int PDF417Encode(const char* data, int numRows, int numCols, int securityLevel,
                                 int fullSymbol, double aspectRatio, double yHeight,
                                 IPdf417Result** encodeResult) {
    // A null text or a null result variable is a caller's mistake that must not crash the host.
    if (data == nullptr || encodeResult == nullptr)
        return PDF417_E_INVALIDARG;
    EncodeOptions options{};
    options.securityLevel = securityLevel;
    options.aspectRatio = aspectRatio;
    options.yHeight = yHeight;
    options.numCols = numCols;
    options.numRows = numRows;
    options.compact = fullSymbol == 0;
    const size_t length = std::strlen(data);
    // An input beyond the int range cannot fit a symbol either.
    if (length > 0x7FFFFFFFu)
        return PDF417_E_CAPACITY;
    try {
        return EncodeCodewords(reinterpret_cast<const unsigned char*>(data), static_cast<int>(length),
                               &options, encodeResult);
    } catch (...) {
        // Only running out of memory (segment list, Macro fields, result) can throw; nothing was
        // made, and no exception may reach the caller.
        return PDF417_E_OUTOFMEMORY;
    }
}

QUARRYCORE4_API IPdf417Result* PDF417Encode2(const char* data, int numRows, int numCols, int securityLevel,
                                             int fullSymbol, double aspectRatio, double yHeight) {
    IPdf417Result* result = nullptr;
    if (PDF417Encode(data, numRows, numCols, securityLevel, fullSymbol, aspectRatio, yHeight, &result) != 0)
        return nullptr;
    return result;
}
