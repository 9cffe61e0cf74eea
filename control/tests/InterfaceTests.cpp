// The interfaces a host queries the control for, and what the control declares through them:
// view status, class information, property pages, object safety, connection points, extent and
// miscellaneous status.
#include "TestHost.h"

#include <quarry/AllocationWalk.h>

#include <type_traits>
#include <utility>

namespace quarrywidget_test {
namespace {

using InterfaceTest = ControlHostTest;

// {0000011B-0000-0000-C000-000000000046}, asked for by hosts that embed documents.
constexpr IID IID_IOleContainerProbe = {0x0000011B, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Every interface the control lists must lead back to one IUnknown and answer its own identifier
// again with the same pointer. The three interfaces it does not implement must fail with
// E_NOINTERFACE and null the out pointer.
TEST_F(InterfaceTest, AnswersEveryInterfaceOfItsMapWithOneIdentity) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IUnknown> identity;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, identity.ReceiveVoid()), S_OK);
    // The IUnknown equals the IPDF417Control pointer, so the first interface-map entry serves as
    // the identity every other interface must return.
    EXPECT_EQ(static_cast<void*>(identity.Get()), static_cast<void*>(control.Get())); // the first entry
    struct Case {
        const char* name;
        const IID* iid;
        HRESULT expected;
    } const cases[] = {
        {"IPDF417Control", &IID_IPDF417Control, S_OK},
        {"IDispatch", &IID_IDispatch, S_OK},
        {"IViewObjectEx", &IID_IViewObjectEx, S_OK},
        {"IViewObject2", &IID_IViewObject2, S_OK},
        {"IViewObject", &IID_IViewObject, S_OK},
        {"IOleInPlaceObjectWindowless", &IID_IOleInPlaceObjectWindowless, S_OK},
        {"IOleInPlaceObject", &IID_IOleInPlaceObject, S_OK},
        {"IOleWindow", &IID_IOleWindow, S_OK},
        {"IOleInPlaceActiveObject", &IID_IOleInPlaceActiveObject, S_OK},
        {"IOleControl", &IID_IOleControl, S_OK},
        {"IOleObject", &IID_IOleObject, S_OK},
        {"IPersistStreamInit", &IID_IPersistStreamInit, S_OK},
        {"IPersist", &IID_IPersist, S_OK},
        {"ISupportErrorInfo", &IID_ISupportErrorInfo, S_OK},
        {"IConnectionPointContainer", &IID_IConnectionPointContainer, S_OK},
        {"ISpecifyPropertyPages", &IID_ISpecifyPropertyPages, S_OK},
        {"IQuickActivate", &IID_IQuickActivate, S_OK},
        {"IPersistStorage", &IID_IPersistStorage, S_OK},
        {"IDataObject", &IID_IDataObject, S_OK},
        {"IProvideClassInfo", &IID_IProvideClassInfo, S_OK},
        {"IProvideClassInfo2", &IID_IProvideClassInfo2, S_OK},
        {"IObjectWithSite", &IID_IObjectWithSite, S_OK},
        {"IServiceProvider", &IID_IServiceProvider, S_OK},
        {"IObjectSafety", &IID_IObjectSafety, S_OK},
        {"IPersistPropertyBag is not implemented", &IID_IPersistPropertyBag, E_NOINTERFACE},
        {"IPersistStream is not implemented", &IID_IPersistStream, E_NOINTERFACE},
        {"IOleContainer is not implemented", &IID_IOleContainerProbe, E_NOINTERFACE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The out pointer starts at 1, not null, so a failing QueryInterface that leaves it
        // untouched is caught by the null check below.
        void* pointer = reinterpret_cast<void*>(1);
        ASSERT_EQ(control->QueryInterface(*c.iid, &pointer), c.expected);
        if (FAILED(c.expected)) {
            EXPECT_EQ(pointer, nullptr);
            continue;
        }
        // Every COM interface derives from IUnknown, so the raw pointer can be used as one. The
        // reference the successful query added is released at the end of the pass.
        IUnknown* unknown = static_cast<IUnknown*>(pointer);
        ComPtr<IUnknown> back;
        ASSERT_EQ(unknown->QueryInterface(IID_IUnknown, back.ReceiveVoid()), S_OK);
        EXPECT_EQ(back.Get(), identity.Get());
        // The interface answers its own identifier again with the same pointer.
        ComPtr<IUnknown> same;
        ASSERT_EQ(unknown->QueryInterface(*c.iid, same.ReceiveVoid()), S_OK);
        EXPECT_EQ(static_cast<void*>(same.Get()), pointer);
        unknown->Release();
    }
}

// An outer object that aggregates the control and hands out its interfaces.
class Outer final : public IUnknown {
public:
    // IID_IUnknown is answered with the outer itself, which makes it the identity of the
    // aggregate. Every other identifier goes to the inner object's non-delegating IUnknown.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        return inner->QueryInterface(riid, ppv);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount; }
    // Neither method deletes: the object lives on the test's stack, and refCount exists only to be
    // read by the test.
    ULONG STDMETHODCALLTYPE Release() override { return --refCount; }
    // The inner control's non-delegating IUnknown, filled in by CreateInstance. Its reference
    // belongs to the outer and is released last in the test.
    IUnknown* inner = nullptr;
    ULONG refCount = 1;
};

// The outer's reference count, traced: it starts at 1, and creation leaves it there. The query for
// IPDF417Control raises it to 2, because the inner's interfaces forward AddRef to the outer. The
// IUnknown query takes it to 3 and its Release back to 2, and control->Release brings it to 1.
TEST_F(InterfaceTest, AggregatedControlDelegatesToItsOuterObject) {
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_PDF417Control, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.ReceiveVoid()),
              S_OK);
    Outer outer;
    // When aggregating, an outer object may only ask for IID_IUnknown. The reference returned
    // belongs to the inner object, so the outer's count does not move.
    ASSERT_EQ(factory->CreateInstance(&outer, IID_IUnknown, reinterpret_cast<void**>(&outer.inner)), S_OK);
    ASSERT_NE(outer.inner, nullptr);
    EXPECT_EQ(outer.refCount, 1u);
    IPDF417Control* control = nullptr;
    ASSERT_EQ(outer.QueryInterface(IID_IPDF417Control, reinterpret_cast<void**>(&control)), S_OK);
    EXPECT_EQ(outer.refCount, 2u); // the reference counts on the outer object
    IUnknown* identity = nullptr;
    ASSERT_EQ(control->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity)), S_OK);
    // Asking an aggregated interface for IUnknown must give the outer, not the control.
    EXPECT_EQ(identity, static_cast<IUnknown*>(&outer));
    identity->Release();
    LONG dpi = 0;
    EXPECT_EQ(control->get_TargetDPI(&dpi), S_OK);
    // The default TargetDPI of 600 shows that a call through the delegated interface reaches the
    // control's own state.
    EXPECT_EQ(dpi, 600);
    control->Release();
    EXPECT_EQ(outer.refCount, 1u);
    // The inner's non-delegating reference is the last one on the control, so its Release returns
    // 0.
    EXPECT_EQ(outer.inner->Release(), 0u);
}

TEST_F(InterfaceTest, DeclaresViewStatusPagesAndMiscStatus) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IViewObjectEx> view;
    ASSERT_EQ(control->QueryInterface(IID_IViewObjectEx, view.ReceiveVoid()), S_OK);
    DWORD status = 0;
    // View status is opaque with a solid background, and a null out pointer is refused with
    // E_POINTER rather than written through.
    EXPECT_EQ(view->GetViewStatus(&status), S_OK);
    EXPECT_EQ(status, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);
    EXPECT_EQ(view->GetViewStatus(nullptr), E_POINTER);
    SIZEL extent = {};
    EXPECT_EQ(view->GetExtent(DVASPECT_CONTENT, -1, nullptr, &extent), S_OK);
    EXPECT_EQ(extent.cx, 5080);
    EXPECT_EQ(extent.cy, 5080);

    ComPtr<ISpecifyPropertyPages> pages;
    ASSERT_EQ(control->QueryInterface(IID_ISpecifyPropertyPages, pages.ReceiveVoid()), S_OK);
    // Both fields start with junk so the test can see GetPages write them. With no property pages
    // the count is 0 and the pointer null, leaving the caller nothing to free.
    CAUUID list = {7, reinterpret_cast<GUID*>(1)};
    EXPECT_EQ(pages->GetPages(&list), S_OK);
    EXPECT_EQ(list.cElems, 0u);
    EXPECT_EQ(list.pElems, nullptr);

    ComPtr<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
    DWORD misc = 0;
    EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
    // The literal pins the exact value and the next check shows which five flags make it up, so
    // adding or dropping a flag fails both.
    EXPECT_EQ(misc, 131473u);
    EXPECT_EQ(misc, OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE);
    CLSID clsid{};
    EXPECT_EQ(ole->GetUserClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_PDF417Control);
    ComPtr<IOleWindow> window;
    ASSERT_EQ(control->QueryInterface(IID_IOleWindow, window.ReceiveVoid()), S_OK);
    HWND handle = reinterpret_cast<HWND>(1);
    // GetWindow fails but still clears the handle, which starts at 1 to catch a value left behind.
    EXPECT_EQ(window->GetWindow(&handle), E_FAIL); // windowless
    EXPECT_EQ(handle, nullptr);
}

TEST_F(InterfaceTest, ClassInformationDescribesTheCoclass) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IProvideClassInfo2> info;
    ASSERT_EQ(control->QueryInterface(IID_IProvideClassInfo2, info.ReceiveVoid()), S_OK);
    GUID guid = IID_IPDF417Control;
    // No default source dispatch interface is reported: the call gives E_FAIL and zeroes guid,
    // which starts as another GUID to show the write. An unknown kind (7) gives E_INVALIDARG, and
    // a null out pointer gives E_POINTER.
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &guid), E_FAIL);
    EXPECT_EQ(guid, GUID_NULL);
    EXPECT_EQ(info->GetGUID(7, &guid), E_INVALIDARG);
    EXPECT_EQ(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, nullptr), E_POINTER);

    ComPtr<ITypeInfo> coclass;
    // The coclass comes from the control's type library. Its attributes must give the class
    // identifier, the coclass kind, two implemented types and the control flag.
    ASSERT_EQ(info->GetClassInfo(coclass.Receive()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coclass->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, CLSID_PDF417Control);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(attributes->cImplTypes, 2);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FCONTROL);
    coclass->ReleaseTypeAttr(attributes);
    struct Case {
        UINT index;
        const IID* iid;
        INT flags;
    } const cases[] = {
        {0, &IID_IPDF417Control, IMPLTYPEFLAG_FDEFAULT},                          // default interface
        {1, &DIID__IBarcodeEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}, // default source
    };
    // Index 0 must be the default interface and index 1 the default event source. Each is followed
    // from its HREFTYPE to the referenced type so its GUID can be compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        INT flags = 0;
        EXPECT_EQ(coclass->GetImplTypeFlags(c.index, &flags), S_OK);
        EXPECT_EQ(flags, c.flags);
        HREFTYPE reference = 0;
        ASSERT_EQ(coclass->GetRefTypeOfImplType(c.index, &reference), S_OK);
        ComPtr<ITypeInfo> implemented;
        ASSERT_EQ(coclass->GetRefTypeInfo(reference, implemented.Receive()), S_OK);
        TYPEATTR* implementedAttributes = nullptr;
        ASSERT_EQ(implemented->GetTypeAttr(&implementedAttributes), S_OK);
        EXPECT_EQ(implementedAttributes->guid, *c.iid);
        implemented->ReleaseTypeAttr(implementedAttributes);
    }
    Bstr name;
    Bstr help;
    // MEMBERID_NIL asks for the coclass's own documentation rather than a member's; the two
    // outputs not needed are passed as null.
    EXPECT_EQ(coclass->GetDocumentation(MEMBERID_NIL, name.out(), help.out(), nullptr, nullptr), S_OK);
    EXPECT_EQ(name.str(), u"PDF417Control");
    EXPECT_EQ(help.str(), u"Zentrik PDF417Control");
}

// The enabled options form one set for the whole control. The cases set bits through IDispatch,
// IPersistStreamInit and IPDF417Control but always read through IDispatch, and supported is always
// 3.
TEST_F(InterfaceTest, SafetyOptionsFollowTheirMasks) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(control->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    struct Case {
        const char* what;
        const IID* iid;
        DWORD mask;
        DWORD enabled;
        HRESULT expected;
        DWORD optionsAfter;
    } const cases[] = {
        {"enable safe for untrusted callers", &IID_IDispatch, 1, 1, S_OK, 1},
        {"enable safe for untrusted data as well", &IID_IPersistStreamInit, 2, 2, S_OK, 3},
        {"a mask with an unknown bit is refused", &IID_IDispatch, 4, 4, E_FAIL, 3},
        {"a mask of 7 is refused too", &IID_IDispatch, 7, 0, E_FAIL, 3},
        {"an interface the control lacks", &IID_IPersistPropertyBag, 1, 0, E_NOINTERFACE, 3},
        {"clearing only the caller bit", &IID_IPDF417Control, 1, 0, S_OK, 2},
        {"bits outside the mask are kept", &IID_IPDF417Control, 1, 3, S_OK, 3},
        {"clearing both", &IID_IDispatch, 3, 0, S_OK, 0},
    };
    // Traced in order from 0: mask 1 enables the 1 bit, giving 1, and mask 2 adds the 2 bit,
    // giving 3. Masks 4 and 7 hold a bit outside the supported 3 and fail, leaving 3, as does the
    // unknown interface. Mask 1 with 0 clears the 1 bit, giving 2. Mask 1 with 3 sets only the 1
    // bit, back to 3. Mask 3 with 0 clears both.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(safety->SetInterfaceSafetyOptions(*c.iid, c.mask, c.enabled), c.expected);
        DWORD supported = 0;
        DWORD enabled = 0;
        EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, &enabled), S_OK);
        EXPECT_EQ(supported, 3u);
        EXPECT_EQ(enabled, c.optionsAfter);
    }
    // Both outputs start at 9 so the failing call is seen to zero them.
    DWORD supported = 9;
    DWORD enabled = 9;
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IPersistPropertyBag, &supported, &enabled),
              E_NOINTERFACE);
    EXPECT_EQ(supported, 0u);
    EXPECT_EQ(enabled, 0u);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, nullptr, &enabled), E_POINTER);
    EXPECT_EQ(safety->GetInterfaceSafetyOptions(IID_IDispatch, &supported, nullptr), E_POINTER);
}

// A sink for the event interface and for property notifications; never called by the control.
class Sink final : public IPropertyNotifySink {
public:
    // The one object answers the property-notification identifier, the event identifier and
    // IDispatch with the same pointer, so it can be advised on both connection points.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid == IID_IUnknown || riid == IID_IPropertyNotifySink || riid == DIID__IBarcodeEvents ||
            riid == IID_IDispatch) {
            *ppv = this;
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refCount; }
    // No deletion: the sink lives on the test's stack, and refCount only records how many
    // references the control holds.
    ULONG STDMETHODCALLTYPE Release() override { return --refCount; }
    HRESULT STDMETHODCALLTYPE OnChanged(DISPID) override {
        // calls counts any notification at all, so the test can show that none arrived.
        ++calls;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnRequestEdit(DISPID) override {
        ++calls;
        return S_OK;
    }
    ULONG refCount = 1;
    int calls = 0;
};

// The points must come out in this order, each giving a non-zero cookie and being the same object
// FindConnectionPoint returns. With the sink advised on both, its count is 3: its own 1 plus one
// per point. The sink outlives the inner block, so its count can be read after the control is
// gone.
TEST_F(InterfaceTest, ConnectionPointsInOrderAndSilent) {
    Sink sink;
    {
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        ComPtr<IConnectionPointContainer> container;
        ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid()), S_OK);
        ComPtr<IEnumConnectionPoints> points;
        ASSERT_EQ(container->EnumConnectionPoints(points.Receive()), S_OK);
        const IID* expected[] = {&IID_IPropertyNotifySink, &DIID__IBarcodeEvents};
        for (const IID* iid : expected) {
            SCOPED_TRACE(GuidText(*iid));
            ComPtr<IConnectionPoint> point;
            ULONG fetched = 0;
            ASSERT_EQ(points->Next(1, point.Receive(), &fetched), S_OK);
            IID connected{};
            EXPECT_EQ(point->GetConnectionInterface(&connected), S_OK);
            EXPECT_EQ(connected, *iid);
            DWORD cookie = 0;
            EXPECT_EQ(point->Advise(&sink, &cookie), S_OK);
            EXPECT_NE(cookie, 0u);
            ComPtr<IConnectionPoint> found;
            ASSERT_EQ(container->FindConnectionPoint(*iid, found.Receive()), S_OK);
            EXPECT_EQ(found.Get(), point.Get());
        }
        ComPtr<IConnectionPoint> none;
        // After the two points, Next gives S_FALSE, and asking for a point on an interface the
        // control lacks gives CONNECT_E_NOCONNECTION.
        EXPECT_EQ(points->Next(1, none.Receive(), nullptr), S_FALSE);
        EXPECT_EQ(container->FindConnectionPoint(IID_IDispatch, none.Receive()), CONNECT_E_NOCONNECTION);
        EXPECT_EQ(sink.refCount, 3u);
        ASSERT_EQ(control->put_Cols(4), S_OK);
        Bstr text(u"notify nobody");
        ASSERT_EQ(control->put_Text(text.get()), S_OK);
        EXPECT_EQ(sink.calls, 0); // no property change is sent, no event fired
    }
    // Leaving the block released the control, and its release of both sinks brings the count back
    // to 1.
    EXPECT_EQ(sink.refCount, 1u); // the control let go of its sinks
}

// Memory that runs out while an enumerator copies itself: Clone returns E_OUTOFMEMORY and no
// enumerator, never an exception. The copy it makes with memory goes on where the original stands.
TEST_F(InterfaceTest, EnumeratorCloneReportsMemoryRunningOut) {
    Sink sink;
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IConnectionPointContainer> container;
    ASSERT_EQ(control->QueryInterface(IID_IConnectionPointContainer, container.ReceiveVoid()), S_OK);
    ComPtr<IEnumConnectionPoints> points;
    ASSERT_EQ(container->EnumConnectionPoints(points.Receive()), S_OK);
    // Skipping the property-notification point leaves the original enumerator just before the
    // events point, which a good clone must then give next.
    ASSERT_EQ(points->Skip(1), S_OK);
    ComPtr<IConnectionPoint> events;
    ASSERT_EQ(container->FindConnectionPoint(DIID__IBarcodeEvents, events.Receive()), S_OK);
    DWORD cookie = 0;
    // One advise puts exactly one entry, with this cookie, in the connections enumerator.
    ASSERT_EQ(events->Advise(&sink, &cookie), S_OK);
    ComPtr<IEnumConnections> connections;
    ASSERT_EQ(events->EnumConnections(connections.Receive()), S_OK);

    // Clones `original` at every allocation that can fail; `checkCopy` reads what a clone made with
    // memory gives next.
    const auto cloneWithoutMemory = [](auto* original, auto checkCopy) {
        using Enumerator = std::remove_pointer_t<decltype(original)>;
        bool outOfMemorySeen = false;
        // WalkBothWays runs the clone with allocations refused one after another and hands each
        // result to the check, together with whether a refusal happened. outOfMemorySeen shows
        // that at least one run did run out.
        quarry::testsupport::WalkBothWays(
            [original] {
                Enumerator* copy = original; // any pointer but null: Clone must clear it
                const HRESULT hr = original->Clone(&copy);
                return std::make_pair(hr, copy);
            },
            [&](std::pair<HRESULT, Enumerator*> cloned, bool refused) {
                if (cloned.first == E_OUTOFMEMORY) {
                    outOfMemorySeen = true;
                    // E_OUTOFMEMORY must come from a refused allocation and must clear the copy
                    // pointer, which was set to the original before the call.
                    EXPECT_TRUE(refused);
                    EXPECT_EQ(cloned.second, nullptr);
                    return;
                }
                ASSERT_EQ(cloned.first, S_OK);
                ASSERT_NE(cloned.second, nullptr);
                checkCopy(ComPtr<Enumerator>(cloned.second));
            });
        EXPECT_TRUE(outOfMemorySeen);
    };
    {
        SCOPED_TRACE("connection points");
        cloneWithoutMemory(points.Get(), [&events](ComPtr<IEnumConnectionPoints> copy) {
            ComPtr<IConnectionPoint> next;
            ASSERT_EQ(copy->Next(1, next.Receive(), nullptr), S_OK);
            EXPECT_EQ(next.Get(), events.Get());
        });
    }
    {
        SCOPED_TRACE("connections");
        cloneWithoutMemory(connections.Get(), [cookie](ComPtr<IEnumConnections> copy) {
            CONNECTDATA next{};
            ASSERT_EQ(copy->Next(1, &next, nullptr), S_OK);
            EXPECT_EQ(next.dwCookie, cookie);
            // The pUnk in CONNECTDATA carries a reference owned by the caller of Next, released
            // here.
            next.pUnk->Release();
        });
    }
    ASSERT_EQ(events->Unadvise(cookie), S_OK);
}

// Only a failure is required for DoVerb with no client site; the exact HRESULT is left open.
TEST_F(InterfaceTest, InPlaceActivationNeedsAClientSite) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
    // Without a client site there is nothing to activate in.
    EXPECT_NE(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, nullptr, nullptr), S_OK);
}

} // namespace
} // namespace quarrywidget_test
