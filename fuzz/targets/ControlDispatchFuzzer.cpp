// The control through IDispatch::Invoke with fuzzed VARIANTs, and its drawing: a script of host
// calls on one control.
//
// Input: operations until the input ends (at most kMaxOperations), each an operation byte
// (value modulo 8) and its fields:
//   0 Invoke: member byte (an index into kMembers; past it an int32 DISPID follows), flags byte
//     (low four bits: the DISPATCH_ flags; 0x10 named DISPID_PROPERTYPUT argument; 0x20 no result;
//     0x40 no EXCEPINFO and argument index), argument count byte (modulo 5), the arguments (see
//     Arguments::Add); the file exports are not invoked (operation 6 makes them)
//   1 Draw: target byte (modulo 3: raster, enhanced metafile, Windows metafile), left, top,
//     right, bottom (int32)
//   2 GetData: format word, medium dword
//   3 the Picture property
//   4 SetExtent (IOleObject) or, with the byte's 0x80 bit, SetContentExtent (IQuickActivate):
//     cx, cy (int32)
//   5 CopyToClipboard and GetActualAttributes
//   6 file exports: vector type, pixels per module, raster type (bytes, signed)
//   7 GetIDsOfNames of a name (text to NUL)
// Texts become UTF-16 one byte to one Latin-1 character.
#include "ControlHarness.h"
#include "FuzzInput.h"

#include <quarry/TestText.h>
#include <quarry/com/ComTypes.h>

#include <deque>
#include <string>
#include <vector>

namespace {

using namespace quarry::fuzz;
using quarry::testsupport::Wide;

constexpr int kMaxOperations = 24;

const DISPID kMembers[] = {
    DISPID_BACKCOLOR,
    DISPID_FORECOLOR,
    DISPID_TEXT,
    kDispIdAspectRatio,
    kDispIdCols,
    kDispIdCompactPDF,
    kDispIdModuleWidth,
    DISPID_PICTURE,
    kDispIdRows,
    kDispIdSecurityLevel,
    kDispIdTargetDPI,
    kDispIdYHeight,
    kDispIdGetActualAttributes,
    kDispIdCopyToClipboard,
    kDispIdExportImageRaster,
    kDispIdExportImageVector,
    DISPID_VALUE,
    DISPID_UNKNOWN,
};

// The types an argument may have; a VT_BYREF form points at storage the arguments own.
const VARTYPE kArgumentTypes[] = {
    VT_EMPTY, VT_NULL,    VT_I2, VT_I4,  VT_R4,  VT_R8,  VT_CY, VT_DATE, VT_BSTR, VT_DISPATCH, VT_ERROR,
    VT_BOOL,  VT_UNKNOWN, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8,  VT_INT,  VT_UINT,     VT_VARIANT};

// The arguments of one call and the storage their VT_BYREF forms point at.
class Arguments {
public:
    ~Arguments() {
        for (VARIANT& value : m_values)
            VariantClear(&value);
        for (VARIANT& value : m_referenced)
            VariantClear(&value);
    }

    // Reads one argument: type byte (an index into kArgumentTypes; 0x80 asks for VT_BYREF), then
    // its value (a text to NUL for VT_BSTR, a byte for VT_DISPATCH and VT_UNKNOWN: odd for the
    // control itself, even for null; eight bytes for every other type).
    void Add(FuzzInput& input, IPDF417Control* control) {
        const uint8_t typeByte = input.Byte();
        const VARTYPE type = kArgumentTypes[(typeByte & 0x7F) % (sizeof(kArgumentTypes) / sizeof(VARTYPE))];
        const bool byReference = (typeByte & 0x80) != 0 || type == VT_VARIANT;
        m_referenced.emplace_back();
        VARIANT& target = m_referenced.back();
        VariantInit(&target);
        ReadValue(input, control, type == VT_VARIANT ? VT_I4 : type, target);
        m_values.emplace_back();
        VARIANT& value = m_values.back();
        VariantInit(&value);
        if (!byReference) {
            value = target;
            VariantInit(&target);
            return;
        }
        value.vt = static_cast<VARTYPE>(type | VT_BYREF);
        // The value members share the union's first bytes, so one pointer serves every type.
        value.byref = type == VT_VARIANT ? static_cast<void*>(&target) : static_cast<void*>(&target.llVal);
    }

    // The arguments in DISPPARAMS order (last argument first).
    VARIANT* Reversed() {
        m_order.assign(m_values.rbegin(), m_values.rend());
        return m_order.empty() ? nullptr : m_order.data();
    }
    UINT Count() const { return static_cast<UINT>(m_values.size()); }

    // The arguments that were read back after the call (a callee may have changed a VT_BYREF
    // target or the array itself) are cleared by the destructor; the array copy holds the same
    // values, so only one side is cleared.
    void Settle() {
        for (size_t i = 0; i < m_order.size(); ++i)
            m_values[m_values.size() - 1 - i] = m_order[i];
    }

private:
    static void ReadValue(FuzzInput& input, IPDF417Control* control, VARTYPE type, VARIANT& value) {
        value.vt = type;
        if (type == VT_BSTR) {
            const std::u16string wide = Wide(input.Text());
            value.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
            if (!value.bstrVal)
                value.vt = VT_EMPTY;
        } else if (type == VT_DISPATCH || type == VT_UNKNOWN) {
            const bool self = (input.Byte() & 1) != 0;
            value.pdispVal = self ? static_cast<IDispatch*>(control) : nullptr;
            if (self)
                control->AddRef();
        } else {
            value.ullVal = input.Qword();
            if (type == VT_BOOL)
                value.boolVal = value.boolVal ? VARIANT_TRUE : VARIANT_FALSE;
        }
    }

    std::deque<VARIANT> m_values;
    std::deque<VARIANT> m_referenced;
    std::vector<VARIANT> m_order;
};

bool IsFileExport(DISPID member) {
    return member == kDispIdExportImageRaster || member == kDispIdExportImageVector;
}

void Invoke(FuzzInput& input, IPDF417Control* control) {
    const uint8_t memberByte = input.Byte();
    const size_t memberCount = sizeof(kMembers) / sizeof(kMembers[0]);
    const DISPID member = memberByte < memberCount ? kMembers[memberByte] : input.Int();
    const uint8_t flags = input.Byte();
    const int count = input.Byte() % 5;
    // A file export would write where its argument says; the harness's export operation writes
    // into the temporary folder instead.
    if (IsFileExport(member))
        return;
    Arguments arguments;
    for (int i = 0; i < count; ++i)
        arguments.Add(input, control);
    DISPID named = DISPID_PROPERTYPUT;
    const bool withNamed = (flags & 0x10) != 0 && count > 0;
    DISPPARAMS parameters{arguments.Reversed(), withNamed ? &named : nullptr, arguments.Count(),
                          withNamed ? 1u : 0u};
    VARIANT result;
    VariantInit(&result);
    EXCEPINFO exception{};
    UINT argumentError = 0;
    const bool details = (flags & 0x40) == 0;
    control->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, static_cast<WORD>(flags & 0x0F), &parameters,
                    (flags & 0x20) ? nullptr : &result, details ? &exception : nullptr,
                    details ? &argumentError : nullptr);
    arguments.Settle();
    VariantClear(&result);
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
}

RECTL ReadBounds(FuzzInput& input) {
    RECTL bounds{};
    bounds.left = input.Int();
    bounds.top = input.Int();
    bounds.right = input.Int();
    bounds.bottom = input.Int();
    return bounds;
}

void SetExtent(FuzzInput& input, IPDF417Control* control) {
    const bool quick = (input.Byte() & 0x80) != 0;
    SIZEL extent{};
    extent.cx = input.Int();
    extent.cy = input.Int();
    if (quick) {
        ComPtr<IQuickActivate> activate(Query<IQuickActivate>(control, IID_IQuickActivate));
        if (activate.Get())
            activate->SetContentExtent(&extent);
    } else {
        ComPtr<IOleObject> object(Query<IOleObject>(control, IID_IOleObject));
        if (object.Get())
            object->SetExtent(DVASPECT_CONTENT, &extent);
    }
}

void GetNames(FuzzInput& input, IPDF417Control* control) {
    std::u16string name = Wide(input.Text());
    LPOLESTR names[] = {name.data()};
    DISPID found = 0;
    control->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &found);
}

void RunOperation(FuzzInput& input, IPDF417Control* control) {
    switch (input.Byte() % 8) {
    case 0:
        Invoke(input, control);
        break;
    case 1: {
        const DrawTarget targets[] = {DrawTarget::Raster, DrawTarget::EnhancedMetafile,
                                      DrawTarget::WindowsMetafile};
        const DrawTarget target = targets[input.Byte() % 3];
        DrawControl(control, target, ReadBounds(input));
        break;
    }
    case 2: {
        const CLIPFORMAT format = input.Word();
        RequestDataPicture(control, format, input.Dword());
        break;
    }
    case 3:
        RequestPicture(control);
        break;
    case 4:
        SetExtent(input, control);
        break;
    case 5:
        CopyAndMeasure(control);
        break;
    case 6: {
        const LONG vectorType = static_cast<int8_t>(input.Byte());
        const LONG pixelsPerModule = static_cast<int8_t>(input.Byte());
        ExportFiles(control, vectorType, pixelsPerModule, static_cast<int8_t>(input.Byte()));
        break;
    }
    case 7:
        GetNames(input, control);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    ComPtr<IPDF417Control> control(CreateControl());
    if (!control.Get())
        return 0;
    for (int i = 0; i < kMaxOperations && !input.Empty(); ++i)
        RunOperation(input, control.Get());
    return 0;
}
