// IUnknown, IClassFactory, IEnumGUID and the runtime's object-creation services: class objects by
// CLSID (the registry's InprocServer32 path, loaded with dlopen, asked through its
// DllGetClassObject), ProgID <-> CLSID, GUID text forms and task memory.
//
// Ownership: every interface pointer handed out carries one reference the receiver releases.
// Strings from ProgIDFromCLSID / StringFromCLSID are CoTaskMemAlloc'ed; free with CoTaskMemFree.
#pragma once

#include <quarry/com/ComTypes.h>

// The root of every COM interface; the method order is the vtable order.
struct IUnknown {
    virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
    virtual ULONG STDMETHODCALLTYPE Release() = 0;
};
using LPUNKNOWN = IUnknown*;

// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IClassFactory : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) = 0;
};

// {0002E000-0000-0000-C000-000000000046}
inline constexpr IID IID_IEnumGUID = {
    0x0002E000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
struct IEnumGUID : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, GUID* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumGUID** ppenum) = 0;
};

// Class contexts (only in-process servers exist here).
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_INPROC = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER;
inline constexpr DWORD CLSCTX_ALL = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;
inline constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
inline constexpr DWORD COINIT_MULTITHREADED = 0x0;

// The signature of a server library's class-object entry point.
using DllGetClassObjectFunction = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);

extern "C" {

// Apartments do not exist here; these succeed and do nothing.
QUARRY_PLATFORM_API HRESULT CoInitialize(void* reserved);
QUARRY_PLATFORM_API HRESULT CoInitializeEx(void* reserved, DWORD coInit);
QUARRY_PLATFORM_API void CoUninitialize();

// Task memory: the C heap. CoTaskMemFree(null) does nothing.
QUARRY_PLATFORM_API void* CoTaskMemAlloc(SIZE_T size);
QUARRY_PLATFORM_API void* CoTaskMemRealloc(void* block, SIZE_T size);
QUARRY_PLATFORM_API void CoTaskMemFree(void* block);

// The class object of rclsid: a built-in class of this runtime (the component-category manager),
// else the library named by HKCR\CLSID\{clsid}\InprocServer32 (an absolute path; it stays loaded).
// REGDB_E_CLASSNOTREG when the class is not registered, CO_E_DLLNOTFOUND when the library does
// not load, CO_E_ERRORINDLL when it has no DllGetClassObject.
QUARRY_PLATFORM_API HRESULT CoGetClassObject(REFCLSID rclsid, DWORD clsContext, void* serverInfo, REFIID riid,
                                             void** ppv);

// Creates an object of rclsid through its class factory and queries it for riid.
QUARRY_PLATFORM_API HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD clsContext,
                                             REFIID riid, void** ppv);

// HKCR\{progId}\CLSID. CO_E_CLASSSTRING when the ProgID is not registered.
QUARRY_PLATFORM_API HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);

// HKCR\CLSID\{clsid}\ProgID as a CoTaskMemAlloc'ed string. REGDB_E_CLASSNOTREG when absent.
QUARRY_PLATFORM_API HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (upper-case hex) into buffer of cchMax characters;
// returns the characters written with the NUL (39), or 0 when the buffer is too small.
QUARRY_PLATFORM_API int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);

// The same text, CoTaskMemAlloc'ed; E_OUTOFMEMORY when it cannot be allocated.
QUARRY_PLATFORM_API HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);
QUARRY_PLATFORM_API HRESULT StringFromIID(REFIID iid, LPOLESTR* text);

// Parses the braced form (hex digits of either case); a text without a brace is taken as a ProgID.
// CO_E_CLASSSTRING for a malformed text or an unknown ProgID (IIDFromString: E_INVALIDARG for a
// malformed text, and takes no ProgID); E_OUTOFMEMORY when memory runs out.
QUARRY_PLATFORM_API HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
QUARRY_PLATFORM_API HRESULT IIDFromString(LPCOLESTR text, IID* iid);

} // extern "C"
