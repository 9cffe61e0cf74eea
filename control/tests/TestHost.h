// A small COM host for the control's tests: a temporary registry, the control's library loaded by
// path, controls created through the runtime by ProgID, and a few host-side objects (sinks,
// streams) that record what the control does.
#pragma once

#include "IPDF417Control.h"

#include <quarry/StreamTestHelpers.h>
#include <quarry/TestBstr.h>
#include <quarry/TestFiles.h>
#include <quarry/TestText.h>
#include <quarry/com/CodePages.h>
#include <quarry/com/ComObjectImpl.h>
#include <quarry/com/OleControl.h>
#include <quarry/com/Registry.h>
#include <quarry/com/Streams.h>
#include <quarry/gdi/Gdi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarrywidget_test {

// The exported entry points of libQuarryWidget.so.
struct WidgetLibrary {
    void* handle = nullptr;
    std::string path;
    HRESULT (*DllCanUnloadNow)() = nullptr;
    HRESULT (*DllGetClassObject)(REFCLSID, REFIID, void**) = nullptr;
    HRESULT (*DllRegisterServer)() = nullptr;
    HRESULT (*DllUnregisterServer)() = nullptr;
};

// Loads the library once per process (it stays loaded, as COM keeps in-process servers).
const WidgetLibrary& LoadWidgetLibrary();

// Every test runs against a registry file of its own in a fresh temporary folder (m_folder, removed
// with the fixture), with the control registered.
class ControlHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A new control created from a ProgID through the runtime.
    IPDF417Control* CreateControl(const char16_t* progId = u"Zentrik.PDF417Control.1");

    quarry::testsupport::TempFolder m_folder{"quarrywidget-test"};
};

// Text helpers.
using quarry::testsupport::Narrow;
using quarry::testsupport::Wide;
std::string GuidText(const GUID& guid);

using quarry::testsupport::Bstr;

// The error information the thread holds after a failed call.
struct ErrorInfoSeen {
    bool present = false;
    GUID iid{};
    std::u16string source;
    std::u16string description;
};
ErrorInfoSeen TakeErrorInfo();

// Registry reads (HKEY_CLASSES_ROOT); present is false when the key or value is missing.
struct RegistryValue {
    bool present = false;
    std::u16string text;
};
RegistryValue ReadRegistryString(const std::string& keyPath, const char16_t* valueName = nullptr);
bool RegistryKeyExists(const std::string& keyPath);

// The bytes of a memory stream from its start.
std::vector<unsigned char> StreamBytes(IStream* stream);
using quarry::testsupport::StreamFromBytes;

// The control's persisted stream, saved through IPersistStreamInit into a new memory stream, and
// a load of such bytes.
std::vector<unsigned char> SaveControl(IPDF417Control* control, BOOL clearDirty = TRUE);
HRESULT LoadControl(IPDF417Control* control, const std::vector<unsigned char>& bytes);

// The EMF file image of an enhanced metafile (empty for a handle that is not live).
std::vector<unsigned char> EnhMetaFileBytes(HENHMETAFILE metafile);

// Gives a control the properties of the module-height example: ModuleWidth "50 hm", YHeight 2.3,
// TargetDPI 2400 and three rows. 50 x 2.3 is 114.99999999999999 in double, so the integer module
// height is 114 (snapped: 114), and the three rows are 342 hundredths of a millimetre high.
void SetModuleHeightExample(IPDF417Control* control);

// An advise sink that counts the view and data changes it is told of. A test's own sink may derive
// from it to do more with a change than count it.
class CountingAdviseSink : public IAdviseSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refCount; }
    ULONG STDMETHODCALLTYPE Release() override { return --m_refCount; }
    void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override { ++dataChanges; }
    void STDMETHODCALLTYPE OnViewChange(DWORD aspect, LONG index) override {
        ++viewChanges;
        lastAspect = aspect;
        lastIndex = index;
    }
    void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
    void STDMETHODCALLTYPE OnSave() override {}
    void STDMETHODCALLTYPE OnClose() override {}

    int viewChanges = 0;
    int dataChanges = 0;
    DWORD lastAspect = 0;
    LONG lastIndex = 0;
    ULONG m_refCount = 1; // lives on the test's stack; never deleted through Release
};

} // namespace quarrywidget_test
