// The registry store: its functions, its file and its reload.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <unistd.h>
#include <vector>

using quarry::comtest::ClassesKeyExists;
using quarry::comtest::ReadClassesString;
using quarry::comtest::TemporaryRegistry;

namespace {

std::string FileText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteValue(const char* path, const char* name, DWORD type, const void* data, DWORD size) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST(ComRegistry, SavesToItsFileAndReadsItBack) {
    TemporaryRegistry registry;
    const DWORD number = 0x20191;
    WriteValue("CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}", nullptr, REG_SZ, "Zentrik PDF417Control", 22);
    WriteValue("CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}\\InprocServer32", "ThreadingModel", REG_SZ,
               "Apartment", 10);
    WriteValue("Odd Name\\with space%", "bits", REG_DWORD, &number, 4);
    WriteValue("Odd Name", "caf\xE9", REG_SZ, "\x80 5", 4); // Windows-1252: euro sign, e acute

    ASSERT_TRUE(std::filesystem::exists(registry.File()));
    for (const auto& entry : std::filesystem::directory_iterator(registry.Folder()))
        EXPECT_EQ(entry.path().filename(), "registry.dat") << "no temporary file is left behind";
    const std::string saved = FileText(registry.File());

    // Point the store at another file and back: it reloads what was saved.
    const std::filesystem::path other = registry.Folder() / "other.dat";
    setenv("QUARRY_REGISTRY_FILE", other.c_str(), 1);
    EXPECT_EQ(ReadClassesString("CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}"), "<missing>");
    setenv("QUARRY_REGISTRY_FILE", registry.File().c_str(), 1);

    struct Case {
        const char* path;
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        // default value, case-insensitive key names
        {"clsid\\{89c50e31-cbfe-4af3-b36f-dfd8fe60acd0}", "", "Zentrik PDF417Control"},
        // named value
        {"CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}\\InprocServer32", "threadingmodel", "Apartment"},
        // names and data outside ASCII survive the file
        {"Odd Name", "caf\xE9", "\x80 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadClassesString(c.path, c.name), c.expected);
    }
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Odd Name\\with space%", 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD type = 0, value = 0, size = sizeof value;
    EXPECT_EQ(RegQueryValueExA(key, "bits", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(value, number);
    RegCloseKey(key);

    // The wide form sees the euro sign as U+20AC.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Odd Name", 0, KEY_READ, &key), ERROR_SUCCESS);
    char16_t wide[8] = {};
    size = sizeof wide;
    EXPECT_EQ(RegQueryValueExW(key, u"caf\u00E9", nullptr, &type, reinterpret_cast<BYTE*>(wide), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(wide), u"\u20AC 5");
    RegCloseKey(key);
    EXPECT_EQ(FileText(registry.File()), saved) << "reading does not rewrite the file";
}

TEST(ComRegistry, ChecksSizesHandlesAndKeyDeletion) {
    TemporaryRegistry registry;
    WriteValue("Root\\A", nullptr, REG_SZ, "a", 2);
    WriteValue("Root\\B\\Deep", nullptr, REG_SZ, "deep", 5);

    HKEY root = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Root", 0, KEY_READ, &root), ERROR_SUCCESS);
    char name[2] = {};
    DWORD length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(root, 0, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_STREQ(name, "A");
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(root, 1, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    length = sizeof name;
    EXPECT_EQ(RegEnumKeyExA(root, 2, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    HKEY a = nullptr;
    ASSERT_EQ(RegOpenKeyExA(root, "A", 0, KEY_READ, &a), ERROR_SUCCESS);
    char small[1];
    DWORD size = sizeof small;
    EXPECT_EQ(RegQueryValueExA(a, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 2u) << "the size needed comes back";
    size = 0;
    EXPECT_EQ(RegQueryValueExA(a, nullptr, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 2u);
    RegCloseKey(a);

    EXPECT_EQ(RegDeleteKeyA(HKEY_CLASSES_ROOT, "Root\\B"), ERROR_ACCESS_DENIED) << "a key with subkeys stays";
    EXPECT_EQ(RegDeleteTreeA(HKEY_CLASSES_ROOT, "Root\\B"), ERROR_SUCCESS);
    EXPECT_FALSE(ClassesKeyExists("Root\\B\\Deep"));
    EXPECT_EQ(RegDeleteKeyA(root, "A"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(root, "A"), ERROR_FILE_NOT_FOUND);
    RegCloseKey(root);
    EXPECT_EQ(RegCloseKey(root), ERROR_INVALID_HANDLE) << "a closed handle is not live";
    EXPECT_EQ(RegOpenKeyExA(root, "A", 0, KEY_READ, &a), ERROR_INVALID_HANDLE);

    const std::string longName(300, 'x');
    HKEY ignored = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, longName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                              &ignored, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST(ComRegistry, SkipsDamagedLinesOfItsFile) {
    TemporaryRegistry registry;
    {
        std::ofstream file(registry.File(), std::ios::binary);
        file << "QUARRYREG1\n"
             << "K HKEY_CLASSES_ROOT\\Good\n"
             << "V @ 1 41004200000000\n"     // "AB"
             << "V =broken 1 4\n"            // odd hex: skipped
             << "K HKEY_NOWHERE\\Bad\n"      // unknown root: skipped
             << "V @ 1 4300000000\n"         // belongs to no key
             << "K HKEY_CLASSES_ROOT\\%ZZ\n" // bad escape: skipped
             << "K HKEY_CLASSES_ROOT\\A%5CB\n" // a backslash inside a key name: skipped
             << "K HKEY_CLASSES_ROOT\\N%00L\n" // a NUL inside a key name: skipped
             << "garbage line\n";
    }
    EXPECT_EQ(ReadClassesString("Good"), "AB");
    EXPECT_EQ(ReadClassesString("Good", "broken"), "<missing>");
    EXPECT_FALSE(ClassesKeyExists("Bad"));

    // Saved again, the file holds only what loaded: no key splits in two, none is unreachable.
    WriteValue("Good", "more", REG_SZ, "C", 2);
    const std::string saved = FileText(registry.File());
    EXPECT_EQ(saved.find("A\\B"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("N%00L"), std::string::npos) << saved;
}

TEST(ComRegistry, ReportsAnUnwritableFileAndNeverFollowsALinkInPlaceOfItsTemporary) {
    TemporaryRegistry registry;
    const std::filesystem::path victim = registry.Folder() / "victim.txt";
    {
        std::ofstream file(victim);
        file << "keep me";
    }
    const std::string temporary = registry.File().string() + ".tmp." + std::to_string(getpid());
    std::filesystem::create_symlink(victim, temporary);
    WriteValue("Linked", nullptr, REG_SZ, "x", 2);
    EXPECT_EQ(FileText(victim), "keep me");
    EXPECT_EQ(ReadClassesString("Linked"), "x");
    EXPECT_NE(FileText(registry.File()).find("Linked"), std::string::npos);

    const std::filesystem::path underAFile = victim / "registry.dat";
    setenv("QUARRY_REGISTRY_FILE", underAFile.c_str(), 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Lost", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(key, nullptr);
}

} // namespace
