// The encoder library's C API: an encode with every option, every reader of the result, both
// barcode-string exports and the error texts.
//
// Input: flags (byte: bit 0 full symbol, bit 1 separator null, bit 2 a buffer one byte short),
// rows, columns, security level (int32 each), aspect ratio, module height ratio (double each),
// the separator (text to NUL), then the data (the rest, cut at a NUL).
#include "FuzzInput.h"
#include "quarrycore4.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The two barcode-string exports must give the same text.
void CheckBarcodeStrings(IPdf417Result* result, const char* separator, bool shortBuffer) {
    int needed = 0;
    if (PDF417ResultGetBarcodeString(result, nullptr, &needed, separator) != 0)
        return;
    const int capacity = shortBuffer && needed > 0 ? needed - 1 : needed;
    std::vector<char> buffer(static_cast<size_t>(capacity) + 1, '\x7F');
    int size = capacity;
    const int status = PDF417ResultGetBarcodeString(result, buffer.data(), &size, separator);
    const char* kept = PDF417ResultGetBarcodeString2(result, separator);
    if (status != 0)
        return;
    if (kept == nullptr || std::strlen(kept) != static_cast<size_t>(size) ||
        std::memcmp(kept, buffer.data(), static_cast<size_t>(size)) != 0)
        __builtin_trap();
    // A second call replaces the kept string.
    PDF417ResultGetBarcodeString2(result, separator);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quarry::fuzz::FuzzInput input(data, size);
    uint8_t flags = 0;
    const quarry::testsupport::EncodeRequest request = quarry::fuzz::ReadEncodeRequest(input, flags);
    const std::string separator = input.Text();
    const std::string text = input.Text();

    IPdf417Result* result = nullptr;
    const int status = PDF417Encode(text.c_str(), request.rows, request.cols, request.securityLevel,
                                    request.fullSymbol, request.aspectRatio, request.yHeight, &result);
    if (PDF417GetErrorMessage(status) == nullptr || (status == 0) != (result != nullptr))
        __builtin_trap();
    IPdf417Result* second = PDF417Encode2(text.c_str(), request.rows, request.cols, request.securityLevel,
                                          request.fullSymbol, request.aspectRatio, request.yHeight);
    if ((second != nullptr) != (result != nullptr))
        __builtin_trap();
    DestroyPDF417EncodeResult(second);
    if (result == nullptr)
        return 0;

    PDF417ResultGetNumRows(result);
    PDF417ResultGetNumCols(result);
    PDF417ResultGetSecurityLevel(result);
    PDF417ResultGetAspectRatio(result);
    CheckBarcodeStrings(result, (flags & 2) ? nullptr : separator.c_str(), (flags & 4) != 0);
    DestroyPDF417EncodeResult(result);
    return 0;
}
