#include "EncoderLibrary.h"
#include "FontModuleWidth.h"

#include <quarry/TestFiles.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using quarry::testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

struct ProbeOutcome {
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string errors; // what the probe wrote to standard error
};

// Copies the probe program and the platform library into the folder and runs the probe there, so
// that "beside the program" is that folder.
ProbeOutcome RunProbeIn(const fs::path& folder) {
    const fs::path bin = QUARRY_TEST_BIN_DIR;
    const fs::path fakes = QUARRY_DESKTOP_FAKES;
    fs::copy_file(fakes / "desktop_encoderlib_probe", folder / "probe", fs::copy_options::overwrite_existing);
    fs::copy_file(bin / "libquarryplatform.so", folder / "libquarryplatform.so",
                  fs::copy_options::overwrite_existing);
    ProbeOutcome outcome;
    const fs::path errors = folder / "stderr.txt";
    const std::string command = "'" + (folder / "probe").string() + "' 2>'" + errors.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return outcome;
    std::array<char, 1024> line;
    while (std::fgets(line.data(), static_cast<int>(line.size()), pipe) != nullptr) {
        std::string text(line.data());
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        outcome.lines.push_back(text);
    }
    const int status = pclose(pipe);
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errors, std::ios::binary);
    outcome.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return outcome;
}

TEST(EncoderLibraryTest, LoadsTheFirstNameThatIsPresent) {
    const fs::path fakes = QUARRY_DESKTOP_FAKES;
    struct Case {
        const char* name;
        std::vector<fs::path> libraries;
        int exitCode;
        const char* fileName;
        const char* version;
        const char* identity;
        int failedChecks; // version getters asked while nothing is held
    };
    // clang-format off
    const Case cases[] = {
        // both present: the 64-bit name wins
        {"both", {fakes / "x64/libquarrycore4_x64.so", fakes / "plain/libquarrycore4.so"}, 0, "libquarrycore4_x64.so",
         "4.1 (build 3687)", "fake x64", 0},
        // only the second name: file version 4.1.3.12 (product 5.0.0.0) shows as 4.1b
        {"second only", {fakes / "plain/libquarrycore4.so"}, 0, "libquarrycore4.so", "4.1b (build 12)", "fake plain", 0},
        // a library without a version block still loads, as version 0.0 build 0
        {"no version", {fakes / "bare/libquarrycore4.so"}, 0, "libquarrycore4.so", "0.0 (build 0)", "fake bare", 4},
        // neither: Load fails
        {"neither", {}, 3, nullptr, nullptr, nullptr, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        for (const fs::path& library : c.libraries)
            fs::copy_file(library, folder.File(library.filename().string()));
        const ProbeOutcome outcome = RunProbeIn(folder.Path());
        ASSERT_EQ(outcome.exitCode, c.exitCode);
        if (c.exitCode != 0)
            continue;
        ASSERT_EQ(outcome.lines.size(), 3u);
        EXPECT_EQ(outcome.lines[0], (fs::canonical(folder.Path()) / c.fileName).string());
        EXPECT_EQ(outcome.lines[1], c.version);
        EXPECT_EQ(outcome.lines[2], c.identity);
        // Only a debug build reports the getters' failed checks; a release build says nothing.
        const bool debugBuild = QUARRY_DEBUG_BUILD;
        int reports = 0;
        for (size_t at = outcome.errors.find("Assertion failed: m_bValid\n"); at != std::string::npos;
             at = outcome.errors.find("Assertion failed: m_bValid\n", at + 1))
            ++reports;
        EXPECT_EQ(reports, debugBuild ? c.failedChecks : 0) << outcome.errors;
        if (!debugBuild) {
            EXPECT_EQ(outcome.errors, "");
        }
    }
}

TEST(EncoderLibraryTest, MissingExportsGiveNeutralResults) {
    EncoderLibrary library; // nothing loaded: every lookup fails
    EncoderResult result = reinterpret_cast<EncoderResult>(&library);
    EXPECT_EQ(library.Encode("abc", 0, 0, 9, 1, 0.0, 3.1, &result), EncoderLibrary::kMissingExport);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(library.ResultGetNumRows(nullptr), 0);
    EXPECT_STREQ(library.GetErrorMessage(1), "Unspecified error.");
    EXPECT_TRUE(library.GetPath().empty());
    EXPECT_TRUE(library.GetVersionText().empty());
}

TEST(EncoderLibraryTest, VersionSuffixLetters) {
    struct Case {
        short number;
        const char* suffix;
    };
    const Case cases[] = {
        {0, ""},  // no letter for release 0
        {1, "a"}, // 97 + 1 / 2
        {2, "b"}, // 97 + 2 / 2
        {3, "b"}, // integer division
        {4, "c"}, // 97 + 4 / 2
        {9, "e"}, // 97 + 9 / 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(VersionSuffix(c.number), c.suffix);
    }
}

TEST(EncoderLibraryTest, FontModuleWidthTexts) {
    struct Case {
        const char* font;
        float size;
        const char* mils;
        const char* millimetres;
    };
    const Case cases[] = {
        {"ZTK PDF417 N3", 10, "11.12 mils", "0.28 mm"}, // factor 164
        {"ZTK PDF417 N2", 8, "13.35 mils", "0.34 mm"},  // factor 246
        {"ZTK PDF417 N4", 12, "10.01 mils", "0.25 mm"}, // factor 123
        {"ZTK PDF417 N6", 12, "6.67 mils", "0.17 mm"},  // factor 82
        {"ZTK PDF417 N2", 12, "20.02 mils", "0.51 mm"}, // same size, other variants differ
        {"ZTK PDF417 N3", 12, "13.35 mils", "0.34 mm"}, // (N3 at 12 points)
        {"Arial", 10, "5.56 mils", "0.14 mm"},          // any other ending reads as N6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.font << " " << c.size);
        EXPECT_EQ(FontModuleWidthText(c.font, c.size, true), c.mils);
        EXPECT_EQ(FontModuleWidthText(c.font, c.size, false), c.millimetres);
    }
}

} // namespace
