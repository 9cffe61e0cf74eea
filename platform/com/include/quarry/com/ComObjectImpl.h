// Helpers for writing COM objects in C++: InterfaceTraits (the IID and base interface of each
// interface), ComObjectImpl<Interfaces...> (reference count, QueryInterface answering each listed
// interface and its bases, IUnknown as the first), GiveValue (an out parameter's answer) and ComPtr
// (an owning interface pointer).
//
//   class Stream final : public ComObjectImpl<IStream> { ... the IStream members ... };
//   ComPtr<IStream> stream(new Stream());   // the new object starts with one reference
#pragma once

#include <quarry/com/ComponentCategories.h>
#include <quarry/com/OleControl.h>

#include <atomic>
#include <type_traits>
#include <utility>

template <class Interface> struct InterfaceTraits;

#define QUARRY_INTERFACE_TRAITS(Interface, BaseInterface)                                                    \
    template <> struct InterfaceTraits<Interface> {                                                          \
        static constexpr const IID& iid = IID_##Interface;                                                   \
        using Base = BaseInterface;                                                                          \
    }

QUARRY_INTERFACE_TRAITS(IUnknown, void);
QUARRY_INTERFACE_TRAITS(IClassFactory, IUnknown);
QUARRY_INTERFACE_TRAITS(IEnumGUID, IUnknown);
QUARRY_INTERFACE_TRAITS(IDispatch, IUnknown);
QUARRY_INTERFACE_TRAITS(ITypeInfo, IUnknown);
QUARRY_INTERFACE_TRAITS(ITypeLib, IUnknown);
QUARRY_INTERFACE_TRAITS(IErrorInfo, IUnknown);
QUARRY_INTERFACE_TRAITS(ICreateErrorInfo, IUnknown);
QUARRY_INTERFACE_TRAITS(ISupportErrorInfo, IUnknown);
QUARRY_INTERFACE_TRAITS(ISequentialStream, IUnknown);
QUARRY_INTERFACE_TRAITS(IStream, ISequentialStream);
QUARRY_INTERFACE_TRAITS(IStorage, IUnknown);
QUARRY_INTERFACE_TRAITS(IPersist, IUnknown);
QUARRY_INTERFACE_TRAITS(IPersistStream, IPersist);
QUARRY_INTERFACE_TRAITS(IPersistStreamInit, IPersist);
QUARRY_INTERFACE_TRAITS(IPersistStorage, IPersist);
QUARRY_INTERFACE_TRAITS(IPersistPropertyBag, IPersist);
QUARRY_INTERFACE_TRAITS(IPropertyBag, IUnknown);
QUARRY_INTERFACE_TRAITS(IErrorLog, IUnknown);
QUARRY_INTERFACE_TRAITS(IConnectionPointContainer, IUnknown);
QUARRY_INTERFACE_TRAITS(IConnectionPoint, IUnknown);
QUARRY_INTERFACE_TRAITS(IEnumConnectionPoints, IUnknown);
QUARRY_INTERFACE_TRAITS(IEnumConnections, IUnknown);
QUARRY_INTERFACE_TRAITS(IPropertyNotifySink, IUnknown);
QUARRY_INTERFACE_TRAITS(IProvideClassInfo, IUnknown);
QUARRY_INTERFACE_TRAITS(IProvideClassInfo2, IProvideClassInfo);
QUARRY_INTERFACE_TRAITS(IObjectSafety, IUnknown);
QUARRY_INTERFACE_TRAITS(IObjectWithSite, IUnknown);
QUARRY_INTERFACE_TRAITS(IServiceProvider, IUnknown);
QUARRY_INTERFACE_TRAITS(ISpecifyPropertyPages, IUnknown);
QUARRY_INTERFACE_TRAITS(IAdviseSink, IUnknown);
QUARRY_INTERFACE_TRAITS(IAdviseSinkEx, IAdviseSink);
QUARRY_INTERFACE_TRAITS(IOleAdviseHolder, IUnknown);
QUARRY_INTERFACE_TRAITS(IDataAdviseHolder, IUnknown);
QUARRY_INTERFACE_TRAITS(IDataObject, IUnknown);
QUARRY_INTERFACE_TRAITS(IOleClientSite, IUnknown);
QUARRY_INTERFACE_TRAITS(IOleObject, IUnknown);
QUARRY_INTERFACE_TRAITS(IOleControl, IUnknown);
QUARRY_INTERFACE_TRAITS(IOleWindow, IUnknown);
QUARRY_INTERFACE_TRAITS(IOleInPlaceObject, IOleWindow);
QUARRY_INTERFACE_TRAITS(IOleInPlaceObjectWindowless, IOleInPlaceObject);
QUARRY_INTERFACE_TRAITS(IOleInPlaceUIWindow, IOleWindow);
QUARRY_INTERFACE_TRAITS(IOleInPlaceFrame, IOleInPlaceUIWindow);
QUARRY_INTERFACE_TRAITS(IOleInPlaceActiveObject, IOleWindow);
QUARRY_INTERFACE_TRAITS(IOleInPlaceSite, IOleWindow);
QUARRY_INTERFACE_TRAITS(IOleInPlaceSiteEx, IOleInPlaceSite);
QUARRY_INTERFACE_TRAITS(IOleInPlaceSiteWindowless, IOleInPlaceSiteEx);
QUARRY_INTERFACE_TRAITS(IViewObject, IUnknown);
QUARRY_INTERFACE_TRAITS(IViewObject2, IViewObject);
QUARRY_INTERFACE_TRAITS(IViewObjectEx, IViewObject2);
QUARRY_INTERFACE_TRAITS(IQuickActivate, IUnknown);
QUARRY_INTERFACE_TRAITS(IPicture, IUnknown);
QUARRY_INTERFACE_TRAITS(IPictureDisp, IDispatch);
QUARRY_INTERFACE_TRAITS(ICatRegister, IUnknown);
QUARRY_INTERFACE_TRAITS(ICatInformation, IUnknown);

// Reference counting and QueryInterface for a class deriving from the listed interfaces. A query
// for IUnknown answers the first interface; a query for a base of a listed interface (IPersist of
// IPersistStreamInit) answers through the first listed interface that has it.
template <class FirstInterface, class... OtherInterfaces>
class ComObjectImpl : public FirstInterface, public OtherInterfaces... {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        if (iid == IID_IUnknown) {
            *object = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
        } else if (!(Match<FirstInterface, FirstInterface>(iid, object) ||
                     (Match<OtherInterfaces, OtherInterfaces>(iid, object) || ...))) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --m_references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    ComObjectImpl() = default;
    virtual ~ComObjectImpl() = default;
    ComObjectImpl(const ComObjectImpl&) = delete;
    ComObjectImpl& operator=(const ComObjectImpl&) = delete;

    // The object's IUnknown (its first interface).
    IUnknown* Identity() { return static_cast<IUnknown*>(static_cast<FirstInterface*>(this)); }

private:
    template <class Top, class Current> bool Match(REFIID iid, void** object) {
        if (iid == InterfaceTraits<Current>::iid) {
            *object = static_cast<Current*>(static_cast<Top*>(this));
            return true;
        }
        using Base = typename InterfaceTraits<Current>::Base;
        if constexpr (!std::is_same_v<Base, void> && !std::is_same_v<Base, IUnknown>)
            return Match<Top, Base>(iid, object);
        return false;
    }

    std::atomic<ULONG> m_references{1};
};

// The answer of a method that hands one value out: E_POINTER without a place to write it, else
// the value written and S_OK.
template <class Out, class Value> HRESULT GiveValue(Out* out, const Value& value) {
    if (out == nullptr)
        return E_POINTER;
    *out = value;
    return S_OK;
}

// An owning interface pointer: releases on destruction and on reset.
template <class Interface> class ComPtr {
public:
    ComPtr() = default;
    // Takes over one reference the caller holds (as from new or an out parameter).
    explicit ComPtr(Interface* pointer) : m_pointer(pointer) {}
    ComPtr(const ComPtr& other) : m_pointer(other.m_pointer) {
        if (m_pointer)
            m_pointer->AddRef();
    }
    ComPtr(ComPtr&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }
    ~ComPtr() { Reset(); }

    // Adds a reference to a pointer the caller only borrows (an argument, another object's member).
    static ComPtr Share(Interface* pointer) {
        if (pointer)
            pointer->AddRef();
        return ComPtr(pointer);
    }

    void Reset() {
        if (m_pointer)
            std::exchange(m_pointer, nullptr)->Release();
    }
    Interface* Get() const { return m_pointer; }
    Interface* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }
    // Releases what is held and gives the address for an out parameter.
    Interface** Receive() {
        Reset();
        return &m_pointer;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }
    // Hands the reference to the caller.
    Interface* Detach() { return std::exchange(m_pointer, nullptr); }
    // A new reference for a caller that takes it over (a getter's out parameter); null stays null.
    Interface* NewReference() const {
        if (m_pointer)
            m_pointer->AddRef();
        return m_pointer;
    }

private:
    Interface* m_pointer = nullptr;
};
