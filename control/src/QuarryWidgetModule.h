// The control's server module: the lock count that DllCanUnloadNow reads, the class object of the
// one class in the object map, and registration (the two registry scripts, the component
// categories and the type library).
#pragma once

#include <quarry/com/ComBase.h>
#include <quarry/com/ComObjectImpl.h>

#include <atomic>
#include <mutex>
#include <string>

namespace quarrywidget {

class CQuarryWidgetModule {
public:
    CQuarryWidgetModule() = default;
    CQuarryWidgetModule(const CQuarryWidgetModule&) = delete;
    CQuarryWidgetModule& operator=(const CQuarryWidgetModule&) = delete;

    // Live objects and class-factory locks each hold the module.
    LONG Lock() { return ++m_lockCount; }
    LONG Unlock() { return --m_lockCount; }
    LONG GetLockCount() const { return m_lockCount.load(); }

    // S_OK when nothing holds the module, else S_FALSE.
    HRESULT DllCanUnloadNow() const;

    // The class object of CLSID_PDF417Control (made on the first request and kept) queried for
    // riid; CLASS_E_CLASSNOTAVAILABLE for any other class.
    HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv);

    // Registration and its removal; each stops at the first failure and returns it.
    HRESULT DllRegisterServer();
    HRESULT DllUnregisterServer();

    // Runs the class's script (103) with the replacements OLEMISC, APPID and MODULE.
    HRESULT UpdateRegistry(bool doRegister);

    // The full path of the library this module lives in.
    static std::string ModulePath();

private:
    HRESULT RunScript(int resourceId, bool doRegister, bool withMiscStatus);
    HRESULT RegisterCategories(bool doRegister);
    HRESULT RegisterTypeLibrary();
    HRESULT UnregisterTypeLibrary();

    std::atomic<LONG> m_lockCount{0};
    std::mutex m_factoryMutex;
    ComPtr<IClassFactory> m_classFactory;
};

// The module of this library (one per loaded copy of the code).
CQuarryWidgetModule& Module();

// Holds the module for as long as it lives. An object declares it as its first member, so that it
// is the last thing the object lets go: once the count reaches zero a host may unload the library
// from another thread, and none of its code may still be running.
class ModuleLock {
public:
    ModuleLock() { Module().Lock(); }
    ~ModuleLock() { Module().Unlock(); }
    ModuleLock(const ModuleLock&) = delete;
    ModuleLock& operator=(const ModuleLock&) = delete;
};

} // namespace quarrywidget
