// The control inside a host's site: windowless in-place activation and the repaint requests that
// follow a change, quick activation, and the export methods' refusal for untrusted callers.
#include "TestHost.h"

#include <unistd.h>

namespace quarrywidget_test {
namespace {

using SiteTest = ControlHostTest;

// A windowless in-place site that records what the control asks of it.
class WindowlessSite final : public IOleClientSite, public IOleInPlaceSiteWindowless {
public:
    // Two vtables are handed out: IUnknown and IOleClientSite come through the client-site base,
    // and all the in-place interfaces come through the windowless base, whose chain inherits
    // IOleInPlaceSiteEx, IOleInPlaceSite and IOleWindow.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IOleClientSite) {
            *ppv = static_cast<IOleClientSite*>(this);
        } else if (riid == IID_IOleInPlaceSiteWindowless || riid == IID_IOleInPlaceSiteEx ||
                   riid == IID_IOleInPlaceSite || riid == IID_IOleWindow) {
            // When windowless is false, only this one IID is refused while the Ex and plain
            // in-place interfaces still succeed, so the second test can see what the control does
            // with a site that lacks just the windowless interface.
            if (!windowless && riid == IID_IOleInPlaceSiteWindowless) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            *ppv = static_cast<IOleInPlaceSiteWindowless*>(this);
        } else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    // The count starts at 1 and never frees the object, because the site lives on the test's
    // stack; the tests compare refCount with 1 at the end to show that every reference the control
    // took was released.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount; }
    ULONG STDMETHODCALLTYPE Release() override { return --refCount; }

    // IOleClientSite
    HRESULT STDMETHODCALLTYPE SaveObject() override {
        ++saves;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer**) override { return E_NOINTERFACE; }
    HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }

    // IOleWindow
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* phwnd) override {
        *phwnd = nullptr;
        // The site has no window, so the out pointer is nulled and the call fails.
        return E_FAIL;
    }
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

    // IOleInPlaceSite
    HRESULT STDMETHODCALLTYPE CanInPlaceActivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnInPlaceActivate() override { return S_OK; }
    // The UI activation and deactivation counts are only checked by the UI-activate and Close
    // calls at the end of the first test.
    HRESULT STDMETHODCALLTYPE OnUIActivate() override {
        ++uiActivations;
        return S_OK;
    }
    // Frame and document stay null, so the control gets no frame or UI window; position and clip
    // are the same rectangle at (10, 20), 100 wide and 50 high (110 - 10 and 70 - 20).
    HRESULT STDMETHODCALLTYPE GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                               LPRECT position, LPRECT clip, LPOLEINPLACEFRAMEINFO) override {
        *frame = nullptr;
        *document = nullptr;
        *position = RECT{10, 20, 110, 70};
        *clip = *position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Scroll(SIZE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnUIDeactivate(BOOL) override {
        ++uiDeactivations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DiscardUndoState() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE DeactivateAndUndo() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnPosRectChange(LPCRECT) override { return S_OK; }

    // IOleInPlaceSiteEx
    HRESULT STDMETHODCALLTYPE OnInPlaceActivateEx(BOOL* noRedraw, DWORD flags) override {
        // The out pointer is optional and gets FALSE when given; the flags are kept so the test
        // can check that activation asked for ACTIVATE_WINDOWLESS.
        if (noRedraw)
            *noRedraw = FALSE;
        activationFlags = flags;
        ++activations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnInPlaceDeactivateEx(BOOL) override {
        // Counts both the deactivation from OLEIVERB_HIDE and the one from Close, which is why the
        // first test expects 1 and then 2.
        ++deactivations;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE RequestUIActivate() override { return S_OK; }

    // IOleInPlaceSiteWindowless
    HRESULT STDMETHODCALLTYPE CanWindowlessActivate() override { return S_OK; }
    // S_FALSE from GetCapture and GetFocus tells the control it holds neither capture nor focus.
    HRESULT STDMETHODCALLTYPE GetCapture() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetCapture(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetFocus() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE SetFocus(BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetDC(LPCRECT, DWORD, HDC*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ReleaseDC(HDC) override { return E_NOTIMPL; }
    // Only the count, whether the rectangle was null, and the erase flag are kept; the first test
    // expects the last request to cover the whole object (null rectangle) with erase TRUE.
    HRESULT STDMETHODCALLTYPE InvalidateRect(LPCRECT rect, BOOL erase) override {
        ++invalidations;
        lastRectWasNull = rect == nullptr;
        lastErase = erase;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InvalidateRgn(HRGN, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE ScrollRect(INT, INT, LPCRECT, LPCRECT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE AdjustRect(LPRECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnDefWindowMessage(UINT, WPARAM, LPARAM, LRESULT*) override { return S_FALSE; }

    // Must be set before SetClientSite, since it only changes what QueryInterface answers.
    bool windowless = true;
    ULONG refCount = 1;
    int activations = 0;
    int deactivations = 0;
    int uiActivations = 0;
    int uiDeactivations = 0;
    int invalidations = 0;
    int saves = 0;
    DWORD activationFlags = 0;
    bool lastRectWasNull = false;
    BOOL lastErase = FALSE;
};

// The steps run in order against one control, and the counts they expect show which path each
// change took: to the view sink while the control is inactive, or to the site's InvalidateRect
// while it is in-place active.
TEST_F(SiteTest, WindowlessActivationRepaintsThroughTheSite) {
    WindowlessSite site;
    CountingAdviseSink viewSink;
    {
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        ComPtr<IOleObject> ole;
        ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
        ComPtr<IViewObject> view;
        ASSERT_EQ(control->QueryInterface(IID_IViewObject, view.ReceiveVoid()), S_OK);
        // The view sink is advised before the site is set and before any change, so the first
        // step's put_Cols is counted as one view change.
        ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &viewSink), S_OK);
        ASSERT_EQ(ole->SetClientSite(&site), S_OK);

        // Each row's counts are totals since the loop began, not per-step deltas; for example, the
        // colour row expects 2 invalidations because put_Rows(12) already made 1.
        struct Step {
            const char* what;
            HRESULT (*call)(IPDF417Control*, IOleObject*);
            HRESULT expected;
            int invalidations; // counted from the start
            int viewChanges;
        } const steps[] = {
            {"a change before activation goes to the view sink",
             [](IPDF417Control* c, IOleObject*) { return c->put_Cols(3); }, S_OK, 0, 1},
            {"in-place activation",
             [](IPDF417Control*, IOleObject* o) {
                 // Activation itself is expected to ask for no repaint and to send no view change.
                 return o->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr);
             },
             S_OK, 0, 1},
            {"a change while active asks the site to repaint",
             [](IPDF417Control* c, IOleObject*) { return c->put_Rows(12); }, S_OK, 1, 1},
            {"an ignored value asks nothing", [](IPDF417Control* c, IOleObject*) { return c->put_Rows(500); },
             S_OK, 1, 1},
            {"a colour change repaints",
             [](IPDF417Control* c, IOleObject*) { return c->put_BackColor(0xEEEEEE); }, S_OK, 2, 1},
            {"hiding deactivates",
             [](IPDF417Control*, IOleObject* o) {
                 // Ending in-place activation sends the last row's put_TargetDPI back to the view
                 // sink, raising its count to 2 while invalidations stay at 2.
                 return o->DoVerb(OLEIVERB_HIDE, nullptr, nullptr, 0, nullptr, nullptr);
             },
             S_OK, 2, 1},
            {"after deactivation the view sink hears again",
             [](IPDF417Control* c, IOleObject*) { return c->put_TargetDPI(96); }, S_OK, 2, 2},
        };
        // SCOPED_TRACE labels any failure with the row's text; in the put_Rows(500) row the call
        // returns S_OK yet adds nothing to either count.
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            EXPECT_EQ(step.call(control.Get(), ole.Get()), step.expected);
            EXPECT_EQ(site.invalidations, step.invalidations);
            EXPECT_EQ(viewSink.viewChanges, step.viewChanges);
        }
        // Exactly one windowless activation and one deactivation, the one from hiding, happen
        // during the steps.
        EXPECT_EQ(site.activations, 1);
        EXPECT_EQ(site.activationFlags, ACTIVATE_WINDOWLESS);
        EXPECT_EQ(site.deactivations, 1);
        EXPECT_TRUE(site.lastRectWasNull);
        EXPECT_EQ(site.lastErase, TRUE);

        // UI activation and its end, then closing with a save.
        EXPECT_EQ(ole->DoVerb(OLEIVERB_UIACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
        EXPECT_EQ(site.uiActivations, 1);
        // Close with OLECLOSE_SAVEIFDIRTY is expected to end UI activation, deactivate in place a
        // second time, and ask the site to save once.
        EXPECT_EQ(ole->Close(OLECLOSE_SAVEIFDIRTY), S_OK);
        EXPECT_EQ(site.uiDeactivations, 1);
        EXPECT_EQ(site.deactivations, 2);
        EXPECT_EQ(site.saves, 1);
        // Clearing the site and the advise before the scope ends lets the control drop its
        // references to both stack objects before the counts are checked.
        ASSERT_EQ(ole->SetClientSite(nullptr), S_OK);
        view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
    }
    // Once the ComPtrs have released the control, both stack objects must be back at their
    // starting count of 1; a higher count means a reference was kept, and a lower one means too
    // many were released.
    EXPECT_EQ(site.refCount, 1u);
    EXPECT_EQ(viewSink.m_refCount, 1u);
}

// A site that refuses the windowless interface makes in-place activation fail with E_FAIL and
// without any OnInPlaceActivateEx call, yet the site is still accepted and held.
TEST_F(SiteTest, SiteWithoutWindowlessSupportIsNotActivated) {
    WindowlessSite site;
    site.windowless = false;
    {
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        ComPtr<IOleObject> ole;
        ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
        ASSERT_EQ(ole->SetClientSite(&site), S_OK);
        EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), E_FAIL);
        EXPECT_EQ(site.activations, 0);
        ComPtr<IOleClientSite> held;
        // GetClientSite returns the very site that was set; the reference it adds is released by
        // held when the scope ends, so the final check still expects 1.
        EXPECT_EQ(ole->GetClientSite(held.Receive()), S_OK);
        EXPECT_EQ(held.Get(), static_cast<IOleClientSite*>(&site));
    }
    EXPECT_EQ(site.refCount, 1u);
}

// A sink for the two connection points that quick activation connects.
class EventSink final : public IPropertyNotifySink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        // The same object answers for IUnknown, IPropertyNotifySink and the events IID, because
        // the test passes one sink as both pPropertyNotifySink and pUnkEventSink.
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink || riid == DIID__IBarcodeEvents) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount; }
    ULONG STDMETHODCALLTYPE Release() override { return --refCount; }
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override { return S_OK; }
    ULONG refCount = 1;
};

// A single QuickActivate call hands over the site and both sinks; nonzero cookies show that both
// connection points accepted the sink.
TEST_F(SiteTest, QuickActivationConnectsAndDeclares) {
    WindowlessSite site;
    EventSink sink;
    {
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        ComPtr<IQuickActivate> quick;
        ASSERT_EQ(control->QueryInterface(IID_IQuickActivate, quick.ReceiveVoid()), S_OK);
        QACONTAINER container{};
        // Both structures are zeroed first, so every member not set here goes in as zero or null.
        container.cbSize = sizeof(container);
        container.pClientSite = &site;
        container.pPropertyNotifySink = &sink;
        container.pUnkEventSink = &sink;
        QACONTROL answer{};
        answer.cbSize = sizeof(answer);
        ASSERT_EQ(quick->QuickActivate(&container, &answer), S_OK);
        EXPECT_EQ(answer.dwMiscStatus, 131473u);
        EXPECT_EQ(answer.dwViewStatus, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);
        EXPECT_NE(answer.dwPropNotifyCookie, 0u);
        EXPECT_NE(answer.dwEventCookie, 0u);
        SIZEL extent = {2000, 1000};
        // The extent set here must come back unchanged from GetContentExtent as 2000 by 1000.
        EXPECT_EQ(quick->SetContentExtent(&extent), S_OK);
        SIZEL read = {};
        EXPECT_EQ(quick->GetContentExtent(&read), S_OK);
        EXPECT_EQ(read.cx, 2000);
        EXPECT_EQ(read.cy, 1000);
        ComPtr<IOleObject> ole;
        ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
        // Only the site is cleared before release; the sink is still expected back at a count of 1
        // once the control is gone.
        ASSERT_EQ(ole->SetClientSite(nullptr), S_OK);
    }
    EXPECT_EQ(site.refCount, 1u);
    EXPECT_EQ(sink.refCount, 1u);
}

// Once IDispatch is marked safe for untrusted callers, both export methods must return
// E_ACCESSDENIED and leave no file behind.
TEST_F(SiteTest, ExportsRefuseUntrustedCallers) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    const std::string path = m_folder.File("refused.png");
    Bstr name(Wide(path).c_str());
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    EXPECT_EQ(control->ExportImageRaster(name.get(), 2, 0), E_ACCESSDENIED);
    EXPECT_EQ(control->ExportImageVector(name.get(), 1), E_ACCESSDENIED);
    // access with F_OK returns nonzero when the path does not exist, so this shows the refused
    // exports wrote nothing.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    // Safe for untrusted data alone does not refuse.
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, 3, INTERFACESAFE_FOR_UNTRUSTED_DATA), S_OK);
    // Only the absence of a refusal is checked here, not what the export itself returns.
    EXPECT_NE(control->ExportImageRaster(name.get(), 2, 0), E_ACCESSDENIED);
}

} // namespace
} // namespace quarrywidget_test
