// The byte form of the control's persisted properties: little-endian 32-bit words and variants
// (a 2-byte variant type followed by its value) read from and written to an IStream.
//
// Variant values: VT_I4 and VT_UI4 4 bytes, VT_R8 an 8-byte IEEE double, VT_BOOL 2 bytes
// (0xFFFF true, 0 false), VT_BSTR a 4-byte byte count n and n bytes of UTF-16LE text that include
// the terminating NUL (n = 0 for a null string).
#pragma once

#include <quarry/com/OleAutomation.h>
#include <quarry/com/Streams.h>

namespace quarrywidget {

HRESULT WriteStreamDword(IStream* stream, DWORD value);
HRESULT ReadStreamDword(IStream* stream, DWORD* value);

// Writes `value`, which must hold one of the types above.
HRESULT WriteStreamVariant(IStream* stream, const VARIANT& value);

// Reads a variant whose type must be `expectedType`; E_FAIL when the stored type differs, when
// the stream ends early, or when a string's byte count is odd or exceeds what the stream holds.
// A string is read piece by piece, so a byte count that lies never causes a large allocation.
// On success `value` owns what it holds (VariantClear frees it).
HRESULT ReadStreamVariant(IStream* stream, VARTYPE expectedType, VARIANT* value);

} // namespace quarrywidget
