/*
 * Backs the test fixture: before each test, SetUp points the registry at a file in that test's
 * temporary folder, loads the control library, and registers the control, so controls can then be
 * created by ProgID through the COM runtime. The other functions are host-side helpers that read
 * back what the control left behind: the thread's error information, registry strings and keys,
 * stream and metafile bytes, and the persisted stream saved or loaded through IPersistStreamInit.
 */
#include "TestHost.h"

#include <quarry/com/ComBase.h>
#include <quarry/com/OleAutomation.h>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace quarrywidget_test {

const WidgetLibrary& LoadWidgetLibrary() {
    // The function-local static runs this loader once per process, and every later call returns
    // the same struct; if dlopen fails, the handle and every entry point stay null.
    static WidgetLibrary library = [] {
        WidgetLibrary loaded;
        // With QUARRY_BIN_DIR unset, the library path is "./libQuarryWidget.so", which
        // weakly_canonical makes absolute.
        const char* binDir = std::getenv("QUARRY_BIN_DIR");
        loaded.path =
            std::filesystem::weakly_canonical(std::string(binDir ? binDir : ".") + "/libQuarryWidget.so");
        // RTLD_NOW resolves all symbols at load, so a missing dependency fails here rather than in
        // the middle of a test.
        loaded.handle = dlopen(loaded.path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (loaded.handle) {
            // Each entry point is looked up separately and is null if it is not exported; SetUp
            // checks only DllRegisterServer.
            loaded.DllCanUnloadNow = reinterpret_cast<HRESULT (*)()>(dlsym(loaded.handle, "DllCanUnloadNow"));
            loaded.DllGetClassObject = reinterpret_cast<HRESULT (*)(REFCLSID, REFIID, void**)>(
                dlsym(loaded.handle, "DllGetClassObject"));
            loaded.DllRegisterServer =
                reinterpret_cast<HRESULT (*)()>(dlsym(loaded.handle, "DllRegisterServer"));
            loaded.DllUnregisterServer =
                reinterpret_cast<HRESULT (*)()>(dlsym(loaded.handle, "DllUnregisterServer"));
        }
        return loaded;
    }();
    return library;
}

void ControlHostTest::SetUp() {
    // Must come before registration so that DllRegisterServer writes into this test's own folder;
    // the final 1 overwrites the path left by the previous test.
    setenv("QUARRY_REGISTRY_FILE", m_folder.File("registry.dat").c_str(), 1);
    const WidgetLibrary& library = LoadWidgetLibrary();
    ASSERT_NE(library.handle, nullptr) << dlerror();
    ASSERT_NE(library.DllRegisterServer, nullptr);
    ASSERT_EQ(library.DllRegisterServer(), S_OK);
    // Clearing the thread's error object before and after each test keeps one test's error from
    // being read by TakeErrorInfo in the next.
    SetErrorInfo(0, nullptr);
}

void ControlHostTest::TearDown() {
    SetErrorInfo(0, nullptr);
}

// Both checks are EXPECTs, so a failure is recorded and null can still be returned; callers assert
// the pointer is not null and own the returned reference.
IPDF417Control* ControlHostTest::CreateControl(const char16_t* progId) {
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(progId, &clsid), S_OK);
    IPDF417Control* control = nullptr;
    EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPDF417Control,
                               reinterpret_cast<void**>(&control)),
              S_OK);
    return control;
}

std::string GuidText(const GUID& guid) {
    OLECHAR buffer[40] = {};
    // 40 characters hold the 38-character braced GUID plus its terminator.
    StringFromGUID2(guid, buffer, 40);
    return Narrow(buffer);
}

ErrorInfoSeen TakeErrorInfo() {
    ErrorInfoSeen seen;
    IErrorInfo* info = nullptr;
    // S_FALSE or a null pointer both mean there is no error information, and present stays false;
    // GetErrorInfo also clears the thread's error object, so a second call sees nothing.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return seen;
    seen.present = true;
    info->GetGUID(&seen.iid);
    Bstr source;
    info->GetSource(source.out());
    seen.source = source.str();
    Bstr description;
    info->GetDescription(description.out());
    seen.description = description.str();
    info->Release();
    return seen;
}

RegistryValue ReadRegistryString(const std::string& keyPath, const char16_t* valueName) {
    RegistryValue value;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return value;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes a null buffer only to learn the size in bytes; values whose type is
    // not REG_SZ are left unread.
    if (RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
        // The two extra zero bytes give a terminator even when the stored string lacks one.
        std::vector<BYTE> data(size + 2, 0);
        if (RegQueryValueExW(key, valueName, nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
            value.present = true;
            // Bytes are paired little-endian into UTF-16 units, and copying stops at the first
            // zero unit; for example, the units 'A', 'B', 0 give "AB". An odd trailing byte is
            // skipped by the i + 1 < size test.
            for (DWORD i = 0; i + 1 < size; i += 2) {
                const char16_t c = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
                if (c == 0)
                    break;
                value.text.push_back(c);
            }
        }
    }
    // The key is closed on every path after a successful open, including a missing value or a
    // wrong type.
    RegCloseKey(key);
    return value;
}

bool RegistryKeyExists(const std::string& keyPath) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(keyPath).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<unsigned char> StreamBytes(IStream* stream) {
    std::vector<unsigned char> bytes;
    LARGE_INTEGER start{};
    start.QuadPart = 0;
    // Seeking to the start first means a stream left at its end by Save is still read whole; if
    // the seek fails, the result is empty.
    if (FAILED(stream->Seek(start, STREAM_SEEK_SET, nullptr)))
        return bytes;
    unsigned char buffer[256];
    ULONG read = 0;
    // Reads in 256-byte pieces until Read fails or returns zero bytes.
    while (SUCCEEDED(stream->Read(buffer, sizeof(buffer), &read)) && read > 0)
        bytes.insert(bytes.end(), buffer, buffer + read);
    return bytes;
}

std::vector<unsigned char> SaveControl(IPDF417Control* control, BOOL clearDirty) {
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    EXPECT_EQ(persist->Save(stream.Get(), clearDirty), S_OK);
    return StreamBytes(stream.Get());
}

HRESULT LoadControl(IPDF417Control* control, const std::vector<unsigned char>& bytes) {
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    ComPtr<IStream> stream(StreamFromBytes(bytes));
    // Load's result is returned unchecked, so tests can expect a failure for bad bytes.
    return persist->Load(stream.Get());
}

std::vector<unsigned char> EnhMetaFileBytes(HENHMETAFILE metafile) {
    // The first call asks only for the size; a handle that is not live gives 0, which leaves the
    // vector empty and skips the copy.
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    if (!bytes.empty())
        GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    return bytes;
}

// ASSERT failures here return only from this helper, so a caller keeps running after one unless it
// checks for a fatal failure.
void SetModuleHeightExample(IPDF417Control* control) {
    Bstr width(u"50 hm");
    ASSERT_EQ(control->put_ModuleWidth(width.get()), S_OK);
    ASSERT_EQ(control->put_YHeight(2.3), S_OK);
    ASSERT_EQ(control->put_TargetDPI(2400), S_OK);
    ASSERT_EQ(control->put_Rows(3), S_OK);
}

HRESULT CountingAdviseSink::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IAdviseSink) {
        *ppv = static_cast<IAdviseSink*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

} // namespace quarrywidget_test
