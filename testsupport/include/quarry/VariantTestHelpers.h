// VARIANTs of one type and value for the tests that pass arguments through IDispatch and
// VariantChangeType. A text variant owns its BSTR: VariantClear frees it.
#pragma once

#include <quarry/com/OleAutomation.h>

namespace quarry::testsupport {

// An empty variant of type `type` (no value set).
inline VARIANT MakeVariant(VARTYPE type) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    return v;
}

inline VARIANT MakeEmpty() {
    return MakeVariant(VT_EMPTY);
}

inline VARIANT MakeNull() {
    return MakeVariant(VT_NULL);
}

inline VARIANT MakeI4(LONG value) {
    VARIANT v = MakeVariant(VT_I4);
    v.lVal = value;
    return v;
}

inline VARIANT MakeI2(SHORT value) {
    VARIANT v = MakeVariant(VT_I2);
    v.iVal = value;
    return v;
}

inline VARIANT MakeUi1(BYTE value) {
    VARIANT v = MakeVariant(VT_UI1);
    v.bVal = value;
    return v;
}

inline VARIANT MakeR8(double value) {
    VARIANT v = MakeVariant(VT_R8);
    v.dblVal = value;
    return v;
}

inline VARIANT MakeBool(bool value) {
    VARIANT v = MakeVariant(VT_BOOL);
    v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}

// A text variant with a fresh copy of `text`.
inline VARIANT MakeText(const char16_t* text) {
    VARIANT v = MakeVariant(VT_BSTR);
    v.bstrVal = SysAllocString(text);
    return v;
}

// A text variant that borrows `text` (the caller keeps and frees it).
inline VARIANT MakeBorrowedText(BSTR text) {
    VARIANT v = MakeVariant(VT_BSTR);
    v.bstrVal = text;
    return v;
}

} // namespace quarry::testsupport
