// Basic Windows types with their Windows sizes, for the platform layer and its callers.
// WCHAR/OLECHAR are UTF-16 (char16_t); LONG, HRESULT and DWORD are 32-bit; pointer-sized
// types are native.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(QUARRY_PLATFORM_BUILD)
#define QUARRY_PLATFORM_API __attribute__((visibility("default")))
#else
#define QUARRY_PLATFORM_API __attribute__((visibility("default")))
#endif

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using UINT = uint32_t;
using ULONG = uint32_t;
using LONG = int32_t;
using INT = int32_t;
using SHORT = int16_t;
using USHORT = uint16_t;
using BOOL = int32_t;
using HRESULT = int32_t;
using WCHAR = char16_t;
using OLECHAR = char16_t;
using CHAR = char;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPVOID = void*;
using LPCVOID = const void*;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;
using ULONG_PTR = uintptr_t;
using DWORD_PTR = uintptr_t;
using SIZE_T = size_t;
using COLORREF = DWORD;

// The generic handle, and the window handle of the services that take an owner window.
using HANDLE = void*;
struct QuarryWindowTag;
using HWND = QuarryWindowTag*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// A 128-bit identifier in the usual layout: a 32-bit, two 16-bit and eight 8-bit fields.
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID is 16 bytes");
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct RECTL {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
using SIZEL = SIZE;

#define MAKE_HRESULT(sev, fac, code)                                                                         \
    ((HRESULT)(((uint32_t)(sev) << 31) | ((uint32_t)(fac) << 16) | ((uint32_t)(code))))
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = (HRESULT)0x80004001u;
inline constexpr HRESULT E_NOINTERFACE = (HRESULT)0x80004002u;
inline constexpr HRESULT E_POINTER = (HRESULT)0x80004003u;
inline constexpr HRESULT E_ABORT = (HRESULT)0x80004004u;
inline constexpr HRESULT E_FAIL = (HRESULT)0x80004005u;
inline constexpr HRESULT E_UNEXPECTED = (HRESULT)0x8000FFFFu;
inline constexpr HRESULT E_ACCESSDENIED = (HRESULT)0x80070005u;
inline constexpr HRESULT E_OUTOFMEMORY = (HRESULT)0x8007000Eu;
inline constexpr HRESULT E_INVALIDARG = (HRESULT)0x80070057u;
