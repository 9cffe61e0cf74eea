// The registry store: its functions, its file, its reload and its sharing with other processes.
#include "ComTestSupport.h"

#include <quarry/com/Registrar.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using quarry::comtest::ClassesKeyExists;
using quarry::comtest::ReadClassesString;
using quarry::comtest::ReadRegistryString;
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
    // The lock file stays beside the store; no temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(registry.Folder()))
        EXPECT_TRUE(entry.path().filename() == "registry.dat" ||
                    entry.path().filename() == "registry.dat.lock")
            << entry.path();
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
             << "V @ 1 41004200000000\n"       // "AB"
             << "V =broken 1 4\n"              // odd hex: skipped
             << "K HKEY_NOWHERE\\Bad\n"        // unknown root: skipped
             << "V @ 1 4300000000\n"           // belongs to no key
             << "K HKEY_CLASSES_ROOT\\%ZZ\n"   // bad escape: skipped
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

// Processes that share the store: a child calls only the registry (as is safe after fork in a
// process that may have threads) and reports through its exit status.
template <class Body> pid_t StartProcess(Body body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body() ? 0 : 1);
    return child;
}

bool Succeeded(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One byte through a pipe; a closed pipe ends the wait as well, so no process waits forever.
void Signal(int pipeEnd) {
    const char byte = 1;
    (void)!write(pipeEnd, &byte, 1);
}
void Await(int pipeEnd) {
    char byte = 0;
    (void)!read(pipeEnd, &byte, 1);
}

bool WriteUserValue(const std::string& path, const std::string& text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const LONG status = RegSetValueExA(key, "Writer", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                       static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

constexpr int kWriters = 8;
constexpr int kKeysPerWriter = 40;

std::string WriterKey(int writer, int key) {
    return "Software\\Quarry\\Writer" + std::to_string(writer) + "\\Key" + std::to_string(key);
}
std::string WriterText(int writer, int key) {
    return "w" + std::to_string(writer) + "k" + std::to_string(key);
}

// A writer's keys one change at a time, or all in one registrar script (one batch, one save).
bool WriteWriterKeys(int writer, bool oneScript) {
    if (!oneScript) {
        for (int key = 0; key < kKeysPerWriter; ++key) {
            if (!WriteUserValue(WriterKey(writer, key), WriterText(writer, key)))
                return false;
        }
        return true;
    }
    std::string script =
        "HKCU { NoRemove Software { NoRemove Quarry { NoRemove Writer" + std::to_string(writer) + " {";
    for (int key = 0; key < kKeysPerWriter; ++key)
        script += " Key" + std::to_string(key) + " { val Writer = s '" + WriterText(writer, key) + "' }";
    script += " } } } }";
    Registrar registrar;
    return registrar.StringRegister(script.c_str()) == S_OK;
}

TEST(ComRegistry, KeepsTheKeysOfProcessesWritingAtOnce) {
    struct Case {
        const char* what;
        bool oddWritersUseOneScript;
    };
    const Case cases[] = {
        // every writer saves after each key, under the lock
        {"a change at a time", false},
        // half of them hold the lock for a whole batch while the others wait
        {"batches among single changes", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        // The parent's store has read the file before the children change it.
        ASSERT_TRUE(WriteUserValue("Software\\Quarry\\Parent", "before"));
        std::vector<pid_t> children;
        for (int writer = 0; writer < kWriters; ++writer) {
            const bool oneScript = c.oddWritersUseOneScript && writer % 2 == 1;
            children.push_back(StartProcess([=] { return WriteWriterKeys(writer, oneScript); }));
        }
        for (pid_t child : children)
            EXPECT_TRUE(Succeeded(child));
        ASSERT_TRUE(WriteUserValue("Software\\Quarry\\Parent", "after"));

        const std::string saved = FileText(registry.File());
        std::vector<std::string> missing;
        for (int writer = 0; writer < kWriters; ++writer) {
            for (int key = 0; key < kKeysPerWriter; ++key) {
                const std::string path = WriterKey(writer, key);
                if (ReadRegistryString(HKEY_CURRENT_USER, path, "Writer") != WriterText(writer, key) ||
                    saved.find("K HKEY_CURRENT_USER\\" + path + "\n") == std::string::npos)
                    missing.push_back(path);
            }
        }
        EXPECT_TRUE(missing.empty()) << missing.size() << " keys missing, the first " << missing.front();
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, "Software\\Quarry\\Parent", "Writer"), "after");
    }
}

TEST(ComRegistry, KeepsAKeyWrittenWhileAnotherProcessHoldsTheFile) {
    TemporaryRegistry registry;
    ASSERT_TRUE(WriteUserValue("Software\\First", "1"));
    std::ifstream held(registry.File(), std::ios::binary);
    ASSERT_TRUE(held.is_open());
    int toChild[2], toParent[2];
    ASSERT_EQ(pipe(toChild), 0);
    ASSERT_EQ(pipe(toParent), 0);
    // The child reads the store, lets the parent write, then writes on what it read before.
    const pid_t child = StartProcess([&] {
        close(toChild[1]);
        close(toParent[0]);
        const bool readFirst = ReadRegistryString(HKEY_CURRENT_USER, "Software\\First", "Writer") == "1";
        Signal(toParent[1]);
        Await(toChild[0]);
        return readFirst && WriteUserValue("Software\\Third", "3");
    });
    close(toChild[0]);
    close(toParent[1]);
    Await(toParent[0]);
    EXPECT_TRUE(WriteUserValue("Software\\Second", "2"));
    Signal(toChild[1]);
    close(toChild[1]);
    close(toParent[0]);
    EXPECT_TRUE(Succeeded(child));
    EXPECT_TRUE(WriteUserValue("Software\\Fourth", "4"));

    const std::string saved = FileText(registry.File());
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"Software\\First", "1"},  // written before both held the file
        {"Software\\Second", "2"}, // written by the parent while the child held its copy
        {"Software\\Third", "3"},  // written by the child on a copy older than the parent's change
        {"Software\\Fourth", "4"}, // written by the parent after the child's change
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(ReadRegistryString(HKEY_CURRENT_USER, c.key, "Writer"), c.text);
        EXPECT_NE(saved.find(std::string("K HKEY_CURRENT_USER\\") + c.key + "\n"), std::string::npos);
    }
}

TEST(ComRegistry, ReadsCrLfLinesAndNeverReplacesAFileItDoesNotRecognise) {
    struct Case {
        const char* what;
        std::string content;
        const char* good; // the value the store reads from the file
        LONG writeStatus;
        const char* kept; // what a saved file still holds of the old one
    };
    const Case cases[] = {
        // saved by a Windows editor: its keys are read, and kept by the next write
        {"CR LF", "QUARRYREG1\r\nK HKEY_CLASSES_ROOT\\Good\r\nV @ 1 41004200000000\r\n", "AB", ERROR_SUCCESS,
         "K HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n"},
        // another program's file: left as it is
        {"unknown header", "[Good]\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", "<missing>",
         ERROR_BADDB, ""},
        // a later format of this one: left as it is
        {"later format", "QUARRYREG2\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", "<missing>",
         ERROR_BADDB, ""},
        // nothing to lose
        {"empty file", "", "<missing>", ERROR_SUCCESS, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        std::ofstream(registry.File(), std::ios::binary) << c.content;
        EXPECT_EQ(ReadClassesString("Good"), c.good);

        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  c.writeStatus);
        EXPECT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "Set", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
                  c.writeStatus);
        EXPECT_EQ(ReadClassesString("Good"), c.good);
        if (c.writeStatus == ERROR_SUCCESS) {
            RegCloseKey(key);
            const std::string saved = FileText(registry.File());
            EXPECT_NE(saved.find(c.kept), std::string::npos) << saved;
            EXPECT_NE(saved.find("K HKEY_CLASSES_ROOT\\New\n"), std::string::npos) << saved;
        } else {
            EXPECT_EQ(key, nullptr);
            EXPECT_FALSE(ClassesKeyExists("New")) << "reads see an empty store";
            EXPECT_EQ(FileText(registry.File()), c.content) << "the file is left byte for byte";
        }
    }
}

} // namespace
