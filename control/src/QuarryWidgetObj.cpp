// The control's identity, its dispatch interface, its properties and the encode step.
#include "QuarryWidgetObj.h"

#include "AnsiText.h"
#include "QuarryWidgetModule.h"
#include "TypeLibrary.h"

#include "EncodeDriver.h"
#include "EncodeOptions.h"
#include "Pdf417Result.h"
#include "quarrycore4.h"

#include <quarry/com/ComObjectImpl.h>
#include <quarry/lengthunits/LengthUnits.h>

#include <new>
#include <utility>

namespace quarrywidget {

namespace {

using Cast = void* (*)(CQuarryWidgetObj*);

template <class Interface, class Via = Interface> void* CastTo(CQuarryWidgetObj* object) {
    return static_cast<Interface*>(static_cast<Via*>(object));
}

struct InterfaceEntry {
    const IID* iid;
    Cast cast;
};

// The interface map in query order; IUnknown is answered by the first entry.
const InterfaceEntry kInterfaceMap[] = {
    {&IID_IPDF417Control, &CastTo<IPDF417Control>},
    {&IID_IDispatch, &CastTo<IDispatch, IPDF417Control>},
    {&IID_IViewObjectEx, &CastTo<IViewObjectEx>},
    {&IID_IViewObject2, &CastTo<IViewObject2, IViewObjectEx>},
    {&IID_IViewObject, &CastTo<IViewObject, IViewObjectEx>},
    {&IID_IOleInPlaceObjectWindowless, &CastTo<IOleInPlaceObjectWindowless>},
    {&IID_IOleInPlaceObject, &CastTo<IOleInPlaceObject, IOleInPlaceObjectWindowless>},
    {&IID_IOleWindow, &CastTo<IOleWindow, IOleInPlaceObjectWindowless>},
    {&IID_IOleInPlaceActiveObject, &CastTo<IOleInPlaceActiveObject>},
    {&IID_IOleControl, &CastTo<IOleControl>},
    {&IID_IOleObject, &CastTo<IOleObject>},
    {&IID_IPersistStreamInit, &CastTo<IPersistStreamInit>},
    {&IID_IPersist, &CastTo<IPersist, IPersistStreamInit>},
    {&IID_ISupportErrorInfo, &CastTo<ISupportErrorInfo>},
    {&IID_IConnectionPointContainer, &CastTo<IConnectionPointContainer>},
    {&IID_ISpecifyPropertyPages, &CastTo<ISpecifyPropertyPages>},
    {&IID_IQuickActivate, &CastTo<IQuickActivate>},
    {&IID_IPersistStorage, &CastTo<IPersistStorage>},
    {&IID_IDataObject, &CastTo<IDataObject>},
    {&IID_IProvideClassInfo, &CastTo<IProvideClassInfo, IProvideClassInfo2>},
    {&IID_IProvideClassInfo2, &CastTo<IProvideClassInfo2>},
    {&IID_IObjectWithSite, &CastTo<IObjectWithSite>},
    {&IID_IServiceProvider, &CastTo<IServiceProvider>},
    {&IID_IObjectSafety, &CastTo<IObjectSafety>},
};

// The source named in the error information when the registry cannot tell the ProgID.
constexpr char16_t kDefaultProgId[] = u"Zentrik.PDF417Control.1";
// A module width that is no length: the control's own code in the encoder's facility, clear of
// the encoder's statuses.
constexpr unsigned kModuleWidthCode = 0x1E;
constexpr HRESULT kModuleWidthError =
    static_cast<HRESULT>(vantrel2::pdf417encode::kStatusBase | kModuleWidthCode);
static_assert(kModuleWidthCode > vantrel2::pdf417encode::kStatusSizeCombination, "no encoder status");

// The text of memory running out, for every call of the control that reports it.
constexpr char kOutOfMemoryText[] = "There is not enough memory to complete the operation.";

// Throws std::bad_alloc when an error information call says that memory ran out, so that no
// error information without its texts is set.
void CheckErrorInfoCall(HRESULT hr) {
    if (hr == E_OUTOFMEMORY)
        throw std::bad_alloc();
}

void SetControlErrorInfo(const std::u16string& description) {
    ComPtr<ICreateErrorInfo> create;
    CheckErrorInfoCall(CreateErrorInfo(create.Receive()));
    if (!create)
        return;
    create->SetGUID(IID_IPDF417Control);
    LPOLESTR progId = nullptr;
    const HRESULT found = ProgIDFromCLSID(CLSID_PDF417Control, &progId);
    CheckErrorInfoCall(found);
    if (SUCCEEDED(found) && progId) {
        const HRESULT set = create->SetSource(progId);
        CoTaskMemFree(progId);
        CheckErrorInfoCall(set);
    } else {
        std::u16string fallback(kDefaultProgId);
        CheckErrorInfoCall(create->SetSource(fallback.data()));
    }
    std::u16string text = description;
    CheckErrorInfoCall(create->SetDescription(text.data()));
    ComPtr<IErrorInfo> info;
    if (SUCCEEDED(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid())) && info)
        SetErrorInfo(0, info.Get());
}

// Sets the error information and returns `code`; E_OUTOFMEMORY when its texts cannot be made, as
// no exception may leave the COM method that reports. The thread then keeps no error information
// of an earlier failure that a caller would take for this one.
HRESULT ReportFailure(HRESULT code, const char* description) noexcept {
    try {
        SetControlErrorInfo(WideFromNarrow(description));
        return code;
    } catch (const std::bad_alloc&) {
        code = E_OUTOFMEMORY;
    } catch (...) {
        code = E_FAIL;
    }
    SetErrorInfo(0, nullptr);
    return code;
}

// A text property's answer: a new BSTR of `text`, E_OUTOFMEMORY when none can be made.
HRESULT GiveText(BSTR* out, const std::string& text) {
    if (!out)
        return E_POINTER;
    try {
        *out = BstrFromNarrow(text);
    } catch (const std::bad_alloc&) {
        *out = nullptr;
    }
    return *out ? S_OK : CQuarryWidgetObj::ReportOutOfMemory();
}

} // namespace

// ---------------------------------------------------------------- identity and lifetime

HRESULT CQuarryWidgetObj::CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    CQuarryWidgetObj* object = nullptr;
    try {
        object = new CQuarryWidgetObj(pUnkOuter);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    // The object lives from its first reference; a failed query lets it go again.
    const ComPtr<IUnknown> inner = ComPtr<IUnknown>::Share(&object->m_innerUnknown);
    return inner->QueryInterface(riid, ppv);
}

CQuarryWidgetObj::CQuarryWidgetObj(IUnknown* outer)
    : m_innerUnknown(this), m_controllingUnknown(outer ? outer : &m_innerUnknown),
      m_propertyNotifyPoint(this, IID_IPropertyNotifySink), m_eventPoint(this, DIID__IBarcodeEvents) {
    // The default text always encodes, so the status is not looked at.
    RebuildSymbol();
}

CQuarryWidgetObj::~CQuarryWidgetObj() {
    m_currentResult.Reset();
    m_propertyNotifyPoint.UnadviseAll();
    m_eventPoint.UnadviseAll();
    ReleaseSites();
    m_typeInfo.Reset();
    // The module lock goes last of all, with the members (see m_moduleLock).
}

HRESULT CQuarryWidgetObj::InnerUnknown::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown && m_owner->m_controllingUnknown != this) {
        // Aggregated: the outer object holds the inner identity.
        *ppv = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    return m_owner->InternalQueryInterface(riid, ppv);
}

ULONG CQuarryWidgetObj::InnerUnknown::AddRef() {
    return ++m_owner->m_refCount;
}

ULONG CQuarryWidgetObj::InnerUnknown::Release() {
    const ULONG count = --m_owner->m_refCount;
    if (count == 0) {
        // Guard against a re-entrant release while the object tears down.
        m_owner->m_refCount = 1;
        delete m_owner;
    }
    return count;
}

HRESULT CQuarryWidgetObj::InternalQueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    const InterfaceEntry* found = nullptr;
    if (riid == IID_IUnknown) {
        found = &kInterfaceMap[0];
    } else {
        for (const InterfaceEntry& entry : kInterfaceMap) {
            if (*entry.iid == riid) {
                found = &entry;
                break;
            }
        }
    }
    if (!found) {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    void* pointer = found->cast(this);
    static_cast<IUnknown*>(static_cast<IPDF417Control*>(this))->AddRef();
    *ppv = pointer;
    return S_OK;
}

HRESULT CQuarryWidgetObj::QueryInterface(REFIID riid, void** ppv) {
    return m_controllingUnknown->QueryInterface(riid, ppv);
}

ULONG CQuarryWidgetObj::AddRef() {
    return m_controllingUnknown->AddRef();
}

ULONG CQuarryWidgetObj::Release() {
    return m_controllingUnknown->Release();
}

// ---------------------------------------------------------------- IDispatch

HRESULT CQuarryWidgetObj::GetControlTypeInfo(ITypeInfo** typeInfo) {
    if (!m_typeInfo) {
        const HRESULT hr = GetQuarryWidgetTypeInfo(IID_IPDF417Control, m_typeInfo.Receive());
        if (FAILED(hr))
            return hr;
    }
    *typeInfo = m_typeInfo.NewReference();
    return S_OK;
}

HRESULT CQuarryWidgetObj::GetTypeInfoCount(UINT* pctinfo) {
    return GiveValue(pctinfo, 1u);
}

HRESULT CQuarryWidgetObj::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    if (!ppTInfo)
        return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0)
        return DISP_E_BADINDEX;
    return GetControlTypeInfo(ppTInfo);
}

HRESULT CQuarryWidgetObj::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID,
                                        DISPID* rgDispId) {
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> typeInfo;
    const HRESULT hr = GetControlTypeInfo(typeInfo.Receive());
    if (FAILED(hr))
        return hr;
    return typeInfo->GetIDsOfNames(rgszNames, cNames, rgDispId);
}

HRESULT CQuarryWidgetObj::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (riid != IID_NULL)
        return DISP_E_UNKNOWNINTERFACE;
    ComPtr<ITypeInfo> typeInfo;
    const HRESULT hr = GetControlTypeInfo(typeInfo.Receive());
    if (FAILED(hr))
        return hr;
    return typeInfo->Invoke(static_cast<IPDF417Control*>(this), dispIdMember, wFlags, pDispParams, pVarResult,
                            pExcepInfo, puArgErr);
}

// ---------------------------------------------------------------- the encode step

int CQuarryWidgetObj::RebuildSymbol() {
    m_currentResult.Reset();
    vantrel2::pdf417encode::EncodeOptions options{};
    options.securityLevel = m_securityLevel;
    options.aspectRatio = m_aspectRatio;
    options.yHeight = m_yHeight;
    options.numCols = m_cols;
    options.numRows = m_rows;
    options.compact = m_compactPDF;
    ComPtr<vantrel2::IPdf417Result> result;
    int status = 0;
    try {
        status = vantrel2::pdf417encode::EncodeCodewords(
            reinterpret_cast<const unsigned char*>(m_text.c_str()), static_cast<int>(m_text.size()), &options,
            result.Receive());
    } catch (...) {
        // Only memory can run out inside the encoder.
        status = E_OUTOFMEMORY;
    }
    if (status != 0)
        return status;
    m_currentResult = std::move(result);
    return 0;
}

HRESULT CQuarryWidgetObj::ReportEncoderError(int status) {
    if (status == E_OUTOFMEMORY)
        return ReportOutOfMemory();
    const unsigned code = static_cast<unsigned>(status);
    // Any status of another facility gets the library's own "Unspecified error.".
    return ReportFailure(static_cast<HRESULT>(code | vantrel2::pdf417encode::kStatusBase),
                         PDF417GetErrorMessage(status));
}

HRESULT CQuarryWidgetObj::ReportOutputFailure(HRESULT code, const char* description) {
    return ReportFailure(code, description);
}

HRESULT CQuarryWidgetObj::ReportOutOfMemory() {
    return ReportFailure(E_OUTOFMEMORY, kOutOfMemoryText);
}

// ---------------------------------------------------------------- change announcement

HRESULT CQuarryWidgetObj::AnnounceChange() {
    // A sink told in the middle of a load would fetch the picture of a state half loaded, and keep
    // it when the load runs out of memory and puts the old state back.
    if (!m_streamLoading) {
        const HRESULT told = TellOfChange();
        if (FAILED(told))
            return told;
    }
    m_dirty = true;
    return S_OK;
}

HRESULT CQuarryWidgetObj::TellOfChange() {
    if (m_dataAdviseHolder) {
        const HRESULT hr = m_dataAdviseHolder->SendOnDataChange(static_cast<IDataObject*>(this), 0, 0);
        if (FAILED(hr))
            return hr;
    }
    RequestRepaint();
    return S_OK;
}

void CQuarryWidgetObj::RequestRepaint() {
    if (m_inPlaceActive) {
        // Only windowless activation exists here, so the site repaints the control's area.
        if (m_inPlaceSite)
            m_inPlaceSite->InvalidateRect(nullptr, TRUE);
    } else if (m_viewSink) {
        m_viewSink->OnViewChange(DVASPECT_CONTENT, -1);
    }
}

int CQuarryWidgetObj::EncodeAfterChange() {
    if (!m_streamLoading)
        return RebuildSymbol();
    m_currentResult.Reset();
    return 0;
}

template <class Value>
HRESULT CQuarryWidgetObj::ApplyChange(Value& field, const Value& value, Encode encode) {
    // The new value is made before anything changes; swapping it in and back allocates nothing.
    Value other = value;
    ComPtr<vantrel2::IPdf417Result> previousResult = m_currentResult;
    using std::swap;
    swap(field, other);
    // After a value that does not encode, the control holds no symbol until the next output
    // encodes the old values again; after memory that ran out, it holds the old symbol.
    const auto takeBack = [&](bool keepOldSymbol) {
        swap(field, other);
        if (keepOldSymbol)
            m_currentResult = std::move(previousResult);
    };
    if (encode != Encode::None) {
        const int status = EncodeAfterChange();
        if (status == E_OUTOFMEMORY || (status != 0 && encode == Encode::TakeBackOnFailure)) {
            takeBack(status == E_OUTOFMEMORY);
            return ReportEncoderError(status);
        }
    }
    const HRESULT announced = AnnounceChange();
    if (FAILED(announced)) {
        takeBack(true);
        return announced == E_OUTOFMEMORY ? ReportOutOfMemory() : announced;
    }
    return announced;
}

// ---------------------------------------------------------------- properties

HRESULT CQuarryWidgetObj::put_BackColor(OLE_COLOR clr) {
    if (clr == m_backColor)
        return S_OK;
    return Guard([&] { return ApplyChange(m_backColor, clr, Encode::None); });
}

HRESULT CQuarryWidgetObj::get_BackColor(OLE_COLOR* pclr) {
    return GiveValue(pclr, m_backColor);
}

HRESULT CQuarryWidgetObj::put_ForeColor(OLE_COLOR clr) {
    if (clr == m_foreColor)
        return S_OK;
    return Guard([&] { return ApplyChange(m_foreColor, clr, Encode::None); });
}

HRESULT CQuarryWidgetObj::get_ForeColor(OLE_COLOR* pclr) {
    return GiveValue(pclr, m_foreColor);
}

HRESULT CQuarryWidgetObj::put_Text(BSTR strText) {
    return Guard([&] {
        // A conversion that fails throws: only a null or empty BSTR gives the empty text.
        const std::string text = NarrowFromBstr(strText);
        if (text.empty() || text == m_text)
            return S_OK;
        return ApplyChange(m_text, text, Encode::TakeBackOnFailure);
    });
}

HRESULT CQuarryWidgetObj::get_Text(BSTR* pstrText) {
    return GiveText(pstrText, m_text);
}

HRESULT CQuarryWidgetObj::get_AspectRatio(double* pVal) {
    return GiveValue(pVal, m_aspectRatio);
}

HRESULT CQuarryWidgetObj::put_AspectRatio(double newVal) {
    // The negated test also turns NaN away.
    if (!(newVal >= 0.0 && newVal <= 100.0))
        return S_OK;
    // A wanted ratio that no size can meet fails the encode; the value stays and the next output
    // that needs a symbol reports the failure.
    return Guard([&] { return ApplyChange(m_aspectRatio, newVal, Encode::KeepOnEncoderFailure); });
}

HRESULT CQuarryWidgetObj::get_Cols(LONG* pVal) {
    return GiveValue(pVal, m_cols);
}

HRESULT CQuarryWidgetObj::put_Cols(LONG newVal) {
    if (newVal < 0 || newVal > 30)
        return S_OK;
    return Guard([&] { return ApplyChange(m_cols, newVal, Encode::TakeBackOnFailure); });
}

HRESULT CQuarryWidgetObj::get_CompactPDF(VARIANT_BOOL* pVal) {
    return GiveValue(pVal, m_compactPDF ? VARIANT_TRUE : VARIANT_FALSE);
}

HRESULT CQuarryWidgetObj::put_CompactPDF(VARIANT_BOOL newVal) {
    return Guard([&] { return ApplyChange(m_compactPDF, newVal != 0, Encode::KeepOnEncoderFailure); });
}

HRESULT CQuarryWidgetObj::get_ModuleWidth(BSTR* pVal) {
    return GiveText(pVal, m_moduleWidth);
}

HRESULT CQuarryWidgetObj::put_ModuleWidth(BSTR newVal) {
    return Guard([&] {
        const std::string text = NarrowFromBstr(newVal);
        if (text == m_moduleWidth)
            return S_OK;
        float width = 0.0f;
        UnitType unit = UNIT_UNKNOWN;
        if (!ParseMeasurement(text.c_str(), &width, &unit))
            return ReportFailure(kModuleWidthError, "Unspecified error.");
        // The text is kept as given; it is parsed again whenever a symbol is drawn or written.
        return ApplyChange(m_moduleWidth, text, Encode::None);
    });
}

HRESULT CQuarryWidgetObj::get_Rows(LONG* pVal) {
    return GiveValue(pVal, m_rows);
}

HRESULT CQuarryWidgetObj::put_Rows(LONG newVal) {
    if (newVal < 0 || newVal > 90)
        return S_OK;
    return Guard([&] { return ApplyChange(m_rows, newVal, Encode::TakeBackOnFailure); });
}

HRESULT CQuarryWidgetObj::get_SecurityLevel(LONG* pVal) {
    return GiveValue(pVal, m_securityLevel);
}

HRESULT CQuarryWidgetObj::put_SecurityLevel(LONG newVal) {
    if (newVal < 0 || newVal > 9)
        return S_OK;
    return Guard([&] { return ApplyChange(m_securityLevel, newVal, Encode::TakeBackOnFailure); });
}

HRESULT CQuarryWidgetObj::get_TargetDPI(LONG* pVal) {
    return GiveValue(pVal, m_targetDPI);
}

HRESULT CQuarryWidgetObj::put_TargetDPI(LONG newVal) {
    if (newVal < 50 || newVal > 2400)
        return S_OK;
    return Guard([&] { return ApplyChange(m_targetDPI, newVal, Encode::None); });
}

HRESULT CQuarryWidgetObj::get_YHeight(double* pVal) {
    return GiveValue(pVal, m_yHeight);
}

HRESULT CQuarryWidgetObj::put_YHeight(double newVal) {
    // 100 itself is refused; the negated test also turns NaN away.
    if (!(newVal >= 1.0 && newVal < 100.0))
        return S_OK;
    return Guard([&] { return ApplyChange(m_yHeight, newVal, Encode::TakeBackOnFailure); });
}

// ---------------------------------------------------------------- ISupportErrorInfo

HRESULT CQuarryWidgetObj::InterfaceSupportsErrorInfo(REFIID riid) {
    return riid == IID_IPDF417Control ? S_OK : S_FALSE;
}

} // namespace quarrywidget
