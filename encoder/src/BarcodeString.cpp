// The barcode string and its two exports.
#include "BarcodeString.h"

#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "quarrycore4.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <new>

namespace vantrel2::pdf417encode {

namespace {

// Indexed by the four bits of one module column in a group of rows, so each value from 0 to 15
// maps to one digit.
constexpr char kHexDigits[] = "0123456789ABCDEF";

} // namespace

// Sizing and writing share one computation of the length, so a call with a null buffer followed by
// a call with a buffer of that size succeeds for the same arguments.
int FormatFontString(const unsigned char* modules, int rows, int width, char* buffer, int* size,
                     const char* separator) {
    if (size == nullptr)
        return PDF417_ERR_INVALID_ARG;
    // Zero rows or a zero width allow a null module array, since nothing is read from it.
    if (rows < 0 || width < 0 || (modules == nullptr && rows > 0 && width > 0))
        return PDF417_ERR_INVALID_ARG;

    // Rows are taken four at a time, rounding up: 10 rows give 3 lines, and with width 5 and a
    // two-byte separator the string needs 2 × 2 + 3 × 5 + 1 = 20 bytes.
    const std::int64_t lines = (rows + 3) / 4;
    const std::int64_t separatorLength = separator != nullptr ? std::strlen(separator) : 0;
    // An empty symbol gives the empty string, not a negative length.
    const std::int64_t needed = lines == 0 ? 1 : (lines - 1) * separatorLength + lines * width + 1;

    if (buffer == nullptr) {
        if (needed > INT_MAX)
            return PDF417_ERR_BUFFER_TOO_SMALL;
        *size = static_cast<int>(needed);
        return 0;
    }
    // The capacity must also cover the NUL; on this failure neither the buffer nor *size is
    // touched.
    if (*size < needed)
        return PDF417_ERR_BUFFER_TOO_SMALL;

    char* out = buffer;
    for (int line = 0; line < lines; ++line) {
        const int top = 4 * line;
        const int present = rows - top < 4 ? rows - top : 4; // rows of this group in the symbol
        for (int c = 0; c < width; ++c) {
            int value = 0;
            // The group's top row lands in bit 3: dark, light, dark, dark gives binary 1011, the
            // digit B.
            for (int i = 0; i < 4; ++i) {
                value <<= 1;
                // Rows past the end of the symbol are light.
                if (i < present)
                    value |= modules[static_cast<std::size_t>(top + i) * width + c] & 1;
            }
            *out++ = kHexDigits[value];
        }
        // Separators go only between lines, matching the lines - 1 separators counted in needed.
        if (line + 1 < lines && separatorLength > 0) {
            std::memcpy(out, separator, static_cast<std::size_t>(separatorLength));
            out += separatorLength;
        }
    }
    *out = '\0';
    *size = static_cast<int>(needed - 1);
    return 0;
}

} // namespace vantrel2::pdf417encode

using vantrel2::IID_IUserData;
using vantrel2::IUserData;
using vantrel2::pdf417encode::BuildModuleArray;
using vantrel2::pdf417encode::FormatFontString;
using vantrel2::pdf417encode::ModuleBuffer;

QUARRYCORE4_API int PDF417ResultGetBarcodeString(IPdf417Result* encodeResult, char* buffer, int* size,
                                                 const char* separator) {
    try {
        ModuleBuffer modules;
        int rows = 0;
        int width = 0;
        BuildModuleArray(encodeResult, modules, rows, width);
        if (encodeResult == nullptr)
            return PDF417_ERR_INVALID_ARG;
        // A null buffer here only reports the size, with the caller's separator counted.
        return FormatFontString(modules.get(), rows, width, buffer, size, separator);
    } catch (...) {
        // Out of memory for the module array: nothing was written.
        return PDF417_E_OUTOFMEMORY;
    }
}

// The returned text is kept as the result's user data: the next call on the same result deletes it
// before storing the new one.
QUARRYCORE4_API const char* PDF417ResultGetBarcodeString2(IPdf417Result* encodeResult,
                                                          const char* separator) {
    if (encodeResult == nullptr)
        return nullptr;
    try {
        ModuleBuffer modules;
        int rows = 0;
        int width = 0;
        BuildModuleArray(encodeResult, modules, rows, width);

        IUserData* userData = nullptr;
        encodeResult->QueryInterface(IID_IUserData, reinterpret_cast<void**>(&userData));
        if (userData == nullptr)
            return nullptr;
        if (void* previous = userData->GetUserData()) {
            delete[] static_cast<char*>(previous);
            userData->SetUserData(nullptr);
        }

        int needed = 0;
        char* text = nullptr;
        // The first pass asks the size with the NUL and the second fills the new array; if either
        // pass or the allocation fails, null is stored and returned.
        if (FormatFontString(modules.get(), rows, width, nullptr, &needed, separator) == 0) {
            text = new (std::nothrow) char[static_cast<std::size_t>(needed)];
            if (text != nullptr &&
                FormatFontString(modules.get(), rows, width, text, &needed, separator) != 0) {
                delete[] text;
                text = nullptr;
            }
        }
        // Storing null as well keeps the user data from pointing at the array deleted above.
        userData->SetUserData(text);
        userData->Release();
        return text;
    } catch (...) {
        // Out of memory for the module array; no exception leaves the library.
        return nullptr;
    }
}
