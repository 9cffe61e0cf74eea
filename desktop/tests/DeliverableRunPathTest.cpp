// The deliverables look for their libraries beside themselves and nowhere else: a copy of one of
// them never reaches back into the folder it was built in. Their libraries hold no thread-local data.

#include <quarry/TestFiles.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using quarry::testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

// What a command printed on its standard output (standard error is dropped).
std::string Output(const std::string& command) {
    std::string text;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (pipe == nullptr)
        return text;
    std::array<char, 4096> chunk;
    size_t got = 0;
    while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
        text.append(chunk.data(), got);
    pclose(pipe);
    return text;
}

std::string Quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The entries of the dynamic section's search-path tag, as binutils' readelf reads them: tag
// "RUNPATH" or "RPATH". Empty when the file has no such entry.
std::vector<std::string> SearchPath(const fs::path& file, const std::string& tag) {
    const std::string text = Output("readelf -d " + Quoted(file));
    const std::string marker = "(" + tag + ")";
    const size_t line = text.find(marker);
    if (line == std::string::npos)
        return {};
    const size_t open = text.find('[', line);
    const size_t close = text.find(']', open);
    std::vector<std::string> entries;
    std::string list = text.substr(open + 1, close - open - 1);
    for (size_t start = 0;;) {
        const size_t colon = list.find(':', start);
        entries.push_back(list.substr(start, colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return entries;
}

const char* const kDeliverables[] = {
    "quarrydesk",            // the desktop program
    "libquarrycore4_x64.so", // the encoder library
    "libQuarryWidget.so",    // the control
    "libU25quarrycore4.so",  // the report functions
    "libquarryplatform.so",  // the platform layer they all link
};

TEST(DeliverableRunPathTest, DeliverablesSearchOnlyTheirOwnFolder) {
    const fs::path bin = QUARRY_TEST_BIN_DIR;
    for (const char* name : kDeliverables) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(fs::exists(bin / name));
        EXPECT_EQ(SearchPath(bin / name, "RUNPATH"), std::vector<std::string>{"$ORIGIN"});
        EXPECT_TRUE(SearchPath(bin / name, "RPATH").empty());
    }
}

// A host may load the libraries with dlopen, on any thread: the C library makes a loaded library's
// thread-local data on a thread's first touch and ends the process when it has no memory for it.
// Per-thread state lives in keys made when a library loads instead, so no library has a TLS segment.
TEST(DeliverableRunPathTest, LibrariesHoldNoThreadLocalData) {
    const fs::path bin = QUARRY_TEST_BIN_DIR;
    for (const std::string name : kDeliverables) {
        if (name.find(".so") == std::string::npos)
            continue; // a program's own thread-local data is made with its threads
        SCOPED_TRACE(name);
        const std::string segments = Output("readelf -lW " + Quoted(bin / name));
        ASSERT_NE(segments.find("LOAD"), std::string::npos);
        EXPECT_EQ(segments.find(" TLS "), std::string::npos) << segments;
    }
}

TEST(DeliverableRunPathTest, ACopyAloneFindsNothingInTheBuildTree) {
    // ldd asks the system loader where each needed library comes from; a copy on its own must
    // not be served from the build folder, whatever it needs.
    const fs::path bin = fs::canonical(QUARRY_TEST_BIN_DIR);
    for (const char* name : kDeliverables) {
        SCOPED_TRACE(name);
        TempFolder folder;
        fs::copy_file(bin / name, folder.File(name));
        const std::string found = Output("env -u LD_LIBRARY_PATH ldd " + Quoted(folder.File(name)));
        EXPECT_FALSE(found.empty());
        EXPECT_EQ(found.find(bin.string()), std::string::npos) << found;
    }
    // The program alone cannot even start without the platform layer beside it.
    TempFolder folder;
    fs::copy_file(bin / "quarrydesk", folder.File("quarrydesk"));
    const std::string found = Output("env -u LD_LIBRARY_PATH ldd " + Quoted(folder.File("quarrydesk")));
    EXPECT_NE(found.find("libquarryplatform.so => not found"), std::string::npos) << found;
}

} // namespace
