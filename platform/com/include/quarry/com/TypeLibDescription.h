// Type libraries described as C++ data. A server describes its library (LIBID, version, coclass,
// interfaces with their members, DISPIDs, parameter types and vtable slots) in static tables;
// CreateTypeLibFromDescription turns that into ITypeLib / ITypeInfo objects. ITypeInfo::Invoke
// dispatches by the description: it finds the member by DISPID and invoke kind, converts the
// arguments with VariantChangeType, calls the member's vtable slot on the given interface pointer
// and converts the out/retval value back into a VARIANT.
//
// Parameter types: VT_I2, VT_I4, VT_UI4 (OLE_COLOR), VT_R8, VT_BOOL (VARIANT_BOOL), VT_BSTR,
// VT_DISPATCH, VT_UNKNOWN, VT_UI1, VT_ERROR, each optionally | VT_BYREF for a pointer parameter
// ([out] / [out, retval]); VT_R4 only | VT_BYREF. Members take at most kMaxDescribedParams
// parameters (the retval included) and return HRESULT. An [out] parameter that is not the retval
// takes a VT_BYREF argument of exactly its type, or a VT_VARIANT | VT_BYREF one (as script hosts
// pass them) that is made of, or converted to, the parameter's type.
//
// Lifetime: the description tables must outlive every object made from them (keep them static).
#pragma once

#include <quarry/com/OleAutomation.h>

inline constexpr UINT kMaxDescribedParams = 6;

// One parameter of a member.
struct ParamDescription {
    const OLECHAR* name; // null for an unnamed parameter
    VARTYPE type;        // VT_xxx, | VT_BYREF for pointers
    USHORT flags;        // PARAMFLAG_FIN / FOUT / FRETVAL
};

// One member (function, property get or property put) of an interface.
struct MemberDescription {
    DISPID dispid;
    INVOKEKIND kind;
    const OLECHAR* name;
    const ParamDescription* params;
    UINT paramCount;
    USHORT vtableSlot; // index in the interface's vtable; IUnknown::QueryInterface is 0, a dual
                       // interface's first own member is 7
    WORD funcFlags;    // FUNCFLAG_xxx (bindable, displaybind, defaultbind ...)
    const OLECHAR* helpString;
};

// An interface or dispinterface.
struct InterfaceDescription {
    IID iid;
    const OLECHAR* name;
    TYPEKIND kind;  // TKIND_DISPATCH (a dual or pure dispinterface) or TKIND_INTERFACE
    WORD typeFlags; // TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION ...
    const OLECHAR* helpString;
    const MemberDescription* members;
    UINT memberCount;
};

// One interface a coclass implements.
struct ImplementedInterface {
    const InterfaceDescription* type;
    INT implTypeFlags; // IMPLTYPEFLAG_FDEFAULT, IMPLTYPEFLAG_FSOURCE
};

struct CoClassDescription {
    CLSID clsid;
    const OLECHAR* name;
    WORD typeFlags; // TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL ...
    const OLECHAR* helpString;
    const ImplementedInterface* interfaces;
    UINT interfaceCount;
};

// One type of the library, in library order: exactly one of the two pointers is set.
struct TypeEntryDescription {
    const InterfaceDescription* interfaceType;
    const CoClassDescription* coClass;
};

struct TypeLibDescription {
    GUID libid;
    WORD majorVersion;
    WORD minorVersion;
    LCID lcid;
    SYSKIND syskind;
    WORD libFlags;
    const OLECHAR* name;
    const OLECHAR* helpString;
    const TypeEntryDescription* types;
    UINT typeCount;
};

extern "C" {

// Builds a type library over the description (not copied: it must stay alive).
QUARRY_PLATFORM_API HRESULT CreateTypeLibFromDescription(const TypeLibDescription* description,
                                                         ITypeLib** typeLib);

// Writes HKCR\TypeLib\{libid}\{major}.{minor} (default: help string or name; 0\win32 or 0\win64:
// fullPath; FLAGS; HELPDIR: helpDir, else fullPath's folder) and HKCR\Interface\{iid} for every
// interface of the library (name, ProxyStubClsid32, TypeLib with Version). The library also
// becomes loadable by LoadRegTypeLib in this process.
QUARRY_PLATFORM_API HRESULT RegisterTypeLib(ITypeLib* typeLib, LPCOLESTR fullPath, LPCOLESTR helpDir);

// Removes the version key (and the library key when no version is left) and the Interface keys
// that name this library and version. TYPE_E_REGISTRYACCESS when the library is not registered.
QUARRY_PLATFORM_API HRESULT UnRegisterTypeLib(REFGUID libid, WORD majorVersion, WORD minorVersion, LCID lcid,
                                              SYSKIND syskind);

// A library registered in the registry and built in this process (by RegisterTypeLib or
// CreateTypeLibFromDescription). TYPE_E_LIBNOTREGISTERED otherwise.
QUARRY_PLATFORM_API HRESULT LoadRegTypeLib(REFGUID libid, WORD majorVersion, WORD minorVersion, LCID lcid,
                                           ITypeLib** typeLib);

} // extern "C"
