/*
 * Serves the control's class object. CreateInstance passes every request, an aggregating outer
 * unknown included, straight to CQuarryWidgetObj::CreateInstance. LockServer turns each host lock
 * or unlock into one call on the module's Lock or Unlock.
 */
#include "ClassFactory.h"

#include "QuarryWidgetModule.h"
#include "QuarryWidgetObj.h"

#include <quarry/com/ComObjectImpl.h>

#include <new>

namespace quarrywidget {

namespace {

class QuarryWidgetClassFactory final : public ComObjectImpl<IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) override {
        return CQuarryWidgetObj::CreateInstance(pUnkOuter, riid, ppv);
    }

    HRESULT STDMETHODCALLTYPE LockServer(BOOL fLock) override {
        if (fLock)
            Module().Lock();
        else
            Module().Unlock();
        return S_OK;
    }
};

} // namespace

HRESULT CreateQuarryWidgetClassFactory(IClassFactory** factory) {
    if (!factory)
        return E_POINTER;
    *factory = new (std::nothrow) QuarryWidgetClassFactory();
    // A failed nothrow allocation leaves *factory null, so E_OUTOFMEMORY never comes with a
    // pointer.
    return *factory ? S_OK : E_OUTOFMEMORY;
}

} // namespace quarrywidget
