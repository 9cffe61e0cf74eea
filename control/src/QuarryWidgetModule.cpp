/*
 * Provides the in-process COM server entry points for the control's single class. It hands out one
 * class factory, made on first request and then kept, and reports from the lock count whether the
 * library may unload. Registration runs the app-id script, the class script, the component
 * categories and the type library, in that order, stopping at the first failure. Removal undoes
 * the same steps in reverse order.
 */
#include "QuarryWidgetModule.h"

#include "AnsiText.h"
#include "ClassFactory.h"
#include "QuarryWidgetIds.h"
#include "Resources.h"
#include "TypeLibrary.h"

#include <quarry/com/ComponentCategories.h>
#include <quarry/com/Registrar.h>
#include <quarry/com/TypeLibDescription.h>

#include <dlfcn.h>

#include <climits>
#include <cstdlib>
#include <string>

namespace quarrywidget {

namespace {

// The categories the class implements, in the order they are registered.
CATID kImplementedCategories[] = {
    CATID_PersistsToStreamInit, CATID_PersistsToStorage, CATID_Programmable,
    CATID_Insertable,           CATID_Control,           CATID_SafeForScripting,
    CATID_SafeForInitializing,
};
// Derived from the array, so adding a category needs no other change; seven categories give 7.
constexpr ULONG kCategoryCount = sizeof(kImplementedCategories) / sizeof(kImplementedCategories[0]);

} // namespace

CQuarryWidgetModule& Module() {
    // A function-local static is built on the first call, and C++ makes that first construction
    // thread-safe.
    static CQuarryWidgetModule module;
    return module;
}

HRESULT CQuarryWidgetModule::DllCanUnloadNow() const {
    return GetLockCount() == 0 ? S_OK : S_FALSE;
}

HRESULT CQuarryWidgetModule::DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (rclsid != CLSID_PDF417Control)
        return CLASS_E_CLASSNOTAVAILABLE;
    // The mutex stops two concurrent first requests from each creating a factory.
    std::lock_guard<std::mutex> guard(m_factoryMutex);
    if (!m_classFactory) {
        // On failure m_classFactory stays empty, so a later request tries to create it again.
        HRESULT hr = CreateQuarryWidgetClassFactory(m_classFactory.Receive());
        if (FAILED(hr))
            return hr;
    }
    return m_classFactory->QueryInterface(riid, ppv);
}

std::string CQuarryWidgetModule::ModulePath() {
    Dl_info info{};
    // dladdr on an address inside this library finds the shared object that holds it. When that
    // fails, an empty path becomes the MODULE replacement.
    if (dladdr(reinterpret_cast<void*>(&Module), &info) == 0 || !info.dli_fname)
        return std::string();
    char resolved[PATH_MAX];
    // realpath resolves relative paths and symbolic links; if it fails, the name the loader
    // reported is used as given.
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

HRESULT CQuarryWidgetModule::RunScript(int resourceId, bool doRegister, bool withMiscStatus) {
    const char* script = FindRegistryScript(resourceId);
    if (!script)
        return E_UNEXPECTED;
    Registrar registrar;
    // 40 characters hold a braced GUID string of 38 characters plus its terminator.
    // StringFromGUID2 returns 0 when the buffer is too small.
    OLECHAR appId[40] = {};
    if (StringFromGUID2(APPID_QuarryWidget, appId, 40) == 0)
        return E_UNEXPECTED;
    HRESULT hr = registrar.AddReplacement(u"APPID", appId);
    if (SUCCEEDED(hr))
        hr = registrar.AddReplacement(u"MODULE", WideFromNarrow(ModulePath()).c_str());
    // Only the class script receives OLEMISC; both app-id script calls pass false.
    if (SUCCEEDED(hr) && withMiscStatus)
        hr = registrar.AddReplacement(u"OLEMISC",
                                      WideFromNarrow(std::to_string(kQuarryWidgetMiscStatus)).c_str());
    if (FAILED(hr))
        return hr;
    // The same script text serves both directions; the registrar either writes or deletes its
    // keys.
    return doRegister ? registrar.StringRegister(script) : registrar.StringUnregister(script);
}

HRESULT CQuarryWidgetModule::UpdateRegistry(bool doRegister) {
    return RunScript(kRegistryScriptClass, doRegister, true);
}

HRESULT CQuarryWidgetModule::RegisterCategories(bool doRegister) {
    ComPtr<ICatRegister> categories;
    const HRESULT hr = CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_ICatRegister, categories.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    return doRegister ? categories->RegisterClassImplCategories(CLSID_PDF417Control, kCategoryCount,
                                                                kImplementedCategories)
                      : categories->UnRegisterClassImplCategories(CLSID_PDF417Control, kCategoryCount,
                                                                  kImplementedCategories);
}

HRESULT CQuarryWidgetModule::RegisterTypeLibrary() {
    ComPtr<ITypeLib> typeLib;
    const HRESULT hr = GetQuarryWidgetTypeLib(typeLib.Receive());
    if (FAILED(hr))
        return hr;
    const std::u16string path = WideFromNarrow(ModulePath());
    return RegisterTypeLib(typeLib.Get(), path.c_str(), nullptr);
}

HRESULT CQuarryWidgetModule::UnregisterTypeLibrary() {
    const TypeLibDescription& library = QuarryWidgetTypeLibDescription();
    return UnRegisterTypeLib(library.libid, library.majorVersion, library.minorVersion, library.lcid,
                             library.syskind);
}

HRESULT CQuarryWidgetModule::DllRegisterServer() {
    HRESULT hr = RunScript(kRegistryScriptAppId, true, false);
    if (SUCCEEDED(hr))
        hr = UpdateRegistry(true);
    if (SUCCEEDED(hr))
        hr = RegisterCategories(true);
    if (SUCCEEDED(hr))
        hr = RegisterTypeLibrary();
    // Folds any success code, such as S_FALSE, into S_OK.
    return FAILED(hr) ? hr : S_OK;
}

HRESULT CQuarryWidgetModule::DllUnregisterServer() {
    // Steps run in the reverse of DllRegisterServer's order, so the app-id entries go last.
    HRESULT hr = RegisterCategories(false);
    if (SUCCEEDED(hr))
        hr = UpdateRegistry(false);
    if (SUCCEEDED(hr))
        hr = UnregisterTypeLibrary();
    if (SUCCEEDED(hr))
        hr = RunScript(kRegistryScriptAppId, false, false);
    return FAILED(hr) ? hr : S_OK;
}

} // namespace quarrywidget
