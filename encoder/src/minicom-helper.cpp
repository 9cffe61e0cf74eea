// The table-driven query of the in-house object model.
#include "minicom-helper.h"

#include <cassert>

namespace vantrel2 {

namespace {

IObjectBase* InterfaceAt(void* pThis, intptr_t offset) {
    // Every interface starts with IObjectBase's slots, so the interface part is its base part.
    return reinterpret_cast<IObjectBase*>(static_cast<char*>(pThis) + offset);
}

HRESULT Answer(IObjectBase* found, void** object) {
    found->AddRef();
    *object = found;
    return S_OK;
}

} // namespace

HRESULT InternalQueryInterface(void* pThis, const InterfaceMapEntry* pEntries, REFIID iid, void** object) {
    if (pThis == nullptr || pEntries == nullptr)
        return E_INVALIDARG;
    assert(pEntries[0].pFunc == PlainInterfaceEntry() && "the first map entry must be a plain entry");
    if (object == nullptr)
        return E_POINTER;

    // IUnknown is answered by the first entry, whatever its kind.
    if (iid == IID_IUnknown)
        return Answer(InterfaceAt(pThis, pEntries[0].offset), object);

    for (const InterfaceMapEntry* entry = pEntries; entry->pFunc != nullptr; ++entry) {
        if (entry->piid == nullptr || *entry->piid != iid)
            continue;
        if (entry->pFunc == PlainInterfaceEntry())
            return Answer(InterfaceAt(pThis, entry->offset), object);
        if (entry->pFunc(pThis, iid, object, entry->offset) == S_OK)
            return S_OK;
    }
    return E_NOINTERFACE;
}

} // namespace vantrel2
