// BSTR: a 32-bit byte count, the UTF-16 text, then one wide NUL. The BSTR points at the text.
#include "quarry/com/OleAutomation.h"

#include <cstdlib>
#include <cstring>

namespace {

// Byte lengths above this are refused, so the size arithmetic below never overflows 32 bits.
constexpr UINT kMaxBstrBytes = 0x7FFFFFF0u;

BSTR AllocateBytes(const void* source, UINT byteLength) {
    if (byteLength > kMaxBstrBytes)
        return nullptr;
    // The header keeps the text 4 bytes after an 8-aligned start, as on Windows.
    auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(byteLength) + 4 + 2 + 1));
    if (block == nullptr)
        return nullptr;
    const uint32_t length = byteLength;
    std::memcpy(block, &length, 4);
    if (source != nullptr && byteLength != 0)
        std::memcpy(block + 4, source, byteLength);
    else
        std::memset(block + 4, 0, byteLength);
    // Terminator: two zero bytes after the text (three with an odd byte count).
    std::memset(block + 4 + byteLength, 0, 3);
    return reinterpret_cast<BSTR>(block + 4);
}

unsigned char* BlockOf(BSTR text) {
    return reinterpret_cast<unsigned char*>(text) - 4;
}

} // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* text) {
    if (text == nullptr)
        return nullptr;
    size_t length = 0;
    while (text[length] != 0)
        ++length;
    if (length > kMaxBstrBytes / 2)
        return nullptr;
    return AllocateBytes(text, static_cast<UINT>(length * 2));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length) {
    if (length > kMaxBstrBytes / 2)
        return nullptr;
    return AllocateBytes(text, length * 2);
}

BSTR SysAllocStringByteLen(const char* bytes, UINT byteLength) {
    return AllocateBytes(bytes, byteLength);
}

void SysFreeString(BSTR text) {
    if (text != nullptr)
        std::free(BlockOf(text));
}

UINT SysStringByteLen(BSTR text) {
    if (text == nullptr)
        return 0;
    uint32_t length = 0;
    std::memcpy(&length, BlockOf(text), 4);
    return length;
}

UINT SysStringLen(BSTR text) {
    return SysStringByteLen(text) / 2;
}

INT SysReAllocStringLen(BSTR* target, const OLECHAR* text, UINT length) {
    if (target == nullptr)
        return FALSE;
    BSTR copy = SysAllocStringLen(text, length);
    if (copy == nullptr)
        return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

INT SysReAllocString(BSTR* target, const OLECHAR* text) {
    if (target == nullptr)
        return FALSE;
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    if (length > kMaxBstrBytes / 2)
        return FALSE;
    return SysReAllocStringLen(target, text, static_cast<UINT>(length));
}

} // extern "C"
