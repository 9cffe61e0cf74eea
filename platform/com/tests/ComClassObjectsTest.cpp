// GUID texts, ProgID <-> CLSID and object creation by CLSID.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <thread>

using quarry::comtest::TemporaryRegistry;

namespace {

// {89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}
constexpr CLSID kClass = {0x89C50E31, 0xCBFE, 0x4AF3, {0xB3, 0x6F, 0xDF, 0xD8, 0xFE, 0x60, 0xAC, 0xD0}};

TEST(ComClassObjects, GuidTextsBothWays) {
    OLECHAR text[39];
    // The count includes the terminator: 38 characters plus NUL need 39 slots, so a 38-slot buffer
    // makes the call return 0.
    EXPECT_EQ(StringFromGUID2(kClass, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}");
    EXPECT_EQ(StringFromGUID2(kClass, text, 38), 0) << "one character short";

    struct Case {
        const char16_t* text;
        HRESULT hr;
    };
    const Case cases[] = {
        {u"{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}", S_OK},
        {u"{89c50e31-cbfe-4af3-b36f-dfd8fe60acd0}", S_OK},             // lower case
        {u"{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD}", CO_E_CLASSSTRING},  // short
        {u"{89C50E31+CBFE-4AF3-B36F-DFD8FE60ACD0}", CO_E_CLASSSTRING}, // wrong separator
        {u"{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACDG}", CO_E_CLASSSTRING}, // not hex
        {u"Not.Registered", CO_E_CLASSSTRING},                         // unknown ProgID
    };
    // Text not in brace form is tried as a ProgID, which needs a registry. With the key absent,
    // "Not.Registered" fails as a class string.
    TemporaryRegistry registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(quarry::comtest::Narrow(c.text));
        // Zeroed so the comparison below runs only on cases that succeed and have filled it.
        CLSID parsed{};
        EXPECT_EQ(CLSIDFromString(c.text, &parsed), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(parsed, kClass);
        }
    }
}

TEST(ComClassObjects, ProgIdsAndClassesThroughTheRegistry) {
    TemporaryRegistry registry;
    Registrar registrar;
    // The script creates the ProgID key with a CLSID value and a ProgID subkey under the class
    // key. NoRemove keeps the shared CLSID key from being deleted on unregistration.
    ASSERT_EQ(registrar.StringRegister(
                  "HKCR { Zentrik.PDF417Control.1 { CLSID = s '{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}' } "
                  "NoRemove CLSID { {89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0} { ProgID = s "
                  "'Zentrik.PDF417Control.1' } } }"),
              S_OK);
    CLSID clsid{};
    // ProgID lookup ignores case, so the lower-case spelling finds the mixed-case key.
    ASSERT_EQ(CLSIDFromProgID(u"zentrik.pdf417control.1", &clsid), S_OK);
    EXPECT_EQ(clsid, kClass);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(kClass, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"Zentrik.PDF417Control.1");
    CoTaskMemFree(progId);
    // IID_IDispatch has no key under CLSID here, so the reverse lookup reports the class as not
    // registered.
    EXPECT_EQ(ProgIDFromCLSID(IID_IDispatch, &progId), REGDB_E_CLASSNOTREG);
    // A backslash would make the ProgID a path of subkeys, so the text is refused as a class
    // string.
    EXPECT_EQ(CLSIDFromProgID(u"a\\b", &clsid), CO_E_CLASSSTRING);

    // The server named by InprocServer32 must load and have DllGetClassObject.
    Dl_info self{};
    // dladdr finds the shared object that holds CoCreateInstance, which is the platform library
    // itself. canonical turns that into an absolute path, so the load step passes and only the
    // entry-point check can fail.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&CoCreateInstance), &self), 0);
    const std::string platformLibrary = std::filesystem::canonical(self.dli_fname).string();
    struct Case {
        const char* what;
        std::string server;
        HRESULT hr;
    };
    // The cases share the registry and run in order. The first runs before any InprocServer32 key
    // exists; each later one overwrites the key's default value before creating.
    const Case cases[] = {
        {"not registered", "", REGDB_E_CLASSNOTREG},
        {"relative path", "libQuarryWidget.so", CO_E_DLLNOTFOUND},
        {"missing file", "/nonexistent/libQuarryWidget.so", CO_E_DLLNOTFOUND},
        {"library without the entry point", platformLibrary, CO_E_ERRORINDLL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.server.empty()) {
            HKEY key = nullptr;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT,
                                      "CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}\\InprocServer32", 0,
                                      nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            // The size counts the terminating NUL, as REG_SZ data does.
            RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(c.server.c_str()),
                           static_cast<DWORD>(c.server.size() + 1));
            RegCloseKey(key);
        }
        ComPtr<IUnknown> object;
        EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, object.ReceiveVoid()),
                  c.hr);
        // On every failure the out pointer must stay empty.
        EXPECT_FALSE(object);
    }
}

// The top byte picks the form. 0x00 is a plain colour returned as is. 0x80 indexes the system
// colour table in the low bits, so 0x1F falls past it. 0x01 (palette index) and 0x02
// (palette-relative) are returned unchanged when no palette is given. Any other top byte is
// invalid.
TEST(OleColor, TranslatesTheOleColourForms) {
    struct Case {
        OLE_COLOR color;
        HRESULT hr;
        COLORREF expected;
    };
    const Case cases[] = {
        {0x000000FF, S_OK, 0x000000FF}, // red stays 0x00BBGGRR
        {0x00FFFFFF, S_OK, 0x00FFFFFF}, // white
        {0x80000005, S_OK, 0x00FFFFFF}, // system window colour
        {0x80000008, S_OK, 0x00000000}, // system window text
        {0x8000000F, S_OK, 0x00C8D0D4}, // system button face
        {0x8000001F, E_INVALIDARG, 0},  // past the system table
        {0x01000003, S_OK, 0x01000003}, // palette index
        {0x02123456, S_OK, 0x02123456}, // palette-relative colour
        {0x7F000000, E_INVALIDARG, 0},  // unknown form
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        // Seeded with a marker and checked only on success, so a failing case's output is not
        // examined.
        COLORREF result = 0xDEADBEEF;
        EXPECT_EQ(OleTranslateColor(c.color, nullptr, &result), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(result, c.expected);
        }
    }
    // A null output pointer is accepted; the colour is still validated.
    EXPECT_EQ(OleTranslateColor(0x80000005, nullptr, nullptr), S_OK);
}

TEST(CodePage, AnsiIsWindows1252) {
    struct Case {
        const char* what;
        std::u16string wide;
        std::string ansi;
        bool usedDefault;
    };
    const Case cases[] = {
        {"ASCII", u"Zentrik PDF417", "Zentrik PDF417", false},
        {"Latin-1 letters", u"caf\u00E9 \u00FF", "caf\xE9 \xFF", false},
        {"the 0x80 row", u"\u20AC\u201A\u0160\u0178", "\x80\x82\x8A\x9F", false},
        {"missing characters", u"\u0100\u4E2D", "??", true},
        {"a surrogate pair is one character", u"a\U0001F600b", "a?b", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BOOL usedDefault = FALSE;
        // A two-call pattern: with a zero-size destination the call returns the bytes needed, and
        // the second call fills a buffer of exactly that size.
        const int size = WideCharToMultiByte(CP_ACP, 0, c.wide.data(), static_cast<int>(c.wide.size()),
                                             nullptr, 0, nullptr, &usedDefault);
        std::string ansi(static_cast<size_t>(size), '\0');
        EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, c.wide.data(), static_cast<int>(c.wide.size()), ansi.data(),
                                      size, nullptr, &usedDefault),
                  size);
        EXPECT_EQ(ansi, c.ansi);
        EXPECT_EQ(usedDefault != FALSE, c.usedDefault);
        // Only lossless cases can round-trip; a '?' cannot come back as the original character.
        if (!c.usedDefault) {
            std::u16string back(c.wide.size(), u'\0');
            EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()), back.data(),
                                          static_cast<int>(back.size())),
                      static_cast<int>(c.wide.size()));
            EXPECT_EQ(back, c.wide);
        }
    }
    // A destination one byte too small gets nothing beyond its size and the call fails.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Length -1 makes the terminator part of the input, so "abcd" needs 5 bytes and a 4-byte
    // destination fails with 0.
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, small, 4, nullptr, nullptr), 0);
    char fits[5];
    EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, u"abcd", -1, fits, 5, nullptr, nullptr), 5);
    EXPECT_STREQ(fits, "abcd");
    char16_t wide[3];
    // C3 A9 decode to one character, U+00E9, and the lone FF becomes U+FFFD, so three bytes give
    // two UTF-16 units.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9\xFF", 3, wide, 3), 2) << "bad UTF-8 becomes U+FFFD";
    EXPECT_EQ(wide[0], u'\u00E9');
    EXPECT_EQ(wide[1], u'\uFFFD');
    EXPECT_EQ(GetACP(), 1252u);

    // The default is saved and put back at the end, so later tests on this thread see it
    // unchanged.
    const LCID kept = GetThreadLocale();
    EXPECT_EQ(kept, 0x0409u);
    EXPECT_TRUE(SetThreadLocale(0x0407));
    EXPECT_EQ(GetThreadLocale(), 0x0407u);
    LCID otherThread = 0;
    // A new thread starts with the default, which shows that SetThreadLocale changed only the
    // calling thread.
    std::thread([&] { otherThread = GetThreadLocale(); }).join();
    EXPECT_EQ(otherThread, 0x0409u) << "the locale is the thread's own";
    // LOCALE_SYSTEM_DEFAULT is a request, not a value: the thread reads back the default, 0x0409.
    EXPECT_TRUE(SetThreadLocale(LOCALE_SYSTEM_DEFAULT));
    EXPECT_EQ(GetThreadLocale(), 0x0409u);
    SetThreadLocale(kept);
}

} // namespace
