// CQuarryWidgetObj: the PDF417 barcode control (coclass PDF417Control). It holds the encoding
// properties, re-encodes the symbol whenever one of them changes, reports encoder failures through
// COM error information, persists its properties, and answers the interfaces a host expects of a
// windowless control. It draws the symbol into the host's device context and hands it out as a
// data object's metafile, a picture, a clipboard metafile and image files.
//
// Threading: apartment-threaded; every call arrives on the thread that created the object.
// Ownership: the control holds exactly one reference to its current encode result, if any.
#pragma once

#include "ConnectionPoint.h"
#include "IPDF417Control.h"
#include "QuarryWidgetModule.h"

#include <quarry/com/ComObjectImpl.h>
#include <quarry/com/OleControl.h>

#include <atomic>
#include <new>
#include <string>

namespace vantrel2 {
class IPdf417Result;
}

namespace quarrywidget {

// An extent the control takes from a host or a stream: a width and a height of 0 or more
// hundredths of a millimetre. A negative one has no meaning in a metafile picture's MM_HIMETRIC
// extent, and INT_MIN cannot even be negated.
inline bool IsValidExtent(const SIZEL& extent) {
    return extent.cx >= 0 && extent.cy >= 0;
}

class CQuarryWidgetObj final : public IPDF417Control,
                               public IViewObjectEx,
                               public IOleInPlaceObjectWindowless,
                               public IOleInPlaceActiveObject,
                               public IOleControl,
                               public IOleObject,
                               public IPersistStreamInit,
                               public ISupportErrorInfo,
                               public IConnectionPointContainer,
                               public ISpecifyPropertyPages,
                               public IQuickActivate,
                               public IPersistStorage,
                               public IDataObject,
                               public IProvideClassInfo2,
                               public IObjectWithSite,
                               public IServiceProvider,
                               public IObjectSafety {
public:
    // Creates a control (aggregated when pUnkOuter is given, which then requires riid IUnknown)
    // and queries it for riid.
    static HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv);

    // ---- IUnknown (delegates to the controlling unknown) ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // ---- IDispatch, through the type library ----
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid,
                                            DISPID* rgDispId) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags,
                                     DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                                     UINT* puArgErr) override;

    // ---- IPDF417Control ----
    HRESULT STDMETHODCALLTYPE put_BackColor(OLE_COLOR clr) override;
    HRESULT STDMETHODCALLTYPE get_BackColor(OLE_COLOR* pclr) override;
    HRESULT STDMETHODCALLTYPE put_ForeColor(OLE_COLOR clr) override;
    HRESULT STDMETHODCALLTYPE get_ForeColor(OLE_COLOR* pclr) override;
    HRESULT STDMETHODCALLTYPE put_Text(BSTR strText) override;
    HRESULT STDMETHODCALLTYPE get_Text(BSTR* pstrText) override;
    HRESULT STDMETHODCALLTYPE get_AspectRatio(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put_AspectRatio(double newVal) override;
    HRESULT STDMETHODCALLTYPE get_Cols(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Cols(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_CompactPDF(VARIANT_BOOL* pVal) override;
    HRESULT STDMETHODCALLTYPE put_CompactPDF(VARIANT_BOOL newVal) override;
    HRESULT STDMETHODCALLTYPE get_ModuleWidth(BSTR* pVal) override;
    HRESULT STDMETHODCALLTYPE put_ModuleWidth(BSTR newVal) override;
    HRESULT STDMETHODCALLTYPE get_Picture(IPictureDisp** pVal) override;
    HRESULT STDMETHODCALLTYPE get_Rows(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_Rows(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_SecurityLevel(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_SecurityLevel(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_TargetDPI(LONG* pVal) override;
    HRESULT STDMETHODCALLTYPE put_TargetDPI(LONG newVal) override;
    HRESULT STDMETHODCALLTYPE get_YHeight(double* pVal) override;
    HRESULT STDMETHODCALLTYPE put_YHeight(double newVal) override;
    HRESULT STDMETHODCALLTYPE GetActualAttributes(LONG* Rows, LONG* Cols, LONG* SecurityLevel,
                                                  double* AspectRatio) override;
    HRESULT STDMETHODCALLTYPE CopyToClipboard() override;
    HRESULT STDMETHODCALLTYPE ExportImageRaster(BSTR filename, LONG pixelsPerModule, LONG imageType) override;
    HRESULT STDMETHODCALLTYPE ExportImageVector(BSTR filename, LONG imageType) override;

    // ---- IViewObject, IViewObject2, IViewObjectEx ----
    HRESULT STDMETHODCALLTYPE Draw(DWORD dwDrawAspect, LONG lindex, void* pvAspect, DVTARGETDEVICE* ptd,
                                   HDC hdcTargetDev, HDC hdcDraw, LPCRECTL lprcBounds, LPCRECTL lprcWBounds,
                                   BOOL(STDMETHODCALLTYPE* pfnContinue)(ULONG_PTR dwContinue),
                                   ULONG_PTR dwContinue) override;
    HRESULT STDMETHODCALLTYPE GetColorSet(DWORD dwDrawAspect, LONG lindex, void* pvAspect,
                                          DVTARGETDEVICE* ptd, HDC hicTargetDev,
                                          LOGPALETTE** ppColorSet) override;
    HRESULT STDMETHODCALLTYPE Freeze(DWORD dwDrawAspect, LONG lindex, void* pvAspect,
                                     DWORD* pdwFreeze) override;
    HRESULT STDMETHODCALLTYPE Unfreeze(DWORD dwFreeze) override;
    HRESULT STDMETHODCALLTYPE SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) override;
    HRESULT STDMETHODCALLTYPE GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, LONG lindex, DVTARGETDEVICE* ptd,
                                        LPSIZEL lpsizel) override;
    HRESULT STDMETHODCALLTYPE GetRect(DWORD dwAspect, LPRECTL pRect) override;
    HRESULT STDMETHODCALLTYPE GetViewStatus(DWORD* pdwStatus) override;
    HRESULT STDMETHODCALLTYPE QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc,
                                            LONG lCloseHint, DWORD* pHitResult) override;
    HRESULT STDMETHODCALLTYPE QueryHitRect(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc,
                                           LONG lCloseHint, DWORD* pHitResult) override;
    HRESULT STDMETHODCALLTYPE GetNaturalExtent(DWORD dwAspect, LONG lindex, DVTARGETDEVICE* ptd,
                                               HDC hicTargetDev, DVEXTENTINFO* pExtentInfo,
                                               LPSIZEL pSizel) override;

    // ---- IOleWindow, IOleInPlaceObject, IOleInPlaceObjectWindowless ----
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL fEnterMode) override;
    HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override;
    HRESULT STDMETHODCALLTYPE UIDeactivate() override;
    HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT lprcPosRect, LPCRECT lprcClipRect) override;
    HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override;
    HRESULT STDMETHODCALLTYPE OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam,
                                              LRESULT* plResult) override;
    HRESULT STDMETHODCALLTYPE GetDropTarget(IDropTarget** ppDropTarget) override;

    // ---- IOleInPlaceActiveObject ----
    HRESULT STDMETHODCALLTYPE TranslateAccelerator(LPMSG lpmsg) override;
    HRESULT STDMETHODCALLTYPE OnFrameWindowActivate(BOOL fActivate) override;
    HRESULT STDMETHODCALLTYPE OnDocWindowActivate(BOOL fActivate) override;
    HRESULT STDMETHODCALLTYPE ResizeBorder(LPCRECT prcBorder, IOleInPlaceUIWindow* pUIWindow,
                                           BOOL fFrameWindow) override;
    HRESULT STDMETHODCALLTYPE EnableModeless(BOOL fEnable) override;

    // ---- IOleControl ----
    HRESULT STDMETHODCALLTYPE GetControlInfo(CONTROLINFO* pCI) override;
    HRESULT STDMETHODCALLTYPE OnMnemonic(MSG* pMsg) override;
    HRESULT STDMETHODCALLTYPE OnAmbientPropertyChange(DISPID dispID) override;
    HRESULT STDMETHODCALLTYPE FreezeEvents(BOOL bFreeze) override;

    // ---- IOleObject ----
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* pClientSite) override;
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** ppClientSite) override;
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR szContainerApp, LPCOLESTR szContainerObj) override;
    HRESULT STDMETHODCALLTYPE Close(DWORD dwSaveOption) override;
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD dwWhichMoniker, IMoniker* pmk) override;
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD dwAssign, DWORD dwWhichMoniker, IMoniker** ppmk) override;
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject* pDataObject, BOOL fCreation,
                                           DWORD dwReserved) override;
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD dwReserved, IDataObject** ppDataObject) override;
    HRESULT STDMETHODCALLTYPE DoVerb(LONG iVerb, LPMSG lpmsg, IOleClientSite* pActiveSite, LONG lindex,
                                     HWND hwndParent, LPCRECT lprcPosRect) override;
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) override;
    HRESULT STDMETHODCALLTYPE Update() override;
    HRESULT STDMETHODCALLTYPE IsUpToDate() override;
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* pClsid) override;
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD dwFormOfType, LPOLESTR* pszUserType) override;
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD dwDrawAspect, SIZEL* psizel) override;
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** ppenumAdvise) override;
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) override;
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE* pLogpal) override;

    // ---- IPersist, IPersistStreamInit, IPersistStorage ----
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* pClassID) override;
    HRESULT STDMETHODCALLTYPE IsDirty() override;
    HRESULT STDMETHODCALLTYPE Load(IStream* pStm) override;
    HRESULT STDMETHODCALLTYPE Save(IStream* pStm, BOOL fClearDirty) override;
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* pcbSize) override;
    HRESULT STDMETHODCALLTYPE InitNew() override;
    HRESULT STDMETHODCALLTYPE InitNew(IStorage* pStg) override;
    HRESULT STDMETHODCALLTYPE Load(IStorage* pStg) override;
    HRESULT STDMETHODCALLTYPE Save(IStorage* pStgSave, BOOL fSameAsLoad) override;
    HRESULT STDMETHODCALLTYPE SaveCompleted(IStorage* pStgNew) override;
    HRESULT STDMETHODCALLTYPE HandsOffStorage() override;

    // ---- ISupportErrorInfo ----
    HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override;

    // ---- IConnectionPointContainer ----
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** ppEnum) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override;

    // ---- ISpecifyPropertyPages ----
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pPages) override;

    // ---- IQuickActivate ----
    HRESULT STDMETHODCALLTYPE QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl) override;
    HRESULT STDMETHODCALLTYPE SetContentExtent(LPSIZEL pSizel) override;
    HRESULT STDMETHODCALLTYPE GetContentExtent(LPSIZEL pSizel) override;

    // ---- IDataObject ----
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn,
                                                    FORMATETC* pformatetcOut) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium, BOOL fRelease) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection, IEnumFORMATETC** ppenumFormatEtc) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                      DWORD* pdwConnection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) override;

    // ---- IProvideClassInfo, IProvideClassInfo2 ----
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** ppTI) override;
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD dwGuidKind, GUID* pGUID) override;

    // ---- IObjectWithSite ----
    HRESULT STDMETHODCALLTYPE SetSite(IUnknown* pUnkSite) override;
    HRESULT STDMETHODCALLTYPE GetSite(REFIID riid, void** ppvSite) override;

    // ---- IServiceProvider ----
    HRESULT STDMETHODCALLTYPE QueryService(REFGUID guidService, REFIID riid, void** ppvObject) override;

    // ---- IObjectSafety ----
    HRESULT STDMETHODCALLTYPE GetInterfaceSafetyOptions(REFIID riid, DWORD* pdwSupportedOptions,
                                                        DWORD* pdwEnabledOptions) override;
    HRESULT STDMETHODCALLTYPE SetInterfaceSafetyOptions(REFIID riid, DWORD dwOptionSetMask,
                                                        DWORD dwEnabledOptions) override;

    // ---- the encode step ----
    // Encodes the present properties into a new current result (the old one is released first).
    // Returns 0, the encoder status 0x80500000 | n, or E_OUTOFMEMORY when memory ran out while
    // encoding; on failure the control holds no result.
    int RebuildSymbol();

    // Sets the thread's error information for a failed encode and returns the HRESULT the failing
    // call hands back (status | 0x80500000, or E_OUTOFMEMORY for memory that ran out);
    // E_OUTOFMEMORY when the description cannot be made. Throws nothing.
    HRESULT ReportEncoderError(int status);

    // Sets the thread's error information that memory ran out and returns E_OUTOFMEMORY. Throws
    // nothing.
    static HRESULT ReportOutOfMemory();

    // The current result (no reference added), null when the last encode failed.
    vantrel2::IPdf417Result* CurrentResult() const { return m_currentResult.Get(); }

    // Draws the current symbol centred on bounds, clipped to them (the DC prepared by Draw: device
    // units for screen and memory DCs, as they come for metafile DCs). S_OK or the encode failure.
    HRESULT OnDraw(HDC hdc, const RECTL& bounds);
    // The data object's picture: a METAFILEPICT block holding a Windows metafile of the extent.
    HRESULT IDataObject_GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium);

private:
    // The non-delegating unknown: the object's own identity and reference count.
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(CQuarryWidgetObj* owner) : m_owner(owner) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
        ULONG STDMETHODCALLTYPE AddRef() override;
        ULONG STDMETHODCALLTYPE Release() override;

    private:
        CQuarryWidgetObj* m_owner;
    };

    explicit CQuarryWidgetObj(IUnknown* outer);
    ~CQuarryWidgetObj();
    CQuarryWidgetObj(const CQuarryWidgetObj&) = delete;
    CQuarryWidgetObj& operator=(const CQuarryWidgetObj&) = delete;

    HRESULT InternalQueryInterface(REFIID riid, void** ppv);
    HRESULT GetControlTypeInfo(ITypeInfo** typeInfo);

    // The encode-failure step every output begins with: S_OK when a current result exists or can
    // be made again, else the reported encoder failure.
    HRESULT EnsureSymbol();
    // The integer module width and height (hundredths of a millimetre) of every output, the height
    // from `ratio`; each held where its product with TargetDPI would overflow.
    struct ModuleSize {
        int width;
        int height;
    };
    ModuleSize IntegerModuleSize(double ratio) const;
    // The symbol as an enhanced metafile for the picture and the clipboard (the caller's), or null
    // with `status` the reason: PDF417_ERR_METAFILE for a picture beyond 32-bit coordinates,
    // E_OUTOFMEMORY when memory ran out while it was drawn.
    HENHMETAFILE MakeSymbolMetafile(int& status) const;
    // Sets the thread's error information with `description` and returns `code`, for an output
    // that failed after the symbol existed (a file not written, a busy clipboard); E_OUTOFMEMORY
    // when the description cannot be made. Throws nothing.
    HRESULT ReportOutputFailure(HRESULT code, const char* description);
    // The failure of an image file written with `status` (a status of the encoder's image-file
    // writer) and `systemError` (errno after it): S_OK for 0, E_OUTOFMEMORY when memory ran out,
    // otherwise the reported failure.
    HRESULT ReportImageFileStatus(int status, int systemError);

    // Runs a COM method's body: what it returns, E_OUTOFMEMORY with error information when memory
    // runs out inside it, E_FAIL for any other exception, so that none leaves the method.
    template <class Body> static HRESULT Guard(Body body) noexcept {
        try {
            return body();
        } catch (const std::bad_alloc&) {
            return ReportOutOfMemory();
        } catch (...) {
            return E_FAIL;
        }
    }

    // What a property's setter does with the encode that a new value needs.
    enum class Encode {
        None,                 // the symbol does not depend on the value
        TakeBackOnFailure,    // a value that does not encode is refused
        KeepOnEncoderFailure, // a value that does not encode stays; the next output reports it
    };
    // Stores a new value of a property, encodes as `encode` says and announces the change. When
    // memory runs out on the way, or the announcement fails, the old value and symbol come back
    // and nothing has changed. A refused value is taken back too, but its failed encode has left
    // no symbol: the control holds none until the next output encodes the old values again.
    template <class Value> HRESULT ApplyChange(Value& field, const Value& value, Encode encode);
    // The encode an encoding property's setter runs: RebuildSymbol, or, while a stream loads, only
    // dropping the symbol that no longer matches (the load encodes once, after its last entry).
    int EncodeAfterChange();

    // The change announcement: the sinks told (TellOfChange), and the dirty flag. While a stream
    // loads, only the flag: the load tells the sinks itself, once, when it has taken every entry.
    HRESULT AnnounceChange();
    // Tells the data-advise holder's sinks and asks for a repaint; the holder's failure, with no
    // one told, when it cannot tell its sinks.
    HRESULT TellOfChange();
    void RequestRepaint();

    // In-place activation (windowless only) and its end.
    HRESULT InPlaceActivate(LONG verb);
    void ReleaseSites();

    // The property stream.
    HRESULT SaveProperties(IStream* stream);
    HRESULT LoadProperties(IStream* stream);
    HRESULT LoadPropertyEntries(IStream* stream);
    // Everything a load changes, kept so that a load that runs out of memory puts it all back.
    struct LoadableState {
        OLE_COLOR foreColor;
        OLE_COLOR backColor;
        double aspectRatio;
        LONG cols;
        LONG rows;
        bool compactPDF;
        LONG securityLevel;
        LONG targetDPI;
        double yHeight;
        std::string moduleWidth;
        std::string text;
        ComPtr<vantrel2::IPdf417Result> result;
        SIZEL extent;
        bool dirty;
    };
    // A copy of the state (throws std::bad_alloc), and the state put back from one (allocates
    // nothing).
    LoadableState CopyLoadableState() const;
    void RestoreLoadableState(LoadableState& state) noexcept;
    HRESULT GetPropertyValue(DISPID dispid, VARIANT* value);
    HRESULT PutPropertyValue(DISPID dispid, VARIANT* value);

    // Identity and lifetime; the module lock comes first, so that it is released last.
    ModuleLock m_moduleLock;
    InnerUnknown m_innerUnknown;
    IUnknown* m_controllingUnknown;
    std::atomic<ULONG> m_refCount{0};

    // Properties, in declaration order.
    OLE_COLOR m_foreColor = 0;
    OLE_COLOR m_backColor = 0x00FFFFFF;
    double m_aspectRatio = 0.0;
    LONG m_cols = 0;
    LONG m_rows = 0;
    bool m_compactPDF = false;
    LONG m_securityLevel = 9;
    LONG m_targetDPI = 600;
    double m_yHeight = 3.1;
    std::string m_moduleWidth = "20 mils";
    std::string m_text = "Zentrik PDF417 Control";
    ComPtr<vantrel2::IPdf417Result> m_currentResult;
    // Set while a persisted stream loads: the setters check and store, the load encodes and tells
    // the sinks at its end.
    bool m_streamLoading = false;

    // Control state a host sees.
    // Never negative: SetExtent (and quick activation through it) and Load refuse such an extent,
    // so that -cy and the painters' sums stay ints.
    SIZEL m_extent = {5080, 5080};
    bool m_dirty = false;
    DWORD m_safetyOptions = 0;
    LONG m_freezeCount = 0;

    // Sites, sinks and holders.
    ComPtr<IOleClientSite> m_clientSite;
    ComPtr<IOleInPlaceSiteWindowless> m_inPlaceSite;
    bool m_inPlaceActive = false;
    bool m_uiActive = false;
    RECT m_posRect = {0, 0, 0, 0};
    ComPtr<IUnknown> m_objectSite;
    ComPtr<IAdviseSink> m_viewSink;
    DWORD m_viewAspects = 0;
    DWORD m_viewAdvf = 0;
    ComPtr<IDataAdviseHolder> m_dataAdviseHolder;
    ComPtr<IOleAdviseHolder> m_oleAdviseHolder;
    ComPtr<ITypeInfo> m_typeInfo;

    // Connection points, in the order a host enumerates them.
    ConnectionPoint m_propertyNotifyPoint;
    ConnectionPoint m_eventPoint;
};

} // namespace quarrywidget
