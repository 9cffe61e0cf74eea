// The registry store: its functions, its file, its reload and its sharing with other processes.
#include "ComTestSupport.h"
#include <quarry/AllocationWalk.h>

#include <quarry/com/Registrar.h>

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <fstream>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using quarry::comtest::ClassesKeyExists;
using quarry::comtest::ReadClassesString;
using quarry::comtest::ReadRegistryString;
using quarry::comtest::TemporaryRegistry;
using quarry::comtest::Wide;
using quarry::testsupport::AllocationLimit;
using quarry::testsupport::ReadFileText;

// The sanitizer build runs many times slower: its walks use a smaller store.
#if defined(__SANITIZE_ADDRESS__)
#define QUARRY_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRY_SANITIZED_BUILD 1
#endif
#endif

namespace {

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
    const std::string saved = ReadFileText(registry.File());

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
    EXPECT_EQ(ReadFileText(registry.File()), saved) << "reading does not rewrite the file";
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

TEST(ComRegistry, ReportsAnUnwritableFileAndNeverFollowsALinkInPlaceOfItsTemporary) {
    TemporaryRegistry registry;
    const std::filesystem::path victim = registry.Folder() / "victim.txt";
    {
        std::ofstream file(victim);
        file << "keep me";
    }
    const std::string temporary = registry.File().string() + ".tmp";
    std::filesystem::create_symlink(victim, temporary);
    WriteValue("Linked", nullptr, REG_SZ, "x", 2);
    EXPECT_EQ(ReadFileText(victim), "keep me");
    EXPECT_EQ(ReadClassesString("Linked"), "x");
    EXPECT_NE(ReadFileText(registry.File()).find("Linked"), std::string::npos);

    const std::filesystem::path underAFile = victim / "registry.dat";
    setenv("QUARRY_REGISTRY_FILE", underAFile.c_str(), 1);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "Lost", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(key, nullptr);
}

// A path of `levels` keys: first, then keys named "a".
std::string LevelsPath(size_t levels, const std::string& first = "a") {
    std::string path = first;
    for (size_t level = 1; level < levels; ++level)
        path += "\\a";
    return path;
}

TEST(ComRegistry, RefusesKeysDeeperOrLongerThanTheRegistryHolds) {
    struct Case {
        const char* what;
        size_t handleLevels; // the depth of the key the call starts from (0: the root)
        size_t levels;       // levels the call adds below it
        size_t nameLength;   // of its first new key
        LONG status;
        bool trailingBackslash = false; // after the name, which names the same key
    };
    const Case cases[] = {
        {"as deep as the registry goes", 0, kRegistryMaxDepth, 1, ERROR_SUCCESS},
        {"as deep, with a trailing backslash", 0, kRegistryMaxDepth, 1, ERROR_SUCCESS, true},
        {"one level deeper", 0, kRegistryMaxDepth + 1, 1, ERROR_INVALID_PARAMETER},
        {"600 levels", 0, 600, 1, ERROR_INVALID_PARAMETER},
        {"deeper below an open key", 500, 13, 1, ERROR_INVALID_PARAMETER},
        {"to the depth below an open key", 500, 12, 1, ERROR_SUCCESS},
        {"the longest name", 0, 1, kRegistryMaxKeyName, ERROR_SUCCESS},
        {"a longer name", 0, 1, kRegistryMaxKeyName + 1, ERROR_INVALID_PARAMETER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        HKEY start = HKEY_CLASSES_ROOT;
        if (c.handleLevels > 0) {
            ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, LevelsPath(c.handleLevels).c_str(), 0, nullptr, 0,
                                      KEY_WRITE, nullptr, &start, nullptr),
                      ERROR_SUCCESS);
        }
        WriteValue("Other", nullptr, REG_SZ, "o", 2);
        const std::string before = ReadFileText(registry.File());
        const std::string first(c.nameLength, 'b');
        const std::string path = LevelsPath(c.levels, first) + (c.trailingBackslash ? "\\" : "");
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(start, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  c.status);
        RegCloseKey(key);
        if (c.status != ERROR_SUCCESS) {
            EXPECT_EQ(key, nullptr);
            EXPECT_TRUE(ReadFileText(registry.File()) == before) << "the file stays as it was";
            EXPECT_EQ(RegOpenKeyExA(start, first.substr(0, 1).c_str(), 0, KEY_READ, &key),
                      ERROR_FILE_NOT_FOUND);
        } else {
            // Read again from the file, the key is there.
            setenv("QUARRY_REGISTRY_FILE", (registry.Folder() / "other.dat").c_str(), 1);
            EXPECT_EQ(ReadClassesString("Other"), "<missing>");
            setenv("QUARRY_REGISTRY_FILE", registry.File().c_str(), 1);
            EXPECT_EQ(RegOpenKeyExA(start, path.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
            HKEY same = nullptr;
            EXPECT_EQ(RegOpenKeyExA(key, nullptr, 0, KEY_READ, &same), ERROR_SUCCESS)
                << "the key opens again through its own handle";
            RegCloseKey(same);
            RegCloseKey(key);
        }
        RegCloseKey(start);
    }
}

TEST(ComRegistry, KeepsNamesThatDifferOnlyInAnUnpairedSurrogate) {
    const std::u16string names[] = {
        u"\xD800",       // a lone high surrogate
        u"\xDC00",       // a lone low surrogate
        u"\xFFFD",       // the replacement character itself
        u"x\xD800y",     // inside a name
        u"\xDC00\xD800", // a pair in the wrong order is two lone ones
        u"\xD83D\xDE00", // a valid pair
    };
    TemporaryRegistry registry;
    for (size_t i = 0; i < std::size(names); ++i) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, (u"Sur\\" + names[i]).c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        const std::u16string value = Wide(std::to_string(i));
        ASSERT_EQ(RegSetValueExW(key, names[i].c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(2 * value.size() + 2)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    const std::string saved = ReadFileText(registry.File());
    EXPECT_NE(saved.find("K HKEY_CLASSES_ROOT\\Sur\\%F0%9F%98%80\n"), std::string::npos)
        << "valid UTF-16 is written as UTF-8";

    // Read again from the file, every key and value is its own.
    setenv("QUARRY_REGISTRY_FILE", (registry.Folder() / "other.dat").c_str(), 1);
    EXPECT_FALSE(ClassesKeyExists("Sur"));
    setenv("QUARRY_REGISTRY_FILE", registry.File().c_str(), 1);
    HKEY sur = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, u"Sur", 0, KEY_READ, &sur), ERROR_SUCCESS);
    DWORD subKeys = 0;
    WCHAR name[16];
    for (DWORD length = 16;
         RegEnumKeyExW(sur, subKeys, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         length = 16)
        ++subKeys;
    EXPECT_EQ(subKeys, std::size(names));
    RegCloseKey(sur);
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_CLASSES_ROOT, (u"Sur\\" + names[i]).c_str(), 0, KEY_READ, &key),
                  ERROR_SUCCESS);
        char16_t value[8] = {};
        DWORD size = sizeof value;
        EXPECT_EQ(
            RegQueryValueExW(key, names[i].c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size),
            ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(value), Wide(std::to_string(i)));
        RegCloseKey(key);
    }
    EXPECT_TRUE(ReadFileText(registry.File()) == saved) << "reading does not rewrite the file";
}

// The kind and permissions of a path, not following a link.
mode_t LinkMode(const std::filesystem::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

TEST(ComRegistry, WritesALinkedStoreThroughToItsTargetAndKeepsItsMode) {
    struct Case {
        const char* what;
        const char* link;  // where registry.dat links to (relative to the folder); null: no link
        bool targetExists; // with a key Old
        mode_t mode;       // of the target before and after the write
    };
    const Case cases[] = {
        {"a link to a store in another folder", "elsewhere/real.dat", true, 0600},
        {"an absolute link", "/", true, 0600},
        {"a link to nowhere: the target is created", "elsewhere/new.dat", false, 0600},
        {"a link to a link", "second.lnk", true, 0640},
        {"a store others may read", nullptr, true, 0644},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        std::filesystem::create_directory(registry.Folder() / "elsewhere");
        std::filesystem::path target = registry.File();
        if (c.link != nullptr) {
            std::string link = c.link;
            if (link == "/") {
                link = (registry.Folder() / "elsewhere" / "absolute.dat").string();
            } else if (link == "second.lnk") {
                std::filesystem::create_symlink("elsewhere/real.dat", registry.Folder() / link);
            }
            std::filesystem::create_symlink(link, registry.File());
            target = registry.Folder() / (link == "second.lnk" ? "elsewhere/real.dat" : link);
        }
        if (c.targetExists) {
            std::ofstream(target, std::ios::binary) << "QUARRYREG1\nK HKEY_CLASSES_ROOT\\Old\n";
            ASSERT_EQ(chmod(target.c_str(), c.mode), 0);
        }
        const mode_t linkMode = LinkMode(registry.File());

        WriteValue("New", nullptr, REG_SZ, "n", 2);
        EXPECT_EQ(LinkMode(registry.File()), linkMode) << "a link stays a link";
        EXPECT_EQ(LinkMode(target), S_IFREG | c.mode);
        const std::string saved = ReadFileText(target);
        EXPECT_NE(saved.find("K HKEY_CLASSES_ROOT\\New\n"), std::string::npos) << saved;
        EXPECT_EQ(saved.find("K HKEY_CLASSES_ROOT\\Old\n") != std::string::npos, c.targetExists) << saved;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(registry.Folder()))
            EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
    }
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

// A child that cannot hang the test: a call that blocks ends it with SIGALRM, which fails the test.
template <class Body> pid_t StartGuardedProcess(Body body) {
    return StartProcess([&] {
        alarm(20);
        return body();
    });
}

TEST(ComRegistry, TakesAFifoOrADeviceForAFileItCannotRead) {
    struct Case {
        const char* what;
        const char* store; // in place of the store: "fifo", or a link's target
        const char* lock;  // in place of its lock file: "fifo" or nothing
        const char* good;  // what reads see of the key Good
        LONG writeStatus;
    };
    const Case cases[] = {
        // every call, reads included, would wait for a writer
        {"a FIFO", "fifo", nullptr, "<missing>", ERROR_BADDB},
        // a read would never end
        {"a link to /dev/zero", "/dev/zero", nullptr, "<missing>", ERROR_BADDB},
        // changes are refused, reads go on
        {"a FIFO for the lock", nullptr, "fifo", "AB", ERROR_CANTWRITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        const std::string lock = registry.File().string() + ".lock";
        const std::string content = "QUARRYREG1\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n";
        if (c.store == nullptr) {
            std::ofstream(registry.File(), std::ios::binary) << content;
        } else if (std::string(c.store) == "fifo") {
            ASSERT_EQ(mkfifo(registry.File().c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(c.store, registry.File());
        }
        if (c.lock != nullptr) {
            ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0);
        }
        const mode_t storeMode = LinkMode(registry.File());

        const pid_t child = StartGuardedProcess([&] {
            HKEY key = nullptr;
            return ReadClassesString("Good") == c.good &&
                   RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                   nullptr) == c.writeStatus &&
                   RegSetValueExA(HKEY_CLASSES_ROOT, "Set", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"),
                                  2) == c.writeStatus &&
                   !ClassesKeyExists("New") && ReadClassesString("Good") == c.good;
        });
        EXPECT_TRUE(Succeeded(child)) << "the calls answer at once, with the statuses expected";
        EXPECT_EQ(LinkMode(registry.File()), storeMode) << "nothing is replaced";
        if (c.store == nullptr) {
            EXPECT_EQ(ReadFileText(registry.File()), content);
        }
        EXPECT_FALSE(std::filesystem::exists(registry.File().string() + ".tmp"));
        if (c.store != nullptr && c.store[0] == '/') {
            EXPECT_FALSE(std::filesystem::exists(std::string(c.store) + ".lock"))
                << "no lock beside a device";
        }
    }
}

// While it lives, the files of this process may grow to `limit` bytes at most. With `killed`, the
// write that goes beyond kills the process (SIGXFSZ, no core file); else the write fails.
class FileSizeLimit {
public:
    FileSizeLimit(rlim_t limit, bool killed) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit size = m_previous;
        size.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &size);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_previous); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
};

// The subkeys of HKEY_CLASSES_ROOT\Base with their default values, as text.
std::string BaseListing() {
    std::string listing;
    HKEY base = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "Base", 0, KEY_READ, &base) != ERROR_SUCCESS)
        return "<missing>";
    char name[64];
    for (DWORD index = 0, length = sizeof name;
         RegEnumKeyExA(base, index, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
         ++index, length = sizeof name)
        listing += std::string(name) + "=" + ReadClassesString(std::string("Base\\") + name) + ";";
    RegCloseKey(base);
    return listing;
}

LONG SetDefault(const char* path, const char* text) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return ERROR_BADKEY;
    const LONG status = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 2);
    RegCloseKey(key);
    return status;
}

// A value that makes the store's text larger than the largest block an allocation limit allows,
// while its own bytes fit in one.
constexpr size_t kLargestBlock = 1 << 20;
constexpr size_t kBigValue = kLargestBlock / 2 + 4096;

TEST(ComRegistry, UndoesAChangeThatFailedToSave) {
    struct Change {
        const char* what;
        bool (*change)(LONG status); // true when it failed with status, as a failed save does
    };
    const Change changes[] = {
        {"delete a key", [](LONG status) { return RegDeleteKeyA(HKEY_CLASSES_ROOT, "Base\\k3") == status; }},
        {"delete a tree", [](LONG status) { return RegDeleteTreeA(HKEY_CLASSES_ROOT, "Base") == status; }},
        {"create a key",
         [](LONG status) {
             HKEY key = nullptr;
             return RegCreateKeyExA(HKEY_CLASSES_ROOT, "Base\\k4", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                    nullptr) == status &&
                    key == nullptr;
         }},
        {"set a value", [](LONG status) { return SetDefault("Base\\k1", "x") == status; }},
        {"delete a value",
         [](LONG status) {
             HKEY key = nullptr;
             RegOpenKeyExA(HKEY_CLASSES_ROOT, "Base\\k2", 0, KEY_WRITE, &key);
             const LONG deleted = RegDeleteValueA(key, nullptr);
             RegCloseKey(key);
             return deleted == status;
         }},
        // a registration script is one batch: undone whole
        {"a registration script",
         [](LONG status) {
             Registrar registrar;
             return registrar.StringRegister("HKCR { NoRemove Base { k4 = s 'four' k5 = s 'five' "
                                             "ForceRemove k1 = s 'one again' } }") ==
                    HRESULT_FROM_WIN32(status);
         }},
    };
    struct Fault {
        const char* what;
        bool memory; // else the file size
        LONG status;
    };
    const Fault faults[] = {
        // the write of the file fails
        {"a file size limit", false, ERROR_CANTWRITE},
        // building the file's text throws std::bad_alloc
        {"memory running out", true, ERROR_NOT_ENOUGH_MEMORY},
    };
    const std::vector<BYTE> big(kBigValue, 0xA5);
    for (const Fault& fault : faults) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(fault.what) + ": " + c.what);
            TemporaryRegistry registry;
            WriteValue("Base\\k1", nullptr, REG_SZ, "1", 2);
            WriteValue("Base\\k2", nullptr, REG_SZ, "2", 2);
            WriteValue("Base\\k3", nullptr, REG_SZ, "3", 2);
            // before Base in the file, so that the key saved last still comes last
            WriteValue("Ballast", "blob", REG_BINARY, big.data(), static_cast<DWORD>(big.size()));
            const std::string before = ReadFileText(registry.File());

            // The change fails to save; the same process then saves another change (and does not
            // wait for a lock that it holds itself).
            const pid_t child = StartGuardedProcess([&] {
                const std::string listing = BaseListing();
                bool failed = false;
                if (fault.memory) {
                    AllocationLimit limit(kLargestBlock);
                    failed = c.change(fault.status);
                } else {
                    FileSizeLimit limit(16, false);
                    failed = c.change(fault.status);
                }
                const bool undone = BaseListing() == listing;
                HKEY key = nullptr;
                const bool savesAgain = RegCreateKeyExA(HKEY_CLASSES_ROOT, "Base\\zz", 0, nullptr, 0,
                                                        KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS;
                return failed && undone && savesAgain;
            });
            EXPECT_TRUE(Succeeded(child)) << "the change fails, and this process no longer sees it";
            EXPECT_TRUE(ReadFileText(registry.File()) == before + "K HKEY_CLASSES_ROOT\\Base\\zz\n")
                << "the later save holds only the later change";
        }
    }
}

TEST(ComRegistry, WritersKilledMidSaveLeaveAtMostOneTemporaryFile) {
    TemporaryRegistry registry;
    WriteValue("Base\\k1", nullptr, REG_SZ, "1", 2);
    const std::string before = ReadFileText(registry.File());
    auto temporaries = [&] {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(registry.Folder()))
            count += entry.path().filename().string().find(".tmp") != std::string::npos;
        return count;
    };
    for (int writer = 0; writer < 3; ++writer) {
        SCOPED_TRACE(writer);
        const pid_t child = StartProcess([] {
            FileSizeLimit limit(16, true);
            WriteValue("Base\\k2", nullptr, REG_SZ, "2", 2);
            return true;
        });
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "killed in the middle of its save";
        EXPECT_LE(temporaries(), 1);
        EXPECT_EQ(ReadFileText(registry.File()), before);
    }
    WriteValue("Base\\k3", nullptr, REG_SZ, "3", 2);
    EXPECT_EQ(temporaries(), 0) << "the next save replaces what a killed writer left";
    EXPECT_EQ(ReadClassesString("Base\\k3"), "3");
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
HRESULT WriteWriterKeys(int writer, bool oneScript, int keys = kKeysPerWriter) {
    if (!oneScript) {
        for (int key = 0; key < keys; ++key) {
            if (!WriteUserValue(WriterKey(writer, key), WriterText(writer, key)))
                return E_FAIL;
        }
        return S_OK;
    }
    std::string script =
        "HKCU { NoRemove Software { NoRemove Quarry { NoRemove Writer" + std::to_string(writer) + " {";
    for (int key = 0; key < keys; ++key)
        script += " Key" + std::to_string(key) + " { val Writer = s '" + WriterText(writer, key) + "' }";
    script += " } } } }";
    Registrar registrar;
    return registrar.StringRegister(script.c_str());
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
            children.push_back(StartProcess([=] { return WriteWriterKeys(writer, oneScript) == S_OK; }));
        }
        for (pid_t child : children)
            EXPECT_TRUE(Succeeded(child));
        ASSERT_TRUE(WriteUserValue("Software\\Quarry\\Parent", "after"));

        const std::string saved = ReadFileText(registry.File());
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

TEST(ComRegistry, SavesAnotherThreadsChangeBeforeItReturnsDuringABatch) {
    struct Case {
        const char* what;
        bool batchFails;
    };
    const Case cases[] = {
        // the other thread's changes are on disk when their calls return
        {"the batch saves", false},
        // and stay there when the batch's save fails: the batch undoes only its own keys
        {"the batch's save fails", true},
    };
    constexpr int kBatchKeys = 5000; // a file far beyond the size limit below
    constexpr int kMostChanges = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        ASSERT_TRUE(WriteUserValue("Software\\Quarry\\Parent", "before"));
        const pid_t child = StartGuardedProcess([&] {
            std::optional<FileSizeLimit> limit;
            if (c.batchFails)
                limit.emplace(64 * 1024, false);
            std::atomic<bool> started{false}, batchDone{false};
            int saved = 0, lost = 0;
            // Changes one at a time, from before the batch starts until after it ends.
            std::thread other([&] {
                for (int change = 0; change < kMostChanges && (change == 0 || !batchDone); ++change) {
                    const std::string path = "Software\\Other\\Key" + std::to_string(change);
                    if (WriteUserValue(path, "o")) {
                        ++saved;
                        lost += ReadFileText(registry.File()).find("K HKEY_CURRENT_USER\\" + path + "\n") ==
                                std::string::npos;
                    }
                    started = true;
                }
            });
            while (!started)
                std::this_thread::yield();
            const HRESULT batch = WriteWriterKeys(0, true, kBatchKeys);
            batchDone = true;
            other.join();
            return saved > 0 && lost == 0 &&
                   batch == (c.batchFails ? HRESULT_FROM_WIN32(ERROR_CANTWRITE) : S_OK);
        });
        EXPECT_TRUE(Succeeded(child)) << "every change that returned success is in the file";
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

    const std::string saved = ReadFileText(registry.File());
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

// A store as a user's file may hold it: many keys with a value and a subkey each, and one large
// binary value, written in one save. The walks below read and save it at every allocation of a
// call; the sanitizer build, many times slower, walks a smaller store.
#ifdef QUARRY_SANITIZED_BUILD
constexpr int kProbeKeys = 12;
constexpr size_t kProbeValueSize = 4 * 1024;
#else
constexpr int kProbeKeys = 60;
constexpr size_t kProbeValueSize = 64 * 1024;
#endif

std::string ProbeKey(int key) {
    char name[16];
    std::snprintf(name, sizeof name, "Key%02d", key);
    return name;
}

bool WriteProbeStore() {
    std::string script = "HKCU { NoRemove Software { NoRemove Probe { Big { val Blob = b '";
    for (size_t i = 0; i < kProbeValueSize; ++i) {
        static const char digits[] = "0123456789ABCDEF";
        script += digits[(i >> 4) & 15];
        script += digits[i & 15];
    }
    script += "' }";
    for (int key = 0; key < kProbeKeys; ++key)
        script += " " + ProbeKey(key) + " { val Value = s 'v" + std::to_string(key) + "' Sub }";
    script += " } } }";
    Registrar registrar;
    return registrar.StringRegister(script.c_str()) == S_OK;
}

bool IsMemoryFailure(long status) {
    return status == ERROR_NOT_ENOUGH_MEMORY || status == E_OUTOFMEMORY ||
           status == HRESULT_FROM_WIN32(ERROR_NOT_ENOUGH_MEMORY);
}

// Puts the file back as bytes, replaced whole as a writer replaces it, so that the store reads
// it again at its next call.
void PutBack(const std::filesystem::path& file, const std::string& bytes) {
    const std::string staged = file.string() + ".staged";
    quarry::testsupport::WriteFileBytes(staged, bytes.data(), bytes.size());
    std::filesystem::rename(staged, file);
}

// A change of the probe store: 0 on success. `opened` is Software\Probe\Key01, opened before.
using ProbeChange = long (*)(HKEY opened);

// How a walk's process finds its copy of the store: named by QUARRY_REGISTRY_FILE, or where a
// user's store is, in the folder for application data ($XDG_CONFIG_HOME), which the store looks up
// at every call.
enum class StoreFound { ByName, InConfigHome };

// Walks the allocation failures of `change` in a process of its own, which reads a copy of the
// store at `store` afresh as a registering program does, the copy (in `folder`) put back after every
// run. A run that returns 0 must leave the file that a run without failure writes; one that fails,
// memory's status and the file byte for byte, with nothing of a read in part kept for the next
// call. The child writes what it found wrong to `report`.
pid_t StartAllocationWalk(const std::filesystem::path& store, const std::filesystem::path& folder,
                          StoreFound found, ProbeChange change, quarry::testsupport::Refusal refusal,
                          int report) {
    return StartProcess([=] {
        const std::string original = ReadFileText(store);
        std::filesystem::path file = folder / "registry.dat";
        if (found == StoreFound::InConfigHome) {
            file = folder / "zentrik" / "registry.dat";
            std::filesystem::create_directories(file.parent_path());
            unsetenv("QUARRY_REGISTRY_FILE");
            setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
        } else {
            setenv("QUARRY_REGISTRY_FILE", file.c_str(), 1);
        }
        PutBack(file, original);
        const std::string lastKey = "Software\\Probe\\" + ProbeKey(kProbeKeys - 1);
        const std::string lastText = "v" + std::to_string(kProbeKeys - 1);
        std::string problems;
        long allowed = -1;
        auto note = [&](const std::string& problem) {
            if (problems.size() < 2000)
                problems += "n=" + std::to_string(allowed) + ": " + problem + "\n";
        };
        HKEY opened = nullptr;
        RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Probe\\Key01", 0, KEY_ALL_ACCESS, &opened);
        const std::string changed = change(opened) == 0 ? ReadFileText(file) : original;
        if (changed == original)
            note("without a failure the call does not change the file");
        PutBack(file, original);
        auto check = [&](long result, bool) {
            ++allowed;
            const std::string saved = ReadFileText(file);
            if (result == 0 && saved != changed)
                note("success, but the file is not the one the call writes (" + std::to_string(saved.size()) +
                     " bytes)");
            if (result != 0 && !IsMemoryFailure(result))
                note("failed with " + std::to_string(result));
            if (result != 0 && saved != original)
                note("failed, and the file changed (" + std::to_string(saved.size()) + " bytes)");
            if (result != 0 && ReadRegistryString(HKEY_CURRENT_USER, lastKey, "Value") != lastText)
                note("a later read misses a key of the file");
            PutBack(file, original);
        };
        quarry::testsupport::WalkAllocationFailures(
            refusal, [&] { return change(opened); }, check);
        RegCloseKey(opened);
        (void)!write(report, problems.data(), problems.size());
        return problems.empty();
    });
}

struct ProbeCase {
    const char* what;
    ProbeChange change;
};

// Walks each change both ways, the two walks at once, each in a process of its own.
void WalkProbeChanges(StoreFound found, const ProbeCase* first, const ProbeCase* last) {
    TemporaryRegistry registry;
    ASSERT_TRUE(WriteProbeStore());
    for (const ProbeCase* c = first; c != last; ++c) {
        SCOPED_TRACE(c->what);
        pid_t children[2];
        int reports[2];
        for (int walk = 0; walk < 2; ++walk) {
            int report[2];
            ASSERT_EQ(pipe(report), 0);
            const std::filesystem::path folder = registry.Folder() / ("walk" + std::to_string(walk));
            std::filesystem::create_directories(folder);
            children[walk] = StartAllocationWalk(registry.File(), folder, found, c->change,
                                                 quarry::testsupport::kBothRefusals[walk], report[1]);
            close(report[1]);
            reports[walk] = report[0];
        }
        for (int walk = 0; walk < 2; ++walk) {
            std::string problems;
            char buffer[512];
            for (ssize_t n; (n = read(reports[walk], buffer, sizeof buffer)) > 0;)
                problems.append(buffer, static_cast<size_t>(n));
            close(reports[walk]);
            EXPECT_TRUE(Succeeded(children[walk]))
                << quarry::testsupport::RefusalName(quarry::testsupport::kBothRefusals[walk]) << ":\n"
                << problems;
        }
    }
}

// The changes the walks make: the first three are a user's own changes of single keys and values.
const ProbeCase kProbeChanges[] = {
    {"create a key",
     [](HKEY) -> long {
         HKEY key = nullptr;
         const LONG status = RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Probe\\Added", 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr);
         RegCloseKey(key);
         return status;
     }},
    {"set a value",
     [](HKEY opened) -> long {
         return RegSetValueExA(opened, "Added", 0, REG_SZ, reinterpret_cast<const BYTE*>("added"), 6);
     }},
    {"delete a value", [](HKEY opened) -> long { return RegDeleteValueA(opened, "Value"); }},
    {"delete a key",
     [](HKEY) -> long { return RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Probe\\Key02\\Sub"); }},
    {"delete a tree",
     [](HKEY) -> long { return RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\Probe\\Key03"); }},
    // one batch: on disk whole, or undone whole
    {"a registration script",
     [](HKEY) -> long {
         Registrar registrar;
         return registrar.StringRegister("HKCU { NoRemove Software { NoRemove Probe { Added = s 'a' "
                                         "{ val Number = d 5 Sub } ForceRemove Key04 = s 'again' "
                                         "Delete Key05 } } }");
     }},
};
TEST(ComRegistry, AChangeThatRunsOutOfMemoryIsWholeOnDiskOrLeavesTheFile) {
    WalkProbeChanges(StoreFound::ByName, std::begin(kProbeChanges), std::end(kProbeChanges));
}

// A user's store, found through the folder for application data: the lookup of the folder runs out
// of memory as well, and must not pass for a store kept in memory only.
TEST(ComRegistry, AChangeToTheUsersStoreThatRunsOutOfMemoryIsWholeOnDiskOrLeavesTheFile) {
    WalkProbeChanges(StoreFound::InConfigHome, std::begin(kProbeChanges), std::begin(kProbeChanges) + 3);
}

TEST(ComRegistry, ANarrowReadThatRunsOutOfMemoryFailsRatherThanGivingAnEmptyText) {
    TemporaryRegistry registry;
    const std::string text = "a text longer than a short string holds";
    WriteValue("Reads\\a subkey name longer than a short string", nullptr, REG_SZ, "x", 2);
    WriteValue("Reads", "Text", REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
    HKEY reads = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "Reads", 0, KEY_READ, &reads), ERROR_SUCCESS);
    struct Case {
        const char* what;
        std::string expected;
        LONG (*read)(HKEY key, char* out, DWORD size);
    };
    const Case cases[] = {
        {"a value", text,
         [](HKEY key, char* out, DWORD size) {
             return RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(out), &size);
         }},
        {"a subkey's name", "a subkey name longer than a short string",
         [](HKEY key, char* out, DWORD size) {
             return RegEnumKeyExA(key, 0, out, &size, nullptr, nullptr, nullptr, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        char out[128];
        auto read = [&] {
            std::memset(out, 0, sizeof out);
            return c.read(reads, out, sizeof out);
        };
        auto check = [&](LONG status, bool) {
            EXPECT_TRUE(status == ERROR_NOT_ENOUGH_MEMORY || (status == ERROR_SUCCESS && out == c.expected))
                << status << " '" << out << "'";
        };
        quarry::testsupport::WalkBothWays(read, check);
    }
    RegCloseKey(reads);
}

// A key line of the given depth below HKEY_CLASSES_ROOT\Deep.
std::string DeepKeyLine(size_t levels) {
    std::string line = "K HKEY_CLASSES_ROOT\\Deep";
    line.reserve(line.size() + 2 * levels + 1);
    for (size_t level = 1; level < levels; ++level)
        line += "\\a";
    return line + "\n";
}

TEST(ComRegistry, ReadsCrLfLinesAndNeverReplacesAFileItDoesNotRecognise) {
    const std::string good = "K HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n";
    struct Case {
        const char* what;
        std::string content;
        const char* good; // the value the store reads from the file
        LONG writeStatus;
        const char* kept;   // what a saved file still holds of the old one
        const char* absent; // a key the file names in a line that does not parse
        off_t length = 0;   // when larger than the content: a hole after it, up to this length
    };
    const Case cases[] = {
        // saved by a Windows editor: its keys are read, and kept by the next write
        {"CR LF", "QUARRYREG1\r\nK HKEY_CLASSES_ROOT\\Good\r\nV @ 1 41004200000000\r\n", "AB", ERROR_SUCCESS,
         "K HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", nullptr},
        // another program's file: left as it is
        {"unknown header", "[Good]\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", "<missing>",
         ERROR_BADDB, "", nullptr},
        // a later format of this one: left as it is
        {"later format", "QUARRYREG2\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", "<missing>",
         ERROR_BADDB, "", nullptr},
        // nothing to lose
        {"empty file", "", "<missing>", ERROR_SUCCESS, "", nullptr},
        // lines that do not parse: what parses is read, and the file is left as it is
        {"damaged lines",
         "QUARRYREG1\n" + good +
             "V =broken 1 4\n"              // odd hex
             "K HKEY_NOWHERE\\Bad\n"        // unknown root
             "V @ 1 4300000000\n"           // belongs to no key
             "K HKEY_CLASSES_ROOT\\%ZZ\n"   // bad escape
             "K HKEY_CLASSES_ROOT\\A%5CB\n" // a backslash inside a key name
             "K HKEY_CLASSES_ROOT\\N%00L\n" // a NUL inside a key name
             "garbage line\n",
         "AB", ERROR_BADDB, "", "Bad"},
        // the values after a key line that does not parse join no key
        {"value after an empty key line", "QUARRYREG1\n" + good + "K \nV =Secret 1 5300000000\n", "AB",
         ERROR_BADDB, "", nullptr},
        // one level deeper than the registry goes: the line is damaged, its keys are not made
        {"513 levels", "QUARRYREG1\n" + good + DeepKeyLine(kRegistryMaxDepth + 1), "AB", ERROR_BADDB, "",
         "Deep"},
        // read without a crash
        {"300,000 levels", "QUARRYREG1\n" + good + DeepKeyLine(300000), "AB", ERROR_BADDB, "", "Deep"},
        // as deep as the registry goes: a whole file
        {"512 levels", "QUARRYREG1\n" + good + DeepKeyLine(kRegistryMaxDepth), "AB", ERROR_SUCCESS,
         "K HKEY_CLASSES_ROOT\\Deep\\a\n", nullptr},
        // names that are no UTF-8: read as one name, two keys would merge
        {"invalid UTF-8 in names",
         "QUARRYREG1\n" + good +
             "V =x%FF 1 4300000000\n"      // a value name
             "K HKEY_CLASSES_ROOT\\A%FF\n" // two key names
             "K HKEY_CLASSES_ROOT\\A%FE\n",
         "AB", ERROR_BADDB, "", nullptr},
        // no store, only a gigabyte of nothing: its first bytes tell, the rest is not read
        {"a large file that is no store", "", "<missing>", ERROR_BADDB, "", nullptr, off_t(1) << 30},
        // blank lines hold nothing, wherever they are
        {"blank lines before the header", "\n\r\n  \nQUARRYREG1\n" + good, "AB", ERROR_SUCCESS, good.c_str(),
         nullptr},
        {"only a line break", "\n", "<missing>", ERROR_SUCCESS, "", nullptr},
        {"lines of spaces", "QUARRYREG1\n \n" + good + "   \r\n\t\n", "AB", ERROR_SUCCESS, good.c_str(),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        std::ofstream(registry.File(), std::ios::binary) << c.content;
        if (c.length > 0) {
            ASSERT_EQ(truncate(registry.File().c_str(), c.length), 0);
        }
        struct stat before {};
        ASSERT_EQ(stat(registry.File().c_str(), &before), 0);
        // No file is read whole before it is known to be a store.
        AllocationLimit limit(16 << 20);
        EXPECT_EQ(ReadClassesString("Good"), c.good);
        EXPECT_EQ(ReadClassesString("Good", "Secret"), "<missing>");
        EXPECT_EQ(ReadClassesString("Good", "broken"), "<missing>");
        if (c.absent != nullptr) {
            EXPECT_FALSE(ClassesKeyExists(c.absent));
        }

        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  c.writeStatus);
        EXPECT_EQ(RegSetValueExA(HKEY_CLASSES_ROOT, "Set", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2),
                  c.writeStatus);
        EXPECT_EQ(ReadClassesString("Good"), c.good);
        if (c.writeStatus == ERROR_SUCCESS) {
            RegCloseKey(key);
            const std::string saved = ReadFileText(registry.File());
            EXPECT_NE(saved.find(c.kept), std::string::npos);
            EXPECT_NE(saved.find("K HKEY_CLASSES_ROOT\\New\n"), std::string::npos);
        } else {
            EXPECT_EQ(key, nullptr);
            EXPECT_FALSE(ClassesKeyExists("New")) << "the change was refused";
            struct stat after {};
            ASSERT_EQ(stat(registry.File().c_str(), &after), 0);
            EXPECT_TRUE(after.st_ino == before.st_ino && after.st_size == before.st_size &&
                        after.st_mtim.tv_sec == before.st_mtim.tv_sec &&
                        after.st_mtim.tv_nsec == before.st_mtim.tv_nsec)
                << "the file is not replaced or written";
            if (c.length == 0) {
                EXPECT_TRUE(ReadFileText(registry.File()) == c.content) << "the file is left byte for byte";
            }
        }
    }
}

TEST(ComRegistry, PassesOverBlankLinesBeforeTheHeaderWithoutKeepingThem) {
    struct Case {
        const char* what;
        const char* after; // what follows 256 MiB of blank lines
        const char* good;  // the value the store reads from the file
        LONG writeStatus;
    };
    const Case cases[] = {
        {"a line that is no header", "[Good]\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", "<missing>",
         ERROR_BADDB},
        {"a line of spaces and a line that is no header", "  \t  QUARRYREG1\n", "<missing>", ERROR_BADDB},
        {"the header", "QUARRYREG1\nK HKEY_CLASSES_ROOT\\Good\nV @ 1 41004200000000\n", "AB", ERROR_SUCCESS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemporaryRegistry registry;
        {
            std::ofstream file(registry.File(), std::ios::binary);
            const std::string blank = std::string(1 << 19, '\n') + std::string(1 << 19, ' ') + "\r\n";
            for (int block = 0; block < 256; ++block)
                file << blank;
            file << c.after;
        }
        {
            // The blank lines are passed over, not held.
            AllocationLimit limit(1 << 20);
            EXPECT_EQ(ReadClassesString("Good"), c.good);
        }
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "New", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  c.writeStatus);
        RegCloseKey(key);
    }
}

} // namespace
