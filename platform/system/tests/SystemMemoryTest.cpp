// The kernel, version, shell and help calls with memory running out: every allocation from the
// n-th on refused, and the n-th alone, for each n. No call lets an exception out: each gives what
// a run without failure gives, or fails as its header says.
#include <gtest/gtest.h>
#include <quarry/AllocationWalk.h>
#include <quarry/TestFiles.h>
#include <quarry/system/HtmlHelp.h>
#include <quarry/system/ModuleLoader.h>
#include <quarry/system/ShellFolders.h>
#include <quarry/system/VersionResource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using quarry::testsupport::WalkBothWays;

// What a call gave: its return value and the text it wrote, in storage of its own, since a
// string made during a run would meet the refusals too.
struct Answer {
    long value = 0;
    char text[512] = {};
};

// The bytes of UTF-16 text from narrow ASCII, made before any walk.
std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

TEST(SystemMemoryTest, EveryCallGivesItsAnswerOrFails) {
    quarry::testsupport::TempFolder folder;
    // A viewer that opens nothing, so that the help call runs to its end without a desktop.
    const std::string viewer = folder.File("xdg-open");
    std::ofstream(viewer) << "#!/bin/sh\nexit 0\n";
    ASSERT_EQ(chmod(viewer.c_str(), 0700), 0);
    const std::string topic = folder.File("a rather long name of a help topic file.html");
    std::ofstream(topic) << "<html></html>";
    const std::u16string wideTopic = Wide(topic);
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("PATH", (folder.Path() + "/first:" + folder.Path()).c_str(), 1);
    setenv("XDG_CONFIG_HOME", folder.File("a config folder whose path is longer than a short string").c_str(),
           1);

    // The test program's own version block: the path of the program, read once.
    char program[512] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, program, sizeof program), 0u);
    const DWORD blockSize = GetFileVersionInfoSizeA(program, nullptr);
    ASSERT_GT(blockSize, 0u);
    std::vector<char> block(blockSize);
    ASSERT_TRUE(GetFileVersionInfoA(program, 0, blockSize, block.data()));

    struct Case {
        const char* name;
        std::function<Answer()> call;
        long failure; // the value that tells the call failed
    };
    const Case cases[] = {
        {"PathFileExistsW", [&] { return Answer{PathFileExistsW(wideTopic.c_str())}; }, FALSE},
        {"HtmlHelpW",
         [&] {
             return Answer{HtmlHelpW(nullptr, wideTopic.c_str(), HH_DISPLAY_TOPIC, 0) != nullptr ? 1 : 0};
         },
         0},
        {"LoadLibraryA",
         [] {
             HMODULE module = LoadLibraryA("quarryplatform.dll");
             if (module)
                 FreeLibrary(module);
             return Answer{module != nullptr ? 1 : 0};
         },
         0},
        {"GetModuleFileNameA",
         [] {
             Answer answer;
             answer.value = GetModuleFileNameA(nullptr, answer.text, sizeof answer.text);
             return answer;
         },
         0},
        {"GetModuleFileNameW",
         [] {
             Answer answer;
             WCHAR wide[256] = {};
             answer.value = GetModuleFileNameW(nullptr, wide, 256);
             for (int i = 0; i < 256 && wide[i] != 0; ++i)
                 answer.text[i] = static_cast<char>(wide[i]);
             return answer;
         },
         0},
        {"SHGetFolderPathA",
         [] {
             Answer answer;
             answer.value =
                 SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, answer.text);
             return answer;
         },
         E_OUTOFMEMORY},
        {"GetFileVersionInfoSizeA",
         [&] { return Answer{static_cast<long>(GetFileVersionInfoSizeA(program, nullptr))}; }, 0},
        {"GetFileVersionInfoA",
         [&] {
             // The room for the copy is the test's, so that the call's own allocations alone
             // meet the refusals.
             static char room[65536 * 2];
             Answer answer;
             answer.value = GetFileVersionInfoA(program, 0, blockSize, room);
             if (answer.value)
                 answer.value = std::memcmp(room, block.data(), blockSize) == 0 ? 1 : 2;
             return answer;
         },
         FALSE},
        {"VerQueryValueA",
         [&] {
             Answer answer;
             void* value = nullptr;
             UINT length = 0;
             answer.value =
                 VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\FileDescription", &value, &length);
             if (answer.value)
                 std::strncpy(answer.text, static_cast<const char*>(value), sizeof answer.text - 1);
             return answer;
         },
         FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer whole = c.call();
        ASSERT_NE(whole.value, c.failure);
        WalkBothWays(c.call, [&](const Answer& answer, bool refused) {
            if (answer.value == c.failure) {
                EXPECT_TRUE(refused);
            } else {
                EXPECT_EQ(answer.value, whole.value);
                EXPECT_STREQ(answer.text, whole.text);
            }
        });
    }
    setenv("PATH", savedPath.c_str(), 1);
    if (savedConfig.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// Without a folder named in the environment the user's home comes from the user database, which
// needs memory of its own: running out there is memory running out, not a user without a home.
TEST(SystemMemoryTest, TheFolderFromTheUserDatabaseIsFoundOrMemoryRanOut) {
    const char* const names[] = {"XDG_CONFIG_HOME", "HOME"};
    std::string saved[2];
    bool had[2] = {};
    for (int i = 0; i < 2; ++i) {
        had[i] = std::getenv(names[i]) != nullptr;
        saved[i] = had[i] ? std::getenv(names[i]) : "";
        unsetenv(names[i]);
    }
    char whole[MAX_PATH] = {};
    const HRESULT found = SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, whole);
    if (found == S_OK) {
        char path[MAX_PATH];
        WalkBothWays(
            [&] {
                std::memset(path, 0, sizeof path);
                return SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, 0, path);
            },
            [&](HRESULT hr, bool refused) {
                if (hr == S_OK) {
                    EXPECT_STREQ(path, whole);
                } else {
                    EXPECT_TRUE(refused);
                    EXPECT_EQ(hr, E_OUTOFMEMORY) << std::hex << hr;
                }
            });
    }
    for (int i = 0; i < 2; ++i) {
        if (had[i])
            setenv(names[i], saved[i].c_str(), 1);
    }
    ASSERT_EQ(found, S_OK) << "this user has no home in the user database";
}

} // namespace
