// The start script behind "make run": without a graphical session it says so and starts nothing.

#include <quarry/TestFiles.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using quarry::testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

struct ScriptOutcome {
    int exitCode = -1;
    std::string output; // standard output and error together
};

// Runs the script with the three display variables removed, then those of `environment` set
// ("NAME=value ..." or empty), and the arguments given.
ScriptOutcome RunScript(const std::string& environment, const std::string& arguments) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " + environment +
                                " bash '" QUARRY_SOURCE_DIR "/scripts/run-desktop.sh' " + arguments + " 2>&1";
    ScriptOutcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    std::array<char, 512> chunk;
    while (std::fgets(chunk.data(), static_cast<int>(chunk.size()), pipe) != nullptr)
        outcome.output += chunk.data();
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return outcome;
}

TEST(RunScriptTest, StartsTheProgramOnlyInAGraphicalSession) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    // A stand-in program that leaves a mark when it is started.
    const fs::path program = folder.File("quarrydesk");
    const fs::path mark = folder.File("started");
    {
        std::ofstream out(program);
        out << "#!/bin/sh\ntouch '" << mark.string() << "'\n";
    }
    fs::permissions(program, fs::perms::owner_all);

    struct Case {
        const char* what;
        const char* environment;
        bool check; // --check instead of a bin folder
        int exitCode;
        bool started;
        bool saysNoSession;
    };
    const Case cases[] = {
        {"no display", "", false, 1, false, true},
        {"an X display", "DISPLAY=:77", false, 0, true, false},
        {"a Wayland display", "WAYLAND_DISPLAY=wayland-7", false, 0, true, false},
        {"a Qt platform chosen", "QT_QPA_PLATFORM=offscreen", false, 0, true, false},
        {"check without a display", "", true, 1, false, true},
        {"check with a display", "DISPLAY=:77", true, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(mark);
        const ScriptOutcome outcome =
            RunScript(c.environment, c.check ? "--check" : "'" + folder.Path() + "'");
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.output;
        EXPECT_EQ(fs::exists(mark), c.started);
        EXPECT_EQ(outcome.output.find("needs a graphical session") != std::string::npos, c.saysNoSession)
            << outcome.output;
    }
}

} // namespace
