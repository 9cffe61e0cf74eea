/*
 * Writes the control's persisted values to an IStream as little-endian bytes and reads them back,
 * building each value byte by byte so the form does not depend on the machine's byte order. A
 * variant is a 2-byte type tag followed by its value; strings go through WriteBstr and ReadBstr,
 * which store a byte count before the text and its NUL. A read accepts only the type the caller
 * expects, and any short read fails rather than giving a partial value.
 */
#include "PropertyStream.h"

#include <cstring>
#include <string>

namespace quarrywidget {

namespace {

// Strings are read in pieces of this many bytes, so memory grows only with the bytes that are
// really there.
constexpr ULONG kStringPiece = 4096;

// A write that succeeds but stores fewer bytes than asked counts as STG_E_MEDIUMFULL, so every
// short write is a failure.
HRESULT WriteBytes(IStream* stream, const void* bytes, ULONG count) {
    ULONG written = 0;
    const HRESULT hr = stream->Write(bytes, count, &written);
    if (FAILED(hr))
        return hr;
    return written == count ? S_OK : STG_E_MEDIUMFULL;
}

// IStream::Read may succeed with fewer bytes at the stream's end; for a property that means
// cut-short data, hence E_FAIL.
HRESULT ReadBytes(IStream* stream, void* bytes, ULONG count) {
    ULONG read = 0;
    const HRESULT hr = stream->Read(bytes, count, &read);
    if (FAILED(hr))
        return hr;
    return read == count ? S_OK : E_FAIL;
}

// Writes the lowest N bytes of value, least significant first, and drops any higher bytes:
// 0x12345678 with N=4 gives 78 56 34 12.
template <size_t N> HRESULT WriteLittleEndian(IStream* stream, uint64_t value) {
    unsigned char bytes[N];
    for (size_t i = 0; i < N; ++i)
        bytes[i] = static_cast<unsigned char>(value >> (8 * i));
    return WriteBytes(stream, bytes, N);
}

// The first byte is the lowest: bytes 78 56 34 12 give 0x12345678.
template <size_t N> HRESULT ReadLittleEndian(IStream* stream, uint64_t* value) {
    unsigned char bytes[N];
    const HRESULT hr = ReadBytes(stream, bytes, N);
    if (FAILED(hr))
        return hr;
    uint64_t result = 0;
    for (size_t i = 0; i < N; ++i)
        result |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    *value = result;
    return S_OK;
}

// A null BSTR is stored as count 0. Otherwise the count covers the characters plus the NUL: "AB"
// gives 6, then 41 00 42 00 00 00. Characters past an embedded NUL are written too, since
// SysStringLen counts them.
HRESULT WriteBstr(IStream* stream, BSTR text) {
    if (!text)
        return WriteLittleEndian<4>(stream, 0);
    const UINT characters = SysStringLen(text);
    const uint64_t byteCount = (static_cast<uint64_t>(characters) + 1) * sizeof(OLECHAR);
    // A count too large for the 4-byte field fails before anything is written.
    if (byteCount > 0xFFFFFFFFu)
        return E_FAIL;
    HRESULT hr = WriteLittleEndian<4>(stream, byteCount);
    // Writing stops at the first failure, which leaves the stream partly written.
    for (UINT i = 0; SUCCEEDED(hr) && i <= characters; ++i)
        hr = WriteLittleEndian<2>(stream, i < characters ? static_cast<uint16_t>(text[i]) : 0);
    return hr;
}

HRESULT ReadBstr(IStream* stream, BSTR* text) {
    uint64_t byteCount = 0;
    HRESULT hr = ReadLittleEndian<4>(stream, &byteCount);
    if (FAILED(hr))
        return hr;
    *text = nullptr;
    if (byteCount == 0)
        return S_OK;
    if (byteCount % sizeof(OLECHAR) != 0)
        return E_FAIL;
    // Reading at most 4096 bytes at a time and keeping only what arrives means a large count over
    // a short stream fails at the first short read, with nothing allocated up front.
    std::u16string characters;
    unsigned char piece[kStringPiece];
    uint64_t left = byteCount;
    while (left > 0) {
        const ULONG wanted = left < kStringPiece ? static_cast<ULONG>(left) : kStringPiece;
        hr = ReadBytes(stream, piece, wanted);
        if (FAILED(hr))
            return E_FAIL;
        // wanted is always even, because the count is even and so is the piece size, so every byte
        // lands in a character, low byte first.
        for (ULONG i = 0; i + 1 < wanted; i += 2)
            characters.push_back(static_cast<char16_t>(piece[i] | (piece[i + 1] << 8)));
        left -= wanted;
    }
    // The stored text carries its terminating NUL; the string is what stands before it.
    if (!characters.empty() && characters.back() == u'\0')
        characters.pop_back();
    *text = SysAllocStringLen(characters.data(), static_cast<UINT>(characters.size()));
    return *text ? S_OK : E_OUTOFMEMORY;
}

} // namespace

HRESULT WriteStreamDword(IStream* stream, DWORD value) {
    return WriteLittleEndian<4>(stream, value);
}

// value changes only when the four bytes were read.
HRESULT ReadStreamDword(IStream* stream, DWORD* value) {
    uint64_t raw = 0;
    const HRESULT hr = ReadLittleEndian<4>(stream, &raw);
    if (SUCCEEDED(hr))
        *value = static_cast<DWORD>(raw);
    return hr;
}

// The tag goes out before the type is checked, so an unsupported type fails with E_FAIL after two
// bytes have been written.
HRESULT WriteStreamVariant(IStream* stream, const VARIANT& value) {
    HRESULT hr = WriteLittleEndian<2>(stream, value.vt);
    if (FAILED(hr))
        return hr;
    switch (value.vt) {
    case VT_I4:
        return WriteLittleEndian<4>(stream, static_cast<uint32_t>(value.lVal));
    case VT_UI4:
        return WriteLittleEndian<4>(stream, value.ulVal);
    case VT_R8: {
        uint64_t bits = 0;
        std::memcpy(&bits, &value.dblVal, sizeof(bits));
        return WriteLittleEndian<8>(stream, bits);
    }
    case VT_BOOL:
        // Any non-zero boolVal is stored as 0xFFFF, so an unusual true value reads back as
        // VARIANT_TRUE.
        return WriteLittleEndian<2>(stream, value.boolVal ? 0xFFFFu : 0u);
    case VT_BSTR:
        return WriteBstr(stream, value.bstrVal);
    default:
        return E_FAIL;
    }
}

HRESULT ReadStreamVariant(IStream* stream, VARTYPE expectedType, VARIANT* value) {
    // vt stays VT_EMPTY on every failure path; it is set only at the end, once the value has been
    // read whole.
    VariantInit(value);
    uint64_t type = 0;
    HRESULT hr = ReadLittleEndian<2>(stream, &type);
    if (FAILED(hr))
        return E_FAIL;
    // A stored type other than the expected one fails right after the tag, before its value is
    // read.
    if (type != expectedType)
        return E_FAIL;
    uint64_t raw = 0;
    switch (expectedType) {
    case VT_I4:
        hr = ReadLittleEndian<4>(stream, &raw);
        value->lVal = static_cast<LONG>(static_cast<uint32_t>(raw));
        break;
    case VT_UI4:
        hr = ReadLittleEndian<4>(stream, &raw);
        value->ulVal = static_cast<ULONG>(raw);
        break;
    case VT_R8:
        hr = ReadLittleEndian<8>(stream, &raw);
        std::memcpy(&value->dblVal, &raw, sizeof(raw));
        break;
    case VT_BOOL:
        hr = ReadLittleEndian<2>(stream, &raw);
        value->boolVal = raw ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    case VT_BSTR:
        hr = ReadBstr(stream, &value->bstrVal);
        break;
    default:
        return E_FAIL;
    }
    if (FAILED(hr))
        return hr == E_OUTOFMEMORY ? hr : E_FAIL;
    value->vt = expectedType;
    return S_OK;
}

} // namespace quarrywidget
