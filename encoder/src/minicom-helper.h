// The in-house object model: interfaces with a query operation and a reference count, shaped
// after COM but independent of its run time.
//
// An implementation class derives from ComObject<Derived, Interfaces...>, which puts the
// interfaces first (in map order) and ComObjectRoot last, builds the interface map from the
// interface list and gives every interface one QueryInterface, AddRef and Release for the whole
// object. Objects start with the count 0; the creator takes the first reference by querying.
#pragma once

#include <quarry/system/WinTypes.h>

#include <cstdint>

namespace vantrel2 {

// The base interface; its three slots come first in every interface of the model. Objects are
// never deleted through an interface pointer, only by the Release that drops the last reference.
class IObjectBase {
public:
    // Returns S_OK with the interface in *object and one reference added, or E_NOINTERFACE,
    // E_POINTER or E_INVALIDARG with *object unchanged.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    // Adds one reference; returns the new count.
    virtual ULONG AddRef() = 0;
    // Drops one reference; at 0 deletes the object and returns 0, otherwise the new count.
    virtual ULONG Release() = 0;

protected:
    ~IObjectBase() = default;
};

// Root of every implementation class: the reference count and the virtual destructor.
class ComObjectRoot {
public:
    ComObjectRoot() = default;
    ComObjectRoot(const ComObjectRoot&) = delete;
    ComObjectRoot& operator=(const ComObjectRoot&) = delete;
    virtual ~ComObjectRoot() = default;

protected:
    LONG m_refCount = 0;
};

// A query function of an interface map entry: answers the query itself and returns 0 when it
// has (filling *object and adding the reference), anything else to let the walk go on.
using InterfaceQueryFunction = HRESULT (*)(void* pThis, REFIID iid, void** object, intptr_t offset);

// One entry of a class's interface map. pFunc is kPlainInterfaceEntry when the interface lies at
// `offset` bytes from the object start, null in the entry that ends the map, otherwise a query
// function. The first entry is a plain entry: the interface that answers for IUnknown.
struct InterfaceMapEntry {
    const IID* piid;
    intptr_t offset;
    InterfaceQueryFunction pFunc;
};

// The marker value 1 of a plain entry.
inline InterfaceQueryFunction PlainInterfaceEntry() {
    return reinterpret_cast<InterfaceQueryFunction>(static_cast<uintptr_t>(1));
}

// The table-driven query over an interface map: S_OK, E_INVALIDARG (pThis or pEntries null,
// tested first), E_POINTER (object null) or E_NOINTERFACE. *object is written only on success.
HRESULT InternalQueryInterface(void* pThis, const InterfaceMapEntry* pEntries, REFIID iid, void** object);

// Identifier of an interface of the model; each interface header specialises it.
template <class Interface> struct InterfaceId;

// Implements the three base operations of every interface in Interfaces for the class Derived.
template <class Derived, class... Interfaces> class ComObject : public Interfaces..., public ComObjectRoot {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        return InternalQueryInterface(static_cast<void*>(this), InterfaceMap(), iid, object);
    }

    ULONG AddRef() override { return static_cast<ULONG>(++m_refCount); }

    ULONG Release() override {
        const LONG count = --m_refCount;
        if (count == 0) {
            delete static_cast<ComObjectRoot*>(this);
            return 0;
        }
        return static_cast<ULONG>(count);
    }

    // The class's interface map: one plain entry per interface in order, then the end entry.
    // The offsets are the same for every object of the class; the first object to be queried
    // measures them on itself.
    const InterfaceMapEntry* InterfaceMap() {
        static const InterfaceMapEntry kMap[] = {
            {&InterfaceId<Interfaces>::kIid, OffsetOf<Interfaces>(), PlainInterfaceEntry()}...,
            {nullptr, 0, nullptr},
        };
        return kMap;
    }

private:
    template <class Interface> intptr_t OffsetOf() {
        Interface* part = this;
        return reinterpret_cast<char*>(part) - reinterpret_cast<char*>(this);
    }
};

} // namespace vantrel2
