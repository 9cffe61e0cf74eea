// Persistence of the control (IPersistStreamInit, IPersistStorage) through its property map, and
// the class information, property pages, object safety and connection points it declares.
#include "QuarryWidgetObj.h"

#include "Pdf417Result.h"
#include "PropertyStream.h"
#include "TypeLibrary.h"

#include <quarry/com/ComObjectImpl.h>

namespace quarrywidget {

namespace {

// Version word at the head of the stream; a newer stream is refused.
constexpr DWORD kStreamVersion = 0x00000800;

constexpr DWORD kSupportedSafetyOptions =
    INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

// The property map after the extent (_cx, _cy): each property goes through IDispatch.
struct PersistedProperty {
    const char* name;
    DISPID dispid;
    VARTYPE type;
};

const PersistedProperty kPropertyMap[] = {
    {"BackColor", DISPID_BACKCOLOR, VT_UI4},
    {"ForeColor", DISPID_FORECOLOR, VT_UI4},
    {"Text", DISPID_TEXT, VT_BSTR},
    {"AspectRatio", kDispIdAspectRatio, VT_R8},
    {"Cols", kDispIdCols, VT_I4},
    {"CompactPDF", kDispIdCompactPDF, VT_BOOL},
    {"ModuleWidth", kDispIdModuleWidth, VT_BSTR},
    {"Rows", kDispIdRows, VT_I4},
    {"SecurityLevel", kDispIdSecurityLevel, VT_I4},
    {"TargetDPI", kDispIdTargetDPI, VT_I4},
    {"YHeight", kDispIdYHeight, VT_R8},
};

constexpr char16_t kContentsStream[] = u"Contents";

// What a storage call that gave no stream returns: memory that ran out as every method of the
// control reports it, any other status as it came.
HRESULT StorageFailure(HRESULT hr) {
    if (hr == STG_E_INSUFFICIENTMEMORY || hr == E_OUTOFMEMORY)
        return CQuarryWidgetObj::ReportOutOfMemory();
    return FAILED(hr) ? hr : E_FAIL;
}

} // namespace

// ---------------------------------------------------------------- property access by DISPID

HRESULT CQuarryWidgetObj::GetPropertyValue(DISPID dispid, VARIANT* value) {
    DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
    VariantInit(value);
    return Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &noArguments, value, nullptr,
                  nullptr);
}

HRESULT CQuarryWidgetObj::PutPropertyValue(DISPID dispid, VARIANT* value) {
    DISPID namedPut = DISPID_PROPERTYPUT;
    DISPPARAMS arguments = {value, &namedPut, 1, 1};
    return Invoke(dispid, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYPUT, &arguments, nullptr, nullptr,
                  nullptr);
}

HRESULT CQuarryWidgetObj::SaveProperties(IStream* stream) {
    HRESULT hr = WriteStreamDword(stream, kStreamVersion);
    if (SUCCEEDED(hr))
        hr = WriteStreamDword(stream, static_cast<DWORD>(m_extent.cx));
    if (SUCCEEDED(hr))
        hr = WriteStreamDword(stream, static_cast<DWORD>(m_extent.cy));
    if (FAILED(hr))
        return hr;
    for (const PersistedProperty& property : kPropertyMap) {
        VARIANT value;
        hr = GetPropertyValue(property.dispid, &value);
        if (FAILED(hr) || value.vt != property.type) {
            VariantClear(&value);
            return hr == E_OUTOFMEMORY ? ReportOutOfMemory() : E_FAIL;
        }
        hr = WriteStreamVariant(stream, value);
        VariantClear(&value);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT CQuarryWidgetObj::LoadProperties(IStream* stream) {
    DWORD version = 0;
    if (FAILED(ReadStreamDword(stream, &version)) || version > kStreamVersion)
        return E_FAIL;
    DWORD cx = 0;
    DWORD cy = 0;
    if (FAILED(ReadStreamDword(stream, &cx)) || FAILED(ReadStreamDword(stream, &cy)))
        return E_FAIL;
    // A negative extent is refused before anything is applied, as SetExtent refuses it; a valid
    // one is applied at once, like every entry after it.
    const SIZEL extent{static_cast<LONG>(cx), static_cast<LONG>(cy)};
    if (!IsValidExtent(extent))
        return E_FAIL;
    // What the load changes is kept first: memory that runs out on the way puts all of it back.
    LoadableState kept = CopyLoadableState();
    m_extent = extent;

    // Each value still goes through its setter's checks, but the symbol is encoded once, from all
    // of them: one setter at a time would try Rows with the SecurityLevel that comes after it and
    // refuse states that the setters accepted when they were saved.
    m_streamLoading = true;
    HRESULT hr = S_OK;
    try {
        hr = LoadPropertyEntries(stream);
    } catch (const std::bad_alloc&) {
        hr = E_OUTOFMEMORY;
    } catch (...) {
        hr = E_FAIL;
    }
    m_streamLoading = false;
    // The symbol always matches the properties that were applied. When they do not encode, they
    // stay, the control holds no symbol, and the next output reports the failure, as after an
    // AspectRatio that no size can meet. Such a state is one the setters reach and Save writes, so
    // its stream loads: only a malformed stream or a value a setter refuses fails the load, and
    // keeps what was applied before it.
    if (hr != E_OUTOFMEMORY && RebuildSymbol() == E_OUTOFMEMORY)
        hr = E_OUTOFMEMORY;
    // The sinks hear of the state the load leaves once, now; a load undone tells no one. One whose
    // sinks cannot be told is undone as well, so that the picture a sink fetched when it was last
    // told stays the control's.
    const HRESULT told = hr == E_OUTOFMEMORY ? hr : TellOfChange();
    if (FAILED(told)) {
        RestoreLoadableState(kept);
        return told == E_OUTOFMEMORY ? ReportOutOfMemory() : E_FAIL;
    }
    if (FAILED(hr))
        return E_FAIL;
    m_dirty = false;
    return S_OK;
}

CQuarryWidgetObj::LoadableState CQuarryWidgetObj::CopyLoadableState() const {
    return LoadableState{m_foreColor,  m_backColor,     m_aspectRatio, m_cols,    m_rows,
                         m_compactPDF, m_securityLevel, m_targetDPI,   m_yHeight, m_moduleWidth,
                         m_text,       m_currentResult, m_extent,      m_dirty};
}

void CQuarryWidgetObj::RestoreLoadableState(LoadableState& state) noexcept {
    m_foreColor = state.foreColor;
    m_backColor = state.backColor;
    m_aspectRatio = state.aspectRatio;
    m_cols = state.cols;
    m_rows = state.rows;
    m_compactPDF = state.compactPDF;
    m_securityLevel = state.securityLevel;
    m_targetDPI = state.targetDPI;
    m_yHeight = state.yHeight;
    m_moduleWidth.swap(state.moduleWidth);
    m_text.swap(state.text);
    m_currentResult = std::move(state.result);
    m_extent = state.extent;
    m_dirty = state.dirty;
}

HRESULT CQuarryWidgetObj::LoadPropertyEntries(IStream* stream) {
    for (const PersistedProperty& property : kPropertyMap) {
        VARIANT value;
        HRESULT hr = ReadStreamVariant(stream, property.type, &value);
        if (SUCCEEDED(hr))
            hr = PutPropertyValue(property.dispid, &value);
        VariantClear(&value);
        if (FAILED(hr))
            return hr == E_OUTOFMEMORY ? hr : E_FAIL;
    }
    return S_OK;
}

// ---------------------------------------------------------------- IPersist, IPersistStreamInit

HRESULT CQuarryWidgetObj::GetClassID(CLSID* pClassID) {
    return GiveValue(pClassID, CLSID_PDF417Control);
}

HRESULT CQuarryWidgetObj::IsDirty() {
    return m_dirty ? S_OK : S_FALSE;
}

HRESULT CQuarryWidgetObj::Load(IStream* pStm) {
    if (!pStm)
        return E_POINTER;
    return Guard([&] { return LoadProperties(pStm); });
}

HRESULT CQuarryWidgetObj::Save(IStream* pStm, BOOL fClearDirty) {
    if (!pStm)
        return E_POINTER;
    const HRESULT hr = Guard([&] { return SaveProperties(pStm); });
    if (SUCCEEDED(hr) && fClearDirty)
        m_dirty = false;
    return hr;
}

HRESULT CQuarryWidgetObj::GetSizeMax(ULARGE_INTEGER* pcbSize) {
    if (!pcbSize)
        return E_POINTER;
    pcbSize->QuadPart = 0;
    // The exact size: the stream that Save would write now.
    ComPtr<IStream> stream;
    HRESULT hr = CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive());
    if (FAILED(hr) || !stream)
        return FAILED(hr) ? hr : E_FAIL;
    hr = Guard([&] { return SaveProperties(stream.Get()); });
    if (SUCCEEDED(hr)) {
        LARGE_INTEGER none{};
        none.QuadPart = 0;
        hr = stream->Seek(none, STREAM_SEEK_CUR, pcbSize);
    }
    return hr;
}

HRESULT CQuarryWidgetObj::InitNew() {
    m_dirty = true;
    return S_OK;
}

// ---------------------------------------------------------------- IPersistStorage

HRESULT CQuarryWidgetObj::InitNew(IStorage*) {
    return InitNew();
}

HRESULT CQuarryWidgetObj::Load(IStorage* pStg) {
    if (!pStg)
        return E_POINTER;
    ComPtr<IStream> stream;
    const HRESULT hr =
        pStg->OpenStream(kContentsStream, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, stream.Receive());
    if (FAILED(hr) || !stream)
        return StorageFailure(hr);
    return Load(stream.Get());
}

HRESULT CQuarryWidgetObj::Save(IStorage* pStgSave, BOOL fSameAsLoad) {
    if (!pStgSave)
        return E_POINTER;
    ComPtr<IStream> stream;
    const HRESULT hr = pStgSave->CreateStream(
        kContentsStream, STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0, stream.Receive());
    if (FAILED(hr) || !stream)
        return StorageFailure(hr);
    return Save(stream.Get(), fSameAsLoad);
}

HRESULT CQuarryWidgetObj::SaveCompleted(IStorage*) {
    return S_OK;
}

HRESULT CQuarryWidgetObj::HandsOffStorage() {
    return S_OK;
}

// ---------------------------------------------------------------- class information, pages

HRESULT CQuarryWidgetObj::GetClassInfo(ITypeInfo** ppTI) {
    if (!ppTI)
        return E_POINTER;
    return GetQuarryWidgetTypeInfo(CLSID_PDF417Control, ppTI);
}

HRESULT CQuarryWidgetObj::GetGUID(DWORD dwGuidKind, GUID* pGUID) {
    if (!pGUID)
        return E_POINTER;
    *pGUID = GUID_NULL;
    // No default source interface is declared for the class information.
    return dwGuidKind == GUIDKIND_DEFAULT_SOURCE_DISP_IID ? E_FAIL : E_INVALIDARG;
}

HRESULT CQuarryWidgetObj::GetPages(CAUUID* pPages) {
    if (!pPages)
        return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    return S_OK;
}

// ---------------------------------------------------------------- IObjectSafety

HRESULT CQuarryWidgetObj::GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                                    DWORD* pdwEnabledOptions) {
    if (!pdwSupportedOptions || !pdwEnabledOptions)
        return E_POINTER;
    ComPtr<IUnknown> probe;
    const HRESULT hr = QueryInterface(riid, probe.ReceiveVoid());
    if (FAILED(hr)) {
        *pdwSupportedOptions = 0;
        *pdwEnabledOptions = 0;
        return hr;
    }
    *pdwSupportedOptions = kSupportedSafetyOptions;
    *pdwEnabledOptions = m_safetyOptions;
    return S_OK;
}

HRESULT CQuarryWidgetObj::SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                    DWORD dwEnabledOptions) {
    ComPtr<IUnknown> probe;
    if (FAILED(QueryInterface(riid, probe.ReceiveVoid())))
        return E_NOINTERFACE;
    if (dwOptionSetMask & ~kSupportedSafetyOptions)
        return E_FAIL;
    m_safetyOptions = (dwOptionSetMask & dwEnabledOptions) | (m_safetyOptions & ~dwOptionSetMask);
    return S_OK;
}

// ---------------------------------------------------------------- IConnectionPointContainer

HRESULT CQuarryWidgetObj::EnumConnectionPoints(IEnumConnectionPoints** ppEnum) {
    IConnectionPoint* points[] = {&m_propertyNotifyPoint, &m_eventPoint};
    return CreateConnectionPointEnumerator(points, 2, ppEnum);
}

HRESULT CQuarryWidgetObj::FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) {
    if (!ppCP)
        return E_POINTER;
    *ppCP = nullptr;
    ConnectionPoint* point = nullptr;
    if (riid == m_propertyNotifyPoint.Iid())
        point = &m_propertyNotifyPoint;
    else if (riid == m_eventPoint.Iid())
        point = &m_eventPoint;
    if (!point)
        return CONNECT_E_NOCONNECTION;
    point->AddRef();
    *ppCP = point;
    return S_OK;
}

} // namespace quarrywidget
