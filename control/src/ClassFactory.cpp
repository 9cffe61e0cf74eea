#include "ClassFactory.h"

#include "QuarryWidgetModule.h"
#include "QuarryWidgetObj.h"

#include <atomic>
#include <new>

namespace quarrywidget {

namespace {

class QuarryWidgetClassFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG count = --m_refCount;
        if (count == 0)
            delete this;
        return count;
    }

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

private:
    std::atomic<ULONG> m_refCount{1};
};

} // namespace

HRESULT CreateQuarryWidgetClassFactory(IClassFactory** factory) {
    if (!factory)
        return E_POINTER;
    *factory = new (std::nothrow) QuarryWidgetClassFactory();
    return *factory ? S_OK : E_OUTOFMEMORY;
}

} // namespace quarrywidget
