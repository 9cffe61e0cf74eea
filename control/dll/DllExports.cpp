// The four COM entry points of libQuarryWidget.so and its load hook. No exception crosses them.
#include "QuarryWidgetModule.h"

#include <quarry/com/ComBase.h>

#include <new>

using quarrywidget::Module;

namespace {

constexpr DWORD kProcessAttach = 1;

// Process attach: the module object is built before this runs; a module that could not be built
// refuses the load. Every other reason succeeds.
BOOL DllMain(void* /*instance*/, DWORD reason, void* /*reserved*/) {
    if (reason == kProcessAttach) {
        try {
            Module();
        } catch (...) {
            return FALSE;
        }
    }
    return TRUE;
}

__attribute__((constructor)) void OnLibraryLoad() {
    DllMain(nullptr, kProcessAttach, nullptr);
}

} // namespace

extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() {
    return Module().DllCanUnloadNow();
}

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid,
                                                                            void** ppv) {
    try {
        return Module().DllGetClassObject(rclsid, riid, ppv);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() {
    try {
        return Module().DllRegisterServer();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer() {
    try {
        return Module().DllUnregisterServer();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}
