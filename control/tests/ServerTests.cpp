// The control's library as a COM server: its exports, registration and its removal, creation by
// ProgID and the lock count.
#include "TestHost.h"

#include <quarry/AllocationWalk.h>
#include <quarry/TestFiles.h>
#include <quarry/com/ComponentCategories.h>
#include <quarry/com/TypeLibDescription.h>
#include <quarry/system/VersionResource.h>

#include <algorithm>
#include <dlfcn.h>
#include <set>
#include <sstream>

namespace quarrywidget_test {
namespace {

// Key paths relative to HKEY_CLASSES_ROOT. Several tests below build subkey paths from them.
const std::string kClsidKey = "CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}";
const std::string kAppIdKey = "AppID\\{2F71FC0E-C53C-4629-8E68-64F1F8174177}";
const std::string kTypeLibKey = "TypeLib\\{AED63BD7-6DB9-4C8F-AB5A-A853CAFDD4CD}";

using ServerTest = ControlHostTest;

// dlsym on the loaded library's handle must resolve exactly the four COM entry points. The load
// hook, the encoder's functions and the measurement parser must not resolve.
TEST_F(ServerTest, ExportsOnlyTheFourEntryPoints) {
    const WidgetLibrary& library = LoadWidgetLibrary();
    struct Case {
        const char* name;
        bool exported;
    } const cases[] = {
        {"DllCanUnloadNow", true}, // the four COM entry points
        {"DllGetClassObject", true},      {"DllRegisterServer", true},
        {"DllUnregisterServer", true},    {"DllMain", false}, // the load hook stays inside
        {"PDF417Encode", false},                              // the compiled-in encoder's exports stay hidden
        {"PDF417GetErrorMessage", false}, {"ParseMeasurement", false}, // and so do the length units
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // dlsym returns null for a name the library does not export, so the comparison turns each
        // lookup into a yes or no.
        EXPECT_EQ(dlsym(library.handle, c.name) != nullptr, c.exported);
    }
}

// Reads back the values that registration wrote. A null value name reads the key's default value.
// The InprocServer32 path must be the path of the loaded library, and ToolboxBitmap32 is that path
// followed by ", 102".
TEST_F(ServerTest, RegistrationWritesTheScriptsKeys) {
    const std::string module = LoadWidgetLibrary().path;
    struct Case {
        std::string key;
        const char16_t* value; // null: the default value
        std::string expected;
    } const cases[] = {
        // script 101: the application identifier
        {kAppIdKey, nullptr, "QuarryWidget"},
        {"AppID\\QuarryWidget.DLL", u"AppID", "{2F71FC0E-C53C-4629-8E68-64F1F8174177}"},
        // script 103: the two ProgIDs
        {"Zentrik.PDF417Control.1", nullptr, "Zentrik PDF417Control"},
        {"Zentrik.PDF417Control.1\\CLSID", nullptr, "{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}"},
        {"Zentrik.PDF417Control", nullptr, "Zentrik PDF417Control"},
        {"Zentrik.PDF417Control\\CLSID", nullptr, "{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}"},
        {"Zentrik.PDF417Control\\CurVer", nullptr, "Zentrik.PDF417Control.1"},
        // script 103: the class key and its subkeys
        {kClsidKey, nullptr, "Zentrik PDF417Control"},
        {kClsidKey, u"AppID", "{2F71FC0E-C53C-4629-8E68-64F1F8174177}"},
        {kClsidKey + "\\ProgID", nullptr, "Zentrik.PDF417Control.1"},
        {kClsidKey + "\\VersionIndependentProgID", nullptr, "Zentrik.PDF417Control"},
        {kClsidKey + "\\InprocServer32", nullptr, module},
        {kClsidKey + "\\InprocServer32", u"ThreadingModel", "Apartment"},
        {kClsidKey + "\\ToolboxBitmap32", nullptr, module + ", 102"},
        {kClsidKey + "\\MiscStatus", nullptr, "0"},
        {kClsidKey + "\\MiscStatus\\1", nullptr, "131473"},
        {kClsidKey + "\\TypeLib", nullptr, "{AED63BD7-6DB9-4C8F-AB5A-A853CAFDD4CD}"},
        {kClsidKey + "\\Version", nullptr, "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // ASSERT stops the test at a missing value before its text is compared with the
        // expectation.
        const RegistryValue value = ReadRegistryString(c.key, c.value);
        ASSERT_TRUE(value.present);
        EXPECT_EQ(Narrow(value.text), c.expected);
    }
    // Keys without values, the seven categories and the type library.
    const std::string keys[] = {
        kClsidKey + "\\Programmable",
        kClsidKey + "\\Control",
        kClsidKey + "\\Implemented Categories\\{0DE86A53-2BAA-11CF-A229-00AA003D7352}",
        kClsidKey + "\\Implemented Categories\\{0DE86A52-2BAA-11CF-A229-00AA003D7352}",
        kClsidKey + "\\Implemented Categories\\{40FC6ED5-2438-11CF-A3DB-080036F12502}",
        kClsidKey + "\\Implemented Categories\\{40FC6ED3-2438-11CF-A3DB-080036F12502}",
        kClsidKey + "\\Implemented Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}",
        kClsidKey + "\\Implemented Categories\\{7DD95801-9882-11CF-9FA9-00AA006C42C4}",
        kClsidKey + "\\Implemented Categories\\{7DD95802-9882-11CF-9FA9-00AA006C42C4}",
        kTypeLibKey + "\\1.0",
    };
    // These keys carry no value that the test checks, so only their existence is tested.
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(RegistryKeyExists(key));
    }
}

// The standard category manager answers from the registry, so this checks the registered
// categories through a second reader. IsClassOfCategories gets three implemented categories and no
// required ones, and S_OK means the class has all three.
TEST_F(ServerTest, CategoriesAreSeenByTheCategoryManager) {
    ComPtr<ICatInformation> information;
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ICatInformation, information.ReceiveVoid()),
              S_OK);
    CATID implemented[] = {CATID_Control, CATID_SafeForScripting, CATID_SafeForInitializing};
    EXPECT_EQ(information->IsClassOfCategories(CLSID_PDF417Control, 3, implemented, 0, nullptr), S_OK);
}

TEST_F(ServerTest, TypeLibraryIsRegisteredUnderItsLibid) {
    ComPtr<ITypeLib> typeLib;
    // Loads version 1.0 with locale 0 through the registry, which shows that the LIBID key points
    // at a loadable library.
    ASSERT_EQ(LoadRegTypeLib(LIBID_QuarryWidgetLib, 1, 0, 0, typeLib.Receive()), S_OK);
    TLIBATTR* attributes = nullptr;
    // GetLibAttr hands out a structure that must go back through ReleaseTLibAttr once the checks
    // are done.
    ASSERT_EQ(typeLib->GetLibAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, LIBID_QuarryWidgetLib);
    EXPECT_EQ(attributes->wMajorVerNum, 1);
    EXPECT_EQ(attributes->wMinorVerNum, 0);
    typeLib->ReleaseTLibAttr(attributes);
    // The library describes exactly three types.
    EXPECT_EQ(typeLib->GetTypeInfoCount(), 3u);
}

// Unregistration removes every key that registration wrote except the AppID and CLSID roots. After
// it, the independent ProgID no longer resolves to a CLSID.
TEST_F(ServerTest, UnregistrationKeepsTheRootsAndRemovesTheRest) {
    ASSERT_EQ(LoadWidgetLibrary().DllUnregisterServer(), S_OK);
    struct Case {
        std::string key;
        bool remains;
    } const cases[] = {
        {"AppID", true}, // NoRemove roots
        {"CLSID", true},
        {kAppIdKey, false}, // script 101
        {"AppID\\QuarryWidget.DLL", false},
        {kClsidKey, false}, // the class key with all its subkeys
        {kClsidKey + "\\InprocServer32", false},
        {"Zentrik.PDF417Control", false}, // the ProgIDs
        {"Zentrik.PDF417Control.1", false},
        {kTypeLibKey + "\\1.0", false}, // the type library
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(RegistryKeyExists(c.key), c.remains);
    }
    CLSID clsid{};
    EXPECT_NE(CLSIDFromProgID(u"Zentrik.PDF417Control", &clsid), S_OK);
}

// Creates a foreign subkey below the Control key and another below the class key itself.
// Registering again must drop both, while the Control and Implemented Categories keys come back
// from the script.
TEST_F(ServerTest, RegisteringAgainReplacesTheForceRemoveKeys) {
    HKEY key = nullptr;
    // RegCreateKeyExW returns a Win32 error code rather than an HRESULT, hence the comparison with
    // ERROR_SUCCESS.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(kClsidKey + "\\Control\\Stray").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(kClsidKey + "\\Leftover").c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_EQ(LoadWidgetLibrary().DllRegisterServer(), S_OK);
    EXPECT_FALSE(RegistryKeyExists(kClsidKey + "\\Control\\Stray"));
    EXPECT_FALSE(RegistryKeyExists(kClsidKey + "\\Leftover"));
    EXPECT_TRUE(RegistryKeyExists(kClsidKey + "\\Control"));
    EXPECT_TRUE(RegistryKeyExists(kClsidKey + "\\Implemented Categories"));
}

TEST_F(ServerTest, RegistrationReportsARegistryThatCannotBeWritten) {
    // The registry file would have to live below an ordinary file.
    const std::string blocker = m_folder.File("not-a-folder");
    // Creates an ordinary file where the registry file's folder would have to be, so writing the
    // registry file cannot succeed.
    FILE* file = fopen(blocker.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fclose(file);
    // The third argument 1 overwrites any earlier value, so registration uses the blocked path.
    setenv("QUARRY_REGISTRY_FILE", (blocker + "/registry.dat").c_str(), 1);
    // Only FAILED is checked. The test does not fix which failure status comes back.
    EXPECT_TRUE(FAILED(LoadWidgetLibrary().DllRegisterServer()));
}

// The key paths of a registry file: its key lines ("K " and the path).
std::set<std::string> StoreKeys(const std::string& text) {
    // Lines that do not start with "K " are skipped. For example, the line "K
    // HKEY_CLASSES_ROOT\CLSID" yields "HKEY_CLASSES_ROOT\CLSID". rfind with start 0 tests for a
    // prefix without searching the rest of the line.
    std::set<std::string> keys;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("K ", 0) == 0)
            keys.insert(line.substr(2));
    return keys;
}

// The keys right below HKEY_CLASSES_ROOT\folder.
std::set<std::string> KeysBelow(const std::set<std::string>& keys, const std::string& folder) {
    // A key counts only if it starts with the prefix and has no further backslash after it. With
    // folder TypeLib, "HKEY_CLASSES_ROOT\TypeLib\{x}" is kept and
    // "HKEY_CLASSES_ROOT\TypeLib\{x}\1.0" is not.
    const std::string prefix = "HKEY_CLASSES_ROOT\\" + folder + "\\";
    std::set<std::string> below;
    for (const std::string& key : keys)
        if (key.rfind(prefix, 0) == 0 && key.find('\\', prefix.size()) == std::string::npos)
            below.insert(key);
    return below;
}

// Memory running out while registering: S_OK only with the whole registration in the file, and
// a failure that says memory ran out. Each run starts from an empty store; each step of the
// registration is one batch, saved whole or not at all, and the steps before a failure stay. On
// disk after a failure: no key that a whole registration does not write, and the type library's
// key together with every interface key or none of them.
TEST_F(ServerTest, RegistrationIsWholeOrSaysMemoryRanOut) {
    // A first registration into an empty store gives the reference file that every run under the
    // walk is compared with.
    const std::string store = m_folder.File("registry.dat");
    std::remove(store.c_str());
    ASSERT_EQ(LoadWidgetLibrary().DllRegisterServer(), S_OK);
    const std::string whole = quarry::testsupport::ReadFileText(store);
    ASSERT_FALSE(whole.empty());
    const std::set<std::string> wholeKeys = StoreKeys(whole);
    const std::set<std::string> typeLibKeys = KeysBelow(wholeKeys, "TypeLib");
    const std::set<std::string> interfaceKeys = KeysBelow(wholeKeys, "Interface");
    // Exactly one key directly below TypeLib and at least one directly below Interface, so the
    // pairing check below has something to pair.
    ASSERT_EQ(typeLibKeys.size(), 1u);
    ASSERT_FALSE(interfaceKeys.empty());
    // Deletes the store before each run, so no run inherits keys from the one before.
    const auto registerServer = [&] {
        std::remove(store.c_str());
        return LoadWidgetLibrary().DllRegisterServer();
    };
    // A successful run must produce a file identical to the reference. A failed run must be one in
    // which an allocation was refused and must report running out of memory in one of the two
    // forms.
    const auto check = [&](HRESULT hr, bool refused) {
        if (hr == S_OK) {
            EXPECT_EQ(quarry::testsupport::ReadFileText(store), whole);
            return;
        }
        EXPECT_TRUE(refused);
        EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY))
            << std::hex << hr;
        const std::set<std::string> keys = StoreKeys(quarry::testsupport::ReadFileText(store));
        // std::includes needs sorted ranges, which std::set provides. It tests that the keys on
        // disk are a subset of the whole registration's keys.
        EXPECT_TRUE(std::includes(wholeKeys.begin(), wholeKeys.end(), keys.begin(), keys.end()))
            << "a key that a whole registration does not write";
        // The type library's key decides: every interface key must be present exactly when that
        // key is present.
        const bool typeLib = keys.count(*typeLibKeys.begin()) != 0;
        for (const std::string& key : interfaceKeys)
            EXPECT_EQ(keys.count(key) != 0, typeLib) << key << " apart from the type library's key";
    };
    quarry::testsupport::WalkBothWays(registerServer, check);
}

// Level 9 is the default, which shows that each ProgID produced a freshly constructed control.
TEST_F(ServerTest, BothProgIdsCreateTheControl) {
    for (const char16_t* progId : {u"Zentrik.PDF417Control", u"Zentrik.PDF417Control.1"}) {
        SCOPED_TRACE(Narrow(progId));
        ComPtr<IPDF417Control> control(CreateControl(progId));
        ASSERT_NE(control.Get(), nullptr);
        LONG level = 0;
        EXPECT_EQ(control->get_SecurityLevel(&level), S_OK);
        EXPECT_EQ(level, 9);
    }
}

TEST_F(ServerTest, ClassObjectOnlyForTheControlClass) {
    const WidgetLibrary& library = LoadWidgetLibrary();
    ComPtr<IClassFactory> factory;
    // Both requests for the class object return the same pointer.
    EXPECT_EQ(library.DllGetClassObject(CLSID_PDF417Control, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    ComPtr<IClassFactory> again;
    EXPECT_EQ(library.DllGetClassObject(CLSID_PDF417Control, IID_IClassFactory, again.ReceiveVoid()), S_OK);
    EXPECT_EQ(factory.Get(), again.Get()); // made once and kept
    // Starts as a nonzero pointer, so the check below shows that the failing call cleared it.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(library.DllGetClassObject(IID_IPDF417Control, IID_IClassFactory, &other),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(other, nullptr);
    // Aggregation asks for IUnknown only.
    IUnknown* inner = nullptr;
    // The factory's own pointer only stands in as a non-null outer object, which together with an
    // interface other than IUnknown must be refused.
    EXPECT_EQ(factory->CreateInstance(reinterpret_cast<IUnknown*>(factory.Get()), IID_IPDF417Control,
                                      reinterpret_cast<void**>(&inner)),
              CLASS_E_NOAGGREGATION);
}

// The raw pointers and explicit Release calls let the test check the count between steps. Two
// objects hold the module until the second one is released. Two locks need two unlocks. The kept
// class object never counts.
TEST_F(ServerTest, CanUnloadOnlyWithoutObjectsAndLocks) {
    const WidgetLibrary& library = LoadWidgetLibrary();
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(library.DllGetClassObject(CLSID_PDF417Control, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    EXPECT_EQ(library.DllCanUnloadNow(), S_OK); // the kept class object does not hold the module

    IPDF417Control* first = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPDF417Control, reinterpret_cast<void**>(&first)), S_OK);
    IPDF417Control* second = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPDF417Control, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(library.DllCanUnloadNow(), S_FALSE);
    first->Release();
    EXPECT_EQ(library.DllCanUnloadNow(), S_FALSE);
    second->Release();
    EXPECT_EQ(library.DllCanUnloadNow(), S_OK);

    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(library.DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(library.DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(library.DllCanUnloadNow(), S_OK);
}

// A host may call DllCanUnloadNow on another thread at any moment. While a control lets go of what
// it holds (here its view sink), it must still hold the module, or the library could be unloaded
// under the code that is running.
TEST_F(ServerTest, ControlHoldsTheModuleUntilItHasLetGoOfEverything) {
    // A probe that asks DllCanUnloadNow at the moment its last reference goes. It is a stack
    // object, so its count starts at zero and nothing deletes it when the count falls to zero.
    class UnloadProbeSink final : public IAdviseSink {
    public:
        explicit UnloadProbeSink(const WidgetLibrary& library) : m_library(library) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
            if (riid != IID_IUnknown && riid != IID_IAdviseSink) {
                *ppv = nullptr;
                return E_NOINTERFACE;
            }
            *ppv = static_cast<IAdviseSink*>(this);
            AddRef();
            return S_OK;
        }
        void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override {}
        void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override {}
        void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
        void STDMETHODCALLTYPE OnSave() override {}
        void STDMETHODCALLTYPE OnClose() override {}
        ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
        ULONG STDMETHODCALLTYPE Release() override {
            if (--m_references == 0)
                answerAtLastRelease = m_library.DllCanUnloadNow();
            return m_references;
        }
        // Starts as E_UNEXPECTED, so a count that never reaches zero shows up as a failed
        // comparison.
        HRESULT answerAtLastRelease = E_UNEXPECTED;

    private:
        const WidgetLibrary& m_library;
        ULONG m_references = 0;
    };
    const WidgetLibrary& library = LoadWidgetLibrary();
    // No object or lock may be alive before the probe starts, or the answers below would say
    // nothing.
    ASSERT_EQ(library.DllCanUnloadNow(), S_OK);
    UnloadProbeSink sink(library);
    {
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        ComPtr<IViewObject> view;
        ASSERT_EQ(control->QueryInterface(IID_IViewObject, view.ReceiveVoid()), S_OK);
        ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &sink), S_OK);
    }
    // The control released the sink while it was being destroyed at the end of the block, and at
    // that moment the module was still held. Once the control is gone, the library may unload.
    EXPECT_EQ(sink.answerAtLastRelease, S_FALSE);
    EXPECT_EQ(library.DllCanUnloadNow(), S_OK);
}

// The command the README gives for registering the control from a shell, run as a user would.
TEST_F(ServerTest, RegistrationCommandRegistersAndRemovesTheControl) {
    const std::string library = LoadWidgetLibrary().path;
    // The tool is expected in the same folder as the library.
    const std::string command = library.substr(0, library.rfind('/')) + "/quarryregsvr";
    // Points the registry at a fresh file, so the check that follows starts with no class key.
    setenv("QUARRY_REGISTRY_FILE", m_folder.File("by-command.dat").c_str(), 1);
    ASSERT_FALSE(RegistryKeyExists(kClsidKey));

    using quarry::testsupport::RunProgram;
    // Exit code 0 for registering and for the -u removal. Every failure case below must exit with
    // 1.
    EXPECT_EQ(RunProgram({command, "QuarryWidget.dll"}), 0);
    EXPECT_EQ(ReadRegistryString(kClsidKey + "\\InprocServer32").text, Wide(library));
    EXPECT_TRUE(RegistryKeyExists("Zentrik.PDF417Control.1"));
    EXPECT_EQ(RunProgram({command, "-u", "QuarryWidget.dll"}), 0);
    EXPECT_FALSE(RegistryKeyExists(kClsidKey));
    EXPECT_FALSE(RegistryKeyExists("Zentrik.PDF417Control.1"));

    struct Case {
        const char* what;
        std::vector<std::string> arguments;
    } const failures[] = {
        {"no library named", {}},
        {"a library that does not load", {"NoSuchServer.dll"}},
        {"a library that is no COM server", {"quarryplatform.dll"}},
        {"an unknown option", {"-x", "QuarryWidget.dll"}},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.what);
        // The command goes first, as argv[0] would, and the case's arguments follow.
        std::vector<std::string> argv{command};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        EXPECT_EQ(RunProgram(argv), 1);
    }
}

// Each version doubleword packs two 16-bit parts, the high one in the upper half. So the file
// version reads 4.0.0.3703 and the product version 4.1.1.0.
TEST_F(ServerTest, LibraryCarriesItsVersionBlock) {
    const std::string path = LoadWidgetLibrary().path;
    DWORD handle = 0;
    // The size call also fills the handle that GetFileVersionInfoA takes next.
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The root path "\\" returns the fixed-size part of the block.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", reinterpret_cast<LPVOID*>(&fixed), &length));
    EXPECT_EQ(fixed->dwFileVersionMS, (4u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (0u << 16) | 3703u);
    EXPECT_EQ(fixed->dwProductVersionMS, (4u << 16) | 1u);
    EXPECT_EQ(fixed->dwProductVersionLS, (1u << 16) | 0u);
    struct Case {
        const char* path;
        const char* expected;
    } const cases[] = {
        {"\\StringFileInfo\\040904B0\\FileDescription", "Zentrik PDF417 Control"},
        {"\\StringFileInfo\\040904B0\\InternalName", "QuarryWidget.dll"},
        {"\\StringFileInfo\\040904B0\\OriginalFilename", "QuarryWidget.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        char* text = nullptr;
        // Each string lives under the string table that the path names, and VerQueryValueA hands
        // back a pointer into the block itself.
        ASSERT_TRUE(VerQueryValueA(block.data(), c.path, reinterpret_cast<LPVOID*>(&text), &length));
        EXPECT_STREQ(text, c.expected);
    }
}

} // namespace
} // namespace quarrywidget_test
