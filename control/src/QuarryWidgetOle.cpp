// The control as an OLE object: client site, in-place activation (windowless), views, the data
// object's advise connections, quick activation, site and services.
#include "QuarryWidgetObj.h"

#include <quarry/com/ComObjectImpl.h>
#include <quarry/gdi/GdiRegions.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace quarrywidget {

namespace {

// The name GetUserType hands out; sizeof counts the terminating zero, so the byte copy there
// carries the terminator along with the text.
constexpr char16_t kUserTypeName[] = u"Zentrik PDF417Control";

} // namespace

// Drops every site, sink and holder reference and clears both activation flags without calling any
// site method, unlike InPlaceDeactivate and UIDeactivate, which tell the in-place site before
// letting it go.
void CQuarryWidgetObj::ReleaseSites() {
    m_inPlaceSite.Reset();
    m_clientSite.Reset();
    m_objectSite.Reset();
    m_viewSink.Reset();
    m_dataAdviseHolder.Reset();
    m_oleAdviseHolder.Reset();
    m_inPlaceActive = false;
    m_uiActive = false;
}

// ---------------------------------------------------------------- IViewObject, IViewObject2, IViewObjectEx

HRESULT CQuarryWidgetObj::Draw(DWORD dwDrawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC hdcDraw,
                               LPCRECTL lprcBounds, LPCRECTL, BOOL(STDMETHODCALLTYPE*)(ULONG_PTR),
                               ULONG_PTR) {
    // Only the content aspect is drawn; icon, thumbnail and print aspects are refused before any
    // argument is looked at.
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!hdcDraw || !lprcBounds)
        return E_INVALIDARG;
    // A metafile DC records in its own logical units, so the bounds go to OnDraw unconverted and
    // no DC state is touched.
    const DWORD type = GetObjectType(hdcDraw);
    if (type == OBJ_METADC || type == OBJ_ENHMETADC)
        return OnDraw(hdcDraw, *lprcBounds);
    // A screen, printer or memory DC is drawn in device units from zero origins; the bounds are
    // turned into device units first and the DC's own state is given back afterwards.
    POINT corners[2] = {{lprcBounds->left, lprcBounds->top}, {lprcBounds->right, lprcBounds->bottom}};
    // LPtoDP applies the DC's current mapping mode and viewport to both corners; when the DC
    // cannot convert them the call fails as a bad argument.
    if (!LPtoDP(hdcDraw, corners, 2))
        return E_INVALIDARG;
    // min and max put the corners back in order, because a mapping with an upward y axis flips
    // them: under MM_HIMETRIC at 96 dpi, with zero origins, the corners (0,0) and (2540,2540)
    // become (0,0) and (96,-96), and the rectangle becomes (0,-96)-(96,0).
    const RECTL deviceBounds{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                             std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
    // SaveDC yields 0 when it fails, and RestoreDC below runs only for a real saved state.
    const int saved = SaveDC(hdcDraw);
    // MM_TEXT makes one logical unit one pixel with y growing downward, the same units the
    // converted bounds are in.
    SetMapMode(hdcDraw, MM_TEXT);
    // The viewport origin goes to zero because LPtoDP has already folded the old viewport offset
    // into deviceBounds.
    SetViewportOrgEx(hdcDraw, 0, 0, nullptr);
    // OnDraw's result, encode failure included, is kept until the DC's own state has been given
    // back.
    const HRESULT drawn = OnDraw(hdcDraw, deviceBounds);
    if (saved)
        RestoreDC(hdcDraw, saved);
    return drawn;
}

// No palette is offered; the out pointer is cleared first so a host never reads an uninitialised
// pointer.
HRESULT CQuarryWidgetObj::GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** ppColorSet) {
    if (ppColorSet)
        *ppColorSet = nullptr;
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::Freeze(DWORD, LONG, void*, DWORD*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::Unfreeze(DWORD) {
    return E_NOTIMPL;
}

// One view sink at a time: a later call replaces it and a null sink clears it; aspects and advf
// are only stored, to be handed back by GetAdvise.
HRESULT CQuarryWidgetObj::SetAdvise(DWORD aspects, DWORD advf, IAdviseSink* pAdvSink) {
    m_viewSink = ComPtr<IAdviseSink>::Share(pAdvSink);
    m_viewAspects = aspects;
    m_viewAdvf = advf;
    return S_OK;
}

// Each out pointer is optional; the sink comes out through NewReference, so the caller gets a
// reference of its own.
HRESULT CQuarryWidgetObj::GetAdvise(DWORD* pAspects, DWORD* pAdvf, IAdviseSink** ppAdvSink) {
    if (pAspects)
        *pAspects = m_viewAspects;
    if (pAdvf)
        *pAdvf = m_viewAdvf;
    if (ppAdvSink) {
        *ppAdvSink = m_viewSink.NewReference();
    }
    return S_OK;
}

// The IViewObject2 extent ignores lindex and the target device and reports the same m_extent as
// IOleObject::GetExtent.
HRESULT CQuarryWidgetObj::GetExtent(DWORD dwDrawAspect, LONG, DVTARGETDEVICE*, LPSIZEL lpsizel) {
    return GetExtent(dwDrawAspect, lpsizel);
}

HRESULT CQuarryWidgetObj::GetRect(DWORD, LPRECTL) {
    return E_NOTIMPL;
}

// Declares that the control covers its whole rectangle with a solid background, so the host need
// not paint beneath it.
HRESULT CQuarryWidgetObj::GetViewStatus(DWORD* pdwStatus) {
    return GiveValue(pdwStatus, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);
}

// The rectangle is half-open: with bounds (0,0)-(100,50), the point (99,49) hits and (100,10) is
// outside.
HRESULT CQuarryWidgetObj::QueryHitPoint(DWORD dwAspect, LPCRECT pRectBounds, POINT ptlLoc, LONG,
                                        DWORD* pHitResult) {
    if (!pRectBounds || !pHitResult)
        return E_POINTER;
    if (dwAspect != DVASPECT_CONTENT) {
        *pHitResult = HITRESULT_OUTSIDE;
        return E_FAIL;
    }
    const bool inside = ptlLoc.x >= pRectBounds->left && ptlLoc.x < pRectBounds->right &&
                        ptlLoc.y >= pRectBounds->top && ptlLoc.y < pRectBounds->bottom;
    *pHitResult = inside ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

// Strict comparisons mean rectangles that only share an edge miss: bounds (0,0)-(100,50) and
// location (100,0)-(120,10) give 100 < 100, false, so HITRESULT_OUTSIDE.
HRESULT CQuarryWidgetObj::QueryHitRect(DWORD dwAspect, LPCRECT pRectBounds, LPCRECT pRectLoc, LONG,
                                       DWORD* pHitResult) {
    if (!pRectBounds || !pRectLoc || !pHitResult)
        return E_POINTER;
    if (dwAspect != DVASPECT_CONTENT) {
        *pHitResult = HITRESULT_OUTSIDE;
        return E_FAIL;
    }
    const bool overlaps = pRectLoc->left < pRectBounds->right && pRectBounds->left < pRectLoc->right &&
                          pRectLoc->top < pRectBounds->bottom && pRectBounds->top < pRectLoc->bottom;
    *pHitResult = overlaps ? HITRESULT_HIT : HITRESULT_OUTSIDE;
    return S_OK;
}

HRESULT CQuarryWidgetObj::GetNaturalExtent(DWORD, LONG, DVTARGETDEVICE*, HDC, DVEXTENTINFO*, LPSIZEL) {
    return E_NOTIMPL;
}

// ---------------------------------------------------------------- IOleWindow, in-place object

HRESULT CQuarryWidgetObj::GetWindow(HWND* phwnd) {
    if (!phwnd)
        return E_POINTER;
    // The control is always windowless.
    *phwnd = nullptr;
    return E_FAIL;
}

HRESULT CQuarryWidgetObj::ContextSensitiveHelp(BOOL) {
    return E_NOTIMPL;
}

// Needs a client site that offers IOleInPlaceSiteWindowless; the site is kept only after every
// check and OnInPlaceActivateEx have succeeded, so a failure leaves the control inactive with no
// in-place site held.
HRESULT CQuarryWidgetObj::InPlaceActivate(LONG verb) {
    if (!m_clientSite)
        return E_UNEXPECTED;
    if (!m_inPlaceActive) {
        ComPtr<IOleInPlaceSiteWindowless> site;
        if (FAILED(m_clientSite->QueryInterface(IID_IOleInPlaceSiteWindowless, site.ReceiveVoid())) || !site)
            return E_FAIL; // no window system here: only windowless activation is offered
        // Both answers must be exactly S_OK; S_FALSE from either counts as a refusal.
        if (site->CanInPlaceActivate() != S_OK || site->CanWindowlessActivate() != S_OK)
            return E_FAIL;
        BOOL noRedraw = FALSE;
        HRESULT hr = site->OnInPlaceActivateEx(&noRedraw, ACTIVATE_WINDOWLESS);
        if (FAILED(hr))
            return hr;
        ComPtr<IOleInPlaceFrame> frame;
        ComPtr<IOleInPlaceUIWindow> document;
        RECT position = m_posRect;
        RECT clip = m_posRect;
        OLEINPLACEFRAMEINFO frameInfo{};
        frameInfo.cb = sizeof(frameInfo);
        // GetWindowContext starts from the stored position; only on success does its position
        // replace m_posRect, otherwise the rectangle from DoVerb or SetObjectRects stays. The
        // frame and document are released when this block ends.
        if (SUCCEEDED(
                site->GetWindowContext(frame.Receive(), document.Receive(), &position, &clip, &frameInfo)))
            m_posRect = position;
        m_inPlaceSite = std::move(site);
        m_inPlaceActive = true;
    }
    // UI activation happens only for OLEIVERB_UIACTIVATE and only once; the primary, show and
    // in-place verbs stop at in-place activation.
    if (verb == OLEIVERB_UIACTIVATE && !m_uiActive) {
        m_uiActive = true;
        m_inPlaceSite->OnUIActivate();
    }
    return S_OK;
}

HRESULT CQuarryWidgetObj::InPlaceDeactivate() {
    if (!m_inPlaceActive)
        return S_OK;
    // UI deactivation runs first, while m_inPlaceSite is still held, so OnUIDeactivate reaches the
    // site before OnInPlaceDeactivateEx.
    UIDeactivate();
    m_inPlaceActive = false;
    // The site leaves the member before it is told, so any call it makes back during
    // OnInPlaceDeactivateEx finds the control inactive with no site; TRUE tells it no redraw is
    // needed.
    const ComPtr<IOleInPlaceSiteWindowless> site = std::move(m_inPlaceSite);
    if (site)
        site->OnInPlaceDeactivateEx(TRUE);
    return S_OK;
}

// Repeated calls do nothing; the flag falls before the site is told.
HRESULT CQuarryWidgetObj::UIDeactivate() {
    if (!m_uiActive)
        return S_OK;
    m_uiActive = false;
    if (m_inPlaceSite)
        m_inPlaceSite->OnUIDeactivate(FALSE);
    return S_OK;
}

// Only the position is stored, for the next in-place activation; the clip rectangle is ignored and
// no repaint is asked for.
HRESULT CQuarryWidgetObj::SetObjectRects(LPCRECT lprcPosRect, LPCRECT) {
    if (!lprcPosRect)
        return E_POINTER;
    m_posRect = *lprcPosRect;
    return S_OK;
}

HRESULT CQuarryWidgetObj::ReactivateAndUndo() {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::OnWindowMessage(UINT, WPARAM, LPARAM, LRESULT* plResult) {
    // The control handles no message itself.
    if (plResult)
        *plResult = 0;
    return S_FALSE;
}

HRESULT CQuarryWidgetObj::GetDropTarget(IDropTarget** ppDropTarget) {
    if (!ppDropTarget)
        return E_POINTER;
    *ppDropTarget = nullptr;
    return E_NOTIMPL;
}

// ---------------------------------------------------------------- IOleInPlaceActiveObject

HRESULT CQuarryWidgetObj::TranslateAccelerator(LPMSG) {
    // S_FALSE: the control uses no accelerator, so the message goes on to the host.
    return S_FALSE;
}

HRESULT CQuarryWidgetObj::OnFrameWindowActivate(BOOL) {
    return S_OK;
}

HRESULT CQuarryWidgetObj::OnDocWindowActivate(BOOL) {
    return S_OK;
}

HRESULT CQuarryWidgetObj::ResizeBorder(LPCRECT, IOleInPlaceUIWindow*, BOOL) {
    return S_OK;
}

HRESULT CQuarryWidgetObj::EnableModeless(BOOL) {
    return S_OK;
}

// ---------------------------------------------------------------- IOleControl

HRESULT CQuarryWidgetObj::GetControlInfo(CONTROLINFO*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::OnMnemonic(MSG*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::OnAmbientPropertyChange(DISPID) {
    return S_OK;
}

// A nesting count that never drops below zero: two freezes and three unfreezes give 1, 2, 1, 0, 0.
HRESULT CQuarryWidgetObj::FreezeEvents(BOOL bFreeze) {
    if (bFreeze)
        ++m_freezeCount;
    else if (m_freezeCount > 0)
        --m_freezeCount;
    return S_OK;
}

// ---------------------------------------------------------------- IOleObject

HRESULT CQuarryWidgetObj::SetClientSite(IOleClientSite* pClientSite) {
    // Replaces or, with null, clears the client site; in-place state is left as it is.
    m_clientSite = ComPtr<IOleClientSite>::Share(pClientSite);
    return S_OK;
}

HRESULT CQuarryWidgetObj::GetClientSite(IOleClientSite** ppClientSite) {
    if (!ppClientSite)
        return E_POINTER;
    *ppClientSite = m_clientSite.NewReference();
    return S_OK;
}

HRESULT CQuarryWidgetObj::SetHostNames(LPCOLESTR, LPCOLESTR) {
    return S_OK;
}

// Deactivation comes first; saving asks the site only when the control is dirty and the option is
// OLECLOSE_SAVEIFDIRTY, so OLECLOSE_NOSAVE and OLECLOSE_PROMPTSAVE never save. Dropping the
// data-advise holder makes a later DAdvise start a new one.
HRESULT CQuarryWidgetObj::Close(DWORD dwSaveOption) {
    InPlaceDeactivate();
    if (m_dirty && m_clientSite && dwSaveOption == OLECLOSE_SAVEIFDIRTY)
        m_clientSite->SaveObject();
    if (m_oleAdviseHolder)
        m_oleAdviseHolder->SendOnClose();
    m_dataAdviseHolder.Reset();
    return S_OK;
}

HRESULT CQuarryWidgetObj::SetMoniker(DWORD, IMoniker*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::GetMoniker(DWORD, DWORD, IMoniker** ppmk) {
    if (ppmk)
        *ppmk = nullptr;
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::InitFromData(IDataObject*, BOOL, DWORD) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::GetClipboardData(DWORD, IDataObject** ppDataObject) {
    if (ppDataObject)
        *ppDataObject = nullptr;
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::DoVerb(LONG iVerb, LPMSG, IOleClientSite* pActiveSite, LONG, HWND,
                                 LPCRECT lprcPosRect) {
    // The position is stored before activation because InPlaceActivate hands m_posRect to
    // GetWindowContext.
    if (lprcPosRect)
        m_posRect = *lprcPosRect;
    // The verb's site is adopted only when no client site is set yet.
    if (!m_clientSite && pActiveSite)
        SetClientSite(pActiveSite);
    switch (iVerb) {
    case OLEIVERB_PRIMARY:
    case OLEIVERB_SHOW:
    case OLEIVERB_INPLACEACTIVATE:
    case OLEIVERB_UIACTIVATE:
        return InPlaceActivate(iVerb);
    case OLEIVERB_HIDE:
        return InPlaceDeactivate();
    case OLEIVERB_OPEN:
    case OLEIVERB_PROPERTIES:
    case OLEIVERB_DISCARDUNDOSTATE:
        return E_NOTIMPL;
    default:
        // Verbs the control does not know: a positive one, such as 5, gets the success code
        // OLEOBJ_S_INVALIDVERB, and a negative one, such as -7, gets E_NOTIMPL.
        return iVerb > 0 ? OLEOBJ_S_INVALIDVERB : E_NOTIMPL;
    }
}

HRESULT CQuarryWidgetObj::EnumVerbs(IEnumOLEVERB** ppEnumOleVerb) {
    if (ppEnumOleVerb)
        *ppEnumOleVerb = nullptr;
    return OLEOBJ_E_NOVERBS;
}

HRESULT CQuarryWidgetObj::Update() {
    return S_OK;
}

HRESULT CQuarryWidgetObj::IsUpToDate() {
    return S_OK;
}

HRESULT CQuarryWidgetObj::GetUserClassID(CLSID* pClsid) {
    return GiveValue(pClsid, CLSID_PDF417Control);
}

// Every form of type gets the same name, in a CoTaskMemAlloc block the caller frees with
// CoTaskMemFree.
HRESULT CQuarryWidgetObj::GetUserType(DWORD, LPOLESTR* pszUserType) {
    if (!pszUserType)
        return E_POINTER;
    const size_t bytes = sizeof(kUserTypeName);
    *pszUserType = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!*pszUserType)
        return E_OUTOFMEMORY;
    std::memcpy(*pszUserType, kUserTypeName, bytes);
    return S_OK;
}

// The aspect, the pointer and the sign are all checked before anything is stored, so a refused
// extent such as cx -1 leaves m_extent unchanged; an equal extent neither dirties the control nor
// repaints.
HRESULT CQuarryWidgetObj::SetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    if (!psizel)
        return E_POINTER;
    if (!IsValidExtent(*psizel))
        return E_INVALIDARG;
    const bool changed = psizel->cx != m_extent.cx || psizel->cy != m_extent.cy;
    m_extent = *psizel;
    if (changed) {
        m_dirty = true;
        RequestRepaint();
    }
    return S_OK;
}

HRESULT CQuarryWidgetObj::GetExtent(DWORD dwDrawAspect, SIZEL* psizel) {
    if (dwDrawAspect != DVASPECT_CONTENT)
        return DV_E_DVASPECT;
    return GiveValue(psizel, m_extent);
}

// The OLE advise holder is made on the first Advise; the cookie is zeroed first so a failure hands
// back 0.
HRESULT CQuarryWidgetObj::Advise(IAdviseSink* pAdvSink, DWORD* pdwConnection) {
    if (!pdwConnection)
        return E_POINTER;
    *pdwConnection = 0;
    if (!m_oleAdviseHolder) {
        const HRESULT hr = CreateOleAdviseHolder(m_oleAdviseHolder.Receive());
        if (FAILED(hr))
            return hr;
    }
    return m_oleAdviseHolder->Advise(pAdvSink, pdwConnection);
}

// Without a holder no connection can have been made, so every cookie is unknown.
HRESULT CQuarryWidgetObj::Unadvise(DWORD dwConnection) {
    if (!m_oleAdviseHolder)
        return OLE_E_NOCONNECTION;
    return m_oleAdviseHolder->Unadvise(dwConnection);
}

HRESULT CQuarryWidgetObj::EnumAdvise(IEnumSTATDATA** ppenumAdvise) {
    if (!ppenumAdvise)
        return E_POINTER;
    *ppenumAdvise = nullptr;
    if (!m_oleAdviseHolder)
        return E_FAIL;
    return m_oleAdviseHolder->EnumAdvise(ppenumAdvise);
}

HRESULT CQuarryWidgetObj::GetMiscStatus(DWORD dwAspect, DWORD* pdwStatus) {
    return GiveValue(pdwStatus, dwAspect == DVASPECT_CONTENT ? kQuarryWidgetMiscStatus : 0);
}

HRESULT CQuarryWidgetObj::SetColorScheme(LOGPALETTE*) {
    return E_NOTIMPL;
}

// ---------------------------------------------------------------- IQuickActivate

HRESULT CQuarryWidgetObj::QuickActivate(QACONTAINER* pQaContainer, QACONTROL* pQaControl) {
    // Both structures must be at least as large as this build's; a smaller cbSize is refused
    // before any site or sink is taken.
    if (!pQaContainer || !pQaControl)
        return E_POINTER;
    if (pQaContainer->cbSize < sizeof(QACONTAINER) || pQaControl->cbSize < sizeof(QACONTROL))
        return E_INVALIDARG;
    SetClientSite(pQaContainer->pClientSite);
    if (pQaContainer->pAdviseSink)
        SetAdvise(DVASPECT_CONTENT, 0, pQaContainer->pAdviseSink);
    // Only this build's QACONTROL is zeroed, and the caller's cbSize is put back, so a larger
    // caller structure keeps its tail untouched.
    const ULONG size = pQaControl->cbSize;
    std::memset(pQaControl, 0, sizeof(QACONTROL));
    pQaControl->cbSize = size;
    if (pQaContainer->pPropertyNotifySink)
        m_propertyNotifyPoint.Advise(pQaContainer->pPropertyNotifySink, &pQaControl->dwPropNotifyCookie);
    if (pQaContainer->pUnkEventSink)
        m_eventPoint.Advise(pQaContainer->pUnkEventSink, &pQaControl->dwEventCookie);
    pQaControl->dwMiscStatus = kQuarryWidgetMiscStatus;
    // The view status is the same one GetViewStatus reports.
    GetViewStatus(&pQaControl->dwViewStatus);
    return S_OK;
}

// Goes through SetExtent, so a negative extent is refused and the dirty flag and repaint behave
// the same.
HRESULT CQuarryWidgetObj::SetContentExtent(LPSIZEL pSizel) {
    return SetExtent(DVASPECT_CONTENT, pSizel);
}

HRESULT CQuarryWidgetObj::GetContentExtent(LPSIZEL pSizel) {
    return GetExtent(DVASPECT_CONTENT, pSizel);
}

// ---------------------------------------------------------------- IDataObject

HRESULT CQuarryWidgetObj::GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) {
    return IDataObject_GetData(pformatetcIn, pmedium);
}

HRESULT CQuarryWidgetObj::GetDataHere(FORMATETC*, STGMEDIUM*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::QueryGetData(FORMATETC*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::SetData(FORMATETC*, STGMEDIUM*, BOOL) {
    return E_NOTIMPL;
}

HRESULT CQuarryWidgetObj::EnumFormatEtc(DWORD, IEnumFORMATETC** ppenumFormatEtc) {
    if (ppenumFormatEtc)
        *ppenumFormatEtc = nullptr;
    return E_NOTIMPL;
}

// The data-advise holder is made on first use; the control passes itself as the data object so the
// holder can fetch data for sinks that ask for it with the notice.
HRESULT CQuarryWidgetObj::DAdvise(FORMATETC* pformatetc, DWORD advf, IAdviseSink* pAdvSink,
                                  DWORD* pdwConnection) {
    if (!pdwConnection)
        return E_POINTER;
    *pdwConnection = 0;
    if (!m_dataAdviseHolder) {
        const HRESULT hr = CreateDataAdviseHolder(m_dataAdviseHolder.Receive());
        if (FAILED(hr))
            return hr;
    }
    return m_dataAdviseHolder->Advise(static_cast<IDataObject*>(this), pformatetc, advf, pAdvSink,
                                      pdwConnection);
}

// As with Unadvise, no holder means no connection has ever been made.
HRESULT CQuarryWidgetObj::DUnadvise(DWORD dwConnection) {
    if (!m_dataAdviseHolder)
        return OLE_E_NOCONNECTION;
    return m_dataAdviseHolder->Unadvise(dwConnection);
}

HRESULT CQuarryWidgetObj::EnumDAdvise(IEnumSTATDATA** ppenumAdvise) {
    if (!ppenumAdvise)
        return E_POINTER;
    *ppenumAdvise = nullptr;
    if (!m_dataAdviseHolder)
        return E_FAIL;
    return m_dataAdviseHolder->EnumAdvise(ppenumAdvise);
}

// ---------------------------------------------------------------- IObjectWithSite, IServiceProvider

HRESULT CQuarryWidgetObj::SetSite(IUnknown* pUnkSite) {
    // Replaces or, with null, clears the site GetSite queries.
    m_objectSite = ComPtr<IUnknown>::Share(pUnkSite);
    return S_OK;
}

// E_FAIL with a null result when no site has been set; otherwise the site's own QueryInterface
// decides.
HRESULT CQuarryWidgetObj::GetSite(REFIID riid, void** ppvSite) {
    if (!ppvSite)
        return E_POINTER;
    *ppvSite = nullptr;
    if (!m_objectSite)
        return E_FAIL;
    return m_objectSite->QueryInterface(riid, ppvSite);
}

HRESULT CQuarryWidgetObj::QueryService(REFGUID, REFIID, void** ppvObject) {
    if (!ppvObject)
        return E_POINTER;
    // The control offers no services of its own.
    *ppvObject = nullptr;
    return E_NOINTERFACE;
}

} // namespace quarrywidget
