/*
 * Builds the control's type library at run time from constant tables instead of loading one from a
 * file. Parameter tables feed member tables, members feed the two interface descriptions, those
 * feed the coclass, and the interfaces and coclass together form the library's type list.
 * GetQuarryWidgetTypeLib turns that description into an ITypeLib once per process under a lock and
 * caches it. GetQuarryWidgetTypeInfo goes through it to find a single type by GUID.
 */
#include "TypeLibrary.h"

#include "IPDF417Control.h"

#include <quarry/com/ComObjectImpl.h>

#include <mutex>

namespace quarrywidget {

namespace {

constexpr USHORT kIn = PARAMFLAG_FIN;
constexpr USHORT kOut = PARAMFLAG_FOUT;
// A parameter flagged out and retval is the pointer through which a property get returns its
// value, so automation callers see that value as the call's result.
constexpr USHORT kRetval = PARAMFLAG_FOUT | PARAMFLAG_FRETVAL;
// Only Text carries these flags, which mark it as the control's bindable, displayed and
// default-bound property.
constexpr WORD kBindFlags = FUNCFLAG_FBINDABLE | FUNCFLAG_FDISPLAYBIND | FUNCFLAG_FDEFAULTBIND;
constexpr VARTYPE kColor = VT_UI4; // OLE_COLOR
constexpr VARTYPE kLong = VT_I4;

// Parameters of property puts carry no name.
const ParamDescription kPutColor[] = {{nullptr, kColor, kIn}};
// Every get parameter is VT_BYREF of the property's type because it is the out pointer of the
// vtable method.
const ParamDescription kGetColor[] = {{u"pclr", kColor | VT_BYREF, kRetval}};
const ParamDescription kPutBstr[] = {{nullptr, VT_BSTR, kIn}};
const ParamDescription kGetText[] = {{u"pstrText", VT_BSTR | VT_BYREF, kRetval}};
const ParamDescription kGetBstr[] = {{u"pVal", VT_BSTR | VT_BYREF, kRetval}};
const ParamDescription kPutDouble[] = {{nullptr, VT_R8, kIn}};
const ParamDescription kGetDouble[] = {{u"pVal", VT_R8 | VT_BYREF, kRetval}};
const ParamDescription kPutLong[] = {{nullptr, kLong, kIn}};
const ParamDescription kGetLong[] = {{u"pVal", kLong | VT_BYREF, kRetval}};
const ParamDescription kPutBool[] = {{nullptr, VT_BOOL, kIn}};
const ParamDescription kGetBool[] = {{u"pVal", VT_BOOL | VT_BYREF, kRetval}};
const ParamDescription kGetPicture[] = {{u"pVal", VT_DISPATCH | VT_BYREF, kRetval}};
// GetActualAttributes returns four values, each through its own by-reference out parameter rather
// than a retval.
const ParamDescription kActualAttributes[] = {
    {u"Rows", kLong | VT_BYREF, kOut},
    {u"Cols", kLong | VT_BYREF, kOut},
    {u"SecurityLevel", kLong | VT_BYREF, kOut},
    {u"AspectRatio", VT_R8 | VT_BYREF, kOut},
};
const ParamDescription kExportRaster[] = {
    {u"filename", VT_BSTR, kIn},
    {u"pixelsPerModule", kLong, kIn},
    {u"imageType", kLong, kIn},
};
const ParamDescription kExportVector[] = {
    {u"filename", VT_BSTR, kIn},
    {u"imageType", kLong, kIn},
};

// Takes the length from the array's type at compile time, so a count can't drift from its table;
// Count(kExportRaster) is 3.
template <size_t N> constexpr UINT Count(const ParamDescription (&)[N]) {
    return static_cast<UINT>(N);
}

// The members in vtable order; the first own slot of a dual interface is 7.
const MemberDescription kControlMembers[] = {
    {DISPID_BACKCOLOR, INVOKE_PROPERTYPUT, u"BackColor", kPutColor, 1, 7, 0, nullptr},
    {DISPID_BACKCOLOR, INVOKE_PROPERTYGET, u"BackColor", kGetColor, 1, 8, 0, nullptr},
    {DISPID_FORECOLOR, INVOKE_PROPERTYPUT, u"ForeColor", kPutColor, 1, 9, 0, nullptr},
    {DISPID_FORECOLOR, INVOKE_PROPERTYGET, u"ForeColor", kGetColor, 1, 10, 0, nullptr},
    {DISPID_TEXT, INVOKE_PROPERTYPUT, u"Text", kPutBstr, 1, 11, kBindFlags, nullptr},
    {DISPID_TEXT, INVOKE_PROPERTYGET, u"Text", kGetText, 1, 12, kBindFlags, nullptr},
    {kDispIdAspectRatio, INVOKE_PROPERTYGET, u"AspectRatio", kGetDouble, 1, 13, 0, nullptr},
    {kDispIdAspectRatio, INVOKE_PROPERTYPUT, u"AspectRatio", kPutDouble, 1, 14, 0, nullptr},
    {kDispIdCols, INVOKE_PROPERTYGET, u"Cols", kGetLong, 1, 15, 0, nullptr},
    {kDispIdCols, INVOKE_PROPERTYPUT, u"Cols", kPutLong, 1, 16, 0, nullptr},
    {kDispIdCompactPDF, INVOKE_PROPERTYGET, u"CompactPDF", kGetBool, 1, 17, 0, nullptr},
    {kDispIdCompactPDF, INVOKE_PROPERTYPUT, u"CompactPDF", kPutBool, 1, 18, 0, nullptr},
    {kDispIdModuleWidth, INVOKE_PROPERTYGET, u"ModuleWidth", kGetBstr, 1, 19, 0, nullptr},
    {kDispIdModuleWidth, INVOKE_PROPERTYPUT, u"ModuleWidth", kPutBstr, 1, 20, 0, nullptr},
    {DISPID_PICTURE, INVOKE_PROPERTYGET, u"Picture", kGetPicture, 1, 21, 0, nullptr},
    {kDispIdRows, INVOKE_PROPERTYGET, u"Rows", kGetLong, 1, 22, 0, nullptr},
    {kDispIdRows, INVOKE_PROPERTYPUT, u"Rows", kPutLong, 1, 23, 0, nullptr},
    {kDispIdSecurityLevel, INVOKE_PROPERTYGET, u"SecurityLevel", kGetLong, 1, 24, 0, nullptr},
    {kDispIdSecurityLevel, INVOKE_PROPERTYPUT, u"SecurityLevel", kPutLong, 1, 25, 0, nullptr},
    {kDispIdTargetDPI, INVOKE_PROPERTYGET, u"TargetDPI", kGetLong, 1, 26, 0, nullptr},
    {kDispIdTargetDPI, INVOKE_PROPERTYPUT, u"TargetDPI", kPutLong, 1, 27, 0, u"property TargetDPI"},
    {kDispIdYHeight, INVOKE_PROPERTYGET, u"YHeight", kGetDouble, 1, 28, 0, u"property YHeight"},
    {kDispIdYHeight, INVOKE_PROPERTYPUT, u"YHeight", kPutDouble, 1, 29, 0, u"property YHeight"},
    {kDispIdGetActualAttributes, INVOKE_FUNC, u"GetActualAttributes", kActualAttributes,
     Count(kActualAttributes), 30, 0, nullptr},
    {kDispIdCopyToClipboard, INVOKE_FUNC, u"CopyToClipboard", nullptr, 0, 31, 0, nullptr},
    {kDispIdExportImageRaster, INVOKE_FUNC, u"ExportImageRaster", kExportRaster, Count(kExportRaster), 32, 0,
     nullptr},
    {kDispIdExportImageVector, INVOKE_FUNC, u"ExportImageVector", kExportVector, Count(kExportVector), 33, 0,
     nullptr},
};

// Dual, so each member is reachable both through IDispatch and through its vtable slot; the member
// count comes from sizeof and is 27, covering slots 7 to 33.
const InterfaceDescription kControlInterface = {
    IID_IPDF417Control,
    u"IPDF417Control",
    TKIND_DISPATCH,
    static_cast<WORD>(TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE | TYPEFLAG_FOLEAUTOMATION),
    u"IPDF417Control Interface",
    kControlMembers,
    static_cast<UINT>(sizeof(kControlMembers) / sizeof(kControlMembers[0])),
};

// The event interface declares no methods and no properties; nothing is ever fired through it.
const InterfaceDescription kEventInterface = {
    DIID__IBarcodeEvents, u"_IBarcodeEvents", TKIND_DISPATCH, 0, nullptr, nullptr, 0,
};

// The control interface is the default incoming interface, and the empty event interface is the
// default source that connection points advertise.
const ImplementedInterface kCoClassInterfaces[] = {
    {&kControlInterface, IMPLTYPEFLAG_FDEFAULT},
    {&kEventInterface, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE},
};

// Creatable and flagged as a control; the 2 must equal the length of kCoClassInterfaces.
const CoClassDescription kCoClass = {
    CLSID_PDF417Control,      u"PDF417Control",   static_cast<WORD>(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL),
    u"Zentrik PDF417Control", kCoClassInterfaces, 2,
};

// Each entry sets exactly one pointer, either an interface or the coclass; this order is the order
// of types in the library.
const TypeEntryDescription kTypes[] = {
    {&kEventInterface, nullptr},
    {nullptr, &kCoClass},
    {&kControlInterface, nullptr},
};

// The final 3 must equal the number of entries in kTypes.
const TypeLibDescription kLibrary = {
    LIBID_QuarryWidgetLib,
    1,
    0,
    0,
    SYS_WIN32,
    0,
    u"QuarryWidgetLib",
    u"Zentrik PDF417Control Type Library",
    kTypes,
    3,
};

// One library per process, released when the library unloads. Only a library that was made is
// kept: a call that could not make it (memory ran out) leaves the next call to try again.
struct TypeLibHolder {
    // Guards typeLib, which stays empty until a creation succeeds.
    std::mutex mutex;
    ComPtr<ITypeLib> typeLib;
};

// A function-local static is built on first use with thread-safe initialisation and destroyed when
// the module unloads.
TypeLibHolder& Holder() {
    static TypeLibHolder holder;
    return holder;
}

} // namespace

// Returns the static tables themselves, which stay valid for the life of the module.
const TypeLibDescription& QuarryWidgetTypeLibDescription() {
    return kLibrary;
}

HRESULT GetQuarryWidgetTypeLib(ITypeLib** typeLib) {
    // The out pointer is cleared before any step that can fail, so a failed call never leaves a
    // stale value behind.
    if (!typeLib)
        return E_POINTER;
    *typeLib = nullptr;
    TypeLibHolder& holder = Holder();
    // The lock is held across creation so that two first callers can't both build a library; the
    // second one waits and then takes the cached one.
    const std::lock_guard<std::mutex> lock(holder.mutex);
    if (!holder.typeLib) {
        ComPtr<ITypeLib> made;
        const HRESULT hr = CreateTypeLibFromDescription(&kLibrary, made.Receive());
        // A success code with no object counts as E_FAIL, and nothing is cached on either failure,
        // so the next call tries again.
        if (FAILED(hr) || !made)
            return FAILED(hr) ? hr : E_FAIL;
        holder.typeLib = std::move(made);
    }
    *typeLib = holder.typeLib.NewReference();
    return S_OK;
}

HRESULT GetQuarryWidgetTypeInfo(REFGUID guid, ITypeInfo** typeInfo) {
    if (!typeInfo)
        return E_POINTER;
    *typeInfo = nullptr;
    ComPtr<ITypeLib> typeLib;
    const HRESULT hr = GetQuarryWidgetTypeLib(typeLib.Receive());
    if (FAILED(hr))
        return hr;
    // The GUID may name the coclass or either interface; an unknown GUID fails in the ITypeLib
    // lookup, and the local reference to the library is released on return.
    return typeLib->GetTypeInfoOfGuid(guid, typeInfo);
}

} // namespace quarrywidget
