// Scalar types, handles, result codes and small structures of our COM runtime, under their
// Windows names and with their Windows sizes. HANDLE and HWND come from quarry/system/WinTypes.h,
// GDI handles (HDC, HENHMETAFILE, HMETAFILE, HBITMAP, HPALETTE, HRGN) from quarry/gdi/Gdi.h,
// HGLOBAL from quarry/clipboard/GlobalMemory.h, HINSTANCE/HMODULE from
// quarry/system/ModuleLoader.h, Win32 error codes from quarry/system/LastError.h; this header adds
// only names those do not define.
#pragma once

#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/gdi/Gdi.h>
#include <quarry/system/LastError.h>
#include <quarry/system/ModuleLoader.h>
#include <quarry/system/WinTypes.h>

// Every COM method uses the platform's one calling convention; these keep Windows-shaped
// declarations readable.
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define WINAPI

using LONGLONG = int64_t;
using ULONGLONG = uint64_t;
using FLOAT = float;
using DOUBLE = double;
using SCODE = int32_t;
using LCID = DWORD;
using LANGID = WORD;
using DISPID = LONG;
using MEMBERID = DISPID;
using HREFTYPE = DWORD;
using VARTYPE = uint16_t;
using VARIANT_BOOL = int16_t;
using OLE_COLOR = DWORD;
// A GDI handle inside a picture; pointer-sized here, as handles are pointers on this platform.
using OLE_HANDLE = UINT_PTR;
using OLE_XPOS_HIMETRIC = LONG;
using OLE_YPOS_HIMETRIC = LONG;
using OLE_XSIZE_HIMETRIC = LONG;
using OLE_YSIZE_HIMETRIC = LONG;
using CLIPFORMAT = WORD;
using DATE = double;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;
using LPBSTR = BSTR*;
using PVOID = void*;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using LSTATUS = LONG;
using REGSAM = DWORD;
using CATID = GUID;
using REFCATID = const CATID&;
using LPCRECT = const RECT*;
using LPRECT = RECT*;
using LPCRECTL = const RECTL*;
using LPRECTL = RECTL*;
using LPSIZEL = SIZEL*;

// Handles this runtime introduces (opaque; never dereferenced by callers).
struct QuarryAcceleratorTag;
struct QuarryMenuTag;
struct QuarryIconTag;
struct QuarryRegistryKeyTag;
using HMETAFILEPICT = HGLOBAL;
using HACCEL = QuarryAcceleratorTag*;
using HMENU = QuarryMenuTag*;
using HICON = QuarryIconTag*;
using HKEY = QuarryRegistryKeyTag*;
using PHKEY = HKEY*;

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// 64-bit integers in the two-part form the stream interfaces use.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
union ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    ULONGLONG QuadPart;
};

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// A window message as the in-place interfaces pass it.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Counted array of GUIDs; pElems is allocated with CoTaskMemAlloc and freed by the receiver.
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

inline constexpr GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
inline constexpr IID IID_NULL = GUID_NULL;
inline constexpr CLSID CLSID_NULL = GUID_NULL;

// Result codes (HRESULT) beyond the basic ones in quarry/system/WinTypes.h.
inline constexpr HRESULT E_PENDING = (HRESULT)0x8000000Au;
inline constexpr HRESULT E_HANDLE = (HRESULT)0x80070006u;
inline constexpr HRESULT DISP_E_UNKNOWNINTERFACE = (HRESULT)0x80020001u;
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = (HRESULT)0x80020003u;
inline constexpr HRESULT DISP_E_PARAMNOTFOUND = (HRESULT)0x80020004u;
inline constexpr HRESULT DISP_E_TYPEMISMATCH = (HRESULT)0x80020005u;
inline constexpr HRESULT DISP_E_UNKNOWNNAME = (HRESULT)0x80020006u;
inline constexpr HRESULT DISP_E_NONAMEDARGS = (HRESULT)0x80020007u;
inline constexpr HRESULT DISP_E_BADVARTYPE = (HRESULT)0x80020008u;
inline constexpr HRESULT DISP_E_EXCEPTION = (HRESULT)0x80020009u;
inline constexpr HRESULT DISP_E_OVERFLOW = (HRESULT)0x8002000Au;
inline constexpr HRESULT DISP_E_BADINDEX = (HRESULT)0x8002000Bu;
inline constexpr HRESULT DISP_E_UNKNOWNLCID = (HRESULT)0x8002000Cu;
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = (HRESULT)0x8002000Eu;
inline constexpr HRESULT DISP_E_PARAMNOTOPTIONAL = (HRESULT)0x8002000Fu;
inline constexpr HRESULT TYPE_E_REGISTRYACCESS = (HRESULT)0x8002801Cu;
inline constexpr HRESULT TYPE_E_LIBNOTREGISTERED = (HRESULT)0x8002801Du;
inline constexpr HRESULT TYPE_E_ELEMENTNOTFOUND = (HRESULT)0x8002802Bu;
inline constexpr HRESULT TYPE_E_CANTLOADLIBRARY = (HRESULT)0x80029C4Au;
inline constexpr HRESULT STG_E_INVALIDFUNCTION = (HRESULT)0x80030001u;
inline constexpr HRESULT STG_E_FILENOTFOUND = (HRESULT)0x80030002u;
inline constexpr HRESULT STG_E_ACCESSDENIED = (HRESULT)0x80030005u;
inline constexpr HRESULT STG_E_INSUFFICIENTMEMORY = (HRESULT)0x80030008u;
inline constexpr HRESULT STG_E_INVALIDPOINTER = (HRESULT)0x80030009u;
inline constexpr HRESULT STG_E_WRITEFAULT = (HRESULT)0x8003001Du;
inline constexpr HRESULT STG_E_READFAULT = (HRESULT)0x8003001Eu;
inline constexpr HRESULT STG_E_FILEALREADYEXISTS = (HRESULT)0x80030050u;
inline constexpr HRESULT STG_E_INVALIDPARAMETER = (HRESULT)0x80030057u;
inline constexpr HRESULT STG_E_MEDIUMFULL = (HRESULT)0x80030070u;
inline constexpr HRESULT STG_E_INVALIDNAME = (HRESULT)0x800300FCu;
inline constexpr HRESULT STG_E_CANTSAVE = (HRESULT)0x80030103u;
inline constexpr HRESULT OLE_E_OLEVERB = (HRESULT)0x80040000u;
inline constexpr HRESULT OLE_E_ADVF = (HRESULT)0x80040001u;
inline constexpr HRESULT OLE_E_ADVISENOTSUPPORTED = (HRESULT)0x80040003u;
inline constexpr HRESULT OLE_E_NOCONNECTION = (HRESULT)0x80040004u;
inline constexpr HRESULT OLE_E_NOTRUNNING = (HRESULT)0x80040005u;
inline constexpr HRESULT OLE_E_BLANK = (HRESULT)0x80040007u;
inline constexpr HRESULT OLE_S_USEREG = (HRESULT)0x00040000u;
inline constexpr HRESULT DV_E_FORMATETC = (HRESULT)0x80040064u;
inline constexpr HRESULT DV_E_LINDEX = (HRESULT)0x80040068u;
inline constexpr HRESULT DV_E_TYMED = (HRESULT)0x80040069u;
inline constexpr HRESULT DV_E_DVASPECT = (HRESULT)0x8004006Bu;
inline constexpr HRESULT CLASS_E_NOAGGREGATION = (HRESULT)0x80040110u;
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = (HRESULT)0x80040111u;
inline constexpr HRESULT DATA_S_SAMEFORMATETC = (HRESULT)0x00040130u;
inline constexpr HRESULT VIEW_E_DRAW = (HRESULT)0x80040140u;
inline constexpr HRESULT REGDB_E_READREGDB = (HRESULT)0x80040150u;
inline constexpr HRESULT REGDB_E_WRITEREGDB = (HRESULT)0x80040151u;
inline constexpr HRESULT REGDB_E_KEYMISSING = (HRESULT)0x80040152u;
inline constexpr HRESULT REGDB_E_INVALIDVALUE = (HRESULT)0x80040153u;
inline constexpr HRESULT REGDB_E_CLASSNOTREG = (HRESULT)0x80040154u;
inline constexpr HRESULT OLEOBJ_E_NOVERBS = (HRESULT)0x80040180u;
inline constexpr HRESULT OLEOBJ_S_INVALIDVERB = (HRESULT)0x00040180u;
inline constexpr HRESULT CONNECT_E_NOCONNECTION = (HRESULT)0x80040200u;
inline constexpr HRESULT CONNECT_E_ADVISELIMIT = (HRESULT)0x80040201u;
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = (HRESULT)0x80040202u;
inline constexpr HRESULT SELFREG_E_TYPELIB = (HRESULT)0x80040200u;
inline constexpr HRESULT SELFREG_E_CLASS = (HRESULT)0x80040201u;
inline constexpr HRESULT CLIPBRD_E_CANT_OPEN = (HRESULT)0x800401D0u;
inline constexpr HRESULT CLIPBRD_E_CANT_CLOSE = (HRESULT)0x800401D4u;
inline constexpr HRESULT CO_E_NOTINITIALIZED = (HRESULT)0x800401F0u;
inline constexpr HRESULT CO_E_CLASSSTRING = (HRESULT)0x800401F3u;
inline constexpr HRESULT CO_E_APPNOTFOUND = (HRESULT)0x800401F5u;
inline constexpr HRESULT CO_E_DLLNOTFOUND = (HRESULT)0x800401F8u;
inline constexpr HRESULT CO_E_ERRORINDLL = (HRESULT)0x800401F9u;

#define HRESULT_FROM_WIN32(code)                                                                             \
    ((HRESULT)(code) <= 0 ? (HRESULT)(code) : (HRESULT)(((uint32_t)(code)&0xFFFFu) | 0x80070000u))
#define HRESULT_CODE(hr) ((hr)&0xFFFF)
#define HRESULT_FACILITY(hr) (((hr) >> 16) & 0x1FFF)

// Locale identifiers; this runtime formats numbers the same way for every locale.
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_NEUTRAL = 0x0000;
