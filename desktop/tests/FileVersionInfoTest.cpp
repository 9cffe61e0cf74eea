/*
 * Tests CFileVersionInfo against ELF files that carry a version block built from a Description,
 * against files with no such block, and against the program and libraries of the build. Each test
 * writes or loads a file and opens it. It then checks the fixed version numbers, the translation
 * table, string values and the static name tables. ReportCounter swaps in a debug-report observer
 * while it lives, so each test creates it just before the calls whose failures it counts, and each
 * expected count passes through DebugReportsRaised.
 */
#include "FileVersionInfo.h"
#include "DebugReport.h"
#include "fixtures/ElfWithVersion.h"

#include "../../platform/system/tools/VersionBlockBuilder.h"

#include <quarry/TestFiles.h>

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using quarry::testsupport::TempFolder;

namespace {

using quarry::versionblock::Description;

// Writes the ELF image of a version block to a file.
std::string WriteElfWithVersion(const std::filesystem::path& path, const std::vector<uint8_t>& block) {
    const std::vector<uint8_t> file = ElfWithVersion(block);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // The stream is closed by its destructor when the function returns, so the whole file is on
    // disk before the caller opens it.
    return path.string();
}

// The fixed part says 4.1.2.3687 while the FileVersion string says 4,0,0,3826, so a test expecting
// 3687 shows that a getter reads the fixed part and not the string table.
Description DesktopLikeBlock() {
    Description description;
    description.fixed.fileVersion[0] = 4;
    description.fixed.fileVersion[1] = 1;
    description.fixed.fileVersion[2] = 2;
    description.fixed.fileVersion[3] = 3687;
    description.fixed.productVersion[0] = 4;
    description.fixed.productVersion[1] = 1;
    description.fixed.productVersion[2] = 1;
    description.fixed.fileType = VFT_DLL;
    description.strings = {
        {"FileDescription", "Quarry Desk"}, {"FileVersion", "4,0,0,3826"}, {"PrivateBuild", "3826"}};
    return description;
}

// Counts the debug reports raised while an instance lives. Construction keeps the observer that
// was set before, and the destructor puts it back, so overlapping instances must end in reverse
// order of construction.
class ReportCounter {
public:
    ReportCounter() {
        // The observer captures this, so it counts into this instance only while the instance
        // stays at its address.
        m_previous = SetDebugReportObserver([this](const DebugReportEntry&) { ++m_count; });
    }
    ~ReportCounter() { SetDebugReportObserver(m_previous); }
    int Count() const { return m_count; }

private:
    int m_count = 0;
    std::function<void(const DebugReportEntry&)> m_previous;
};

TEST(FileVersionInfoTest, OpensBlocksWithAndWithoutTranslation) {
    TempFolder folder;
    struct Case {
        const char* name;
        bool withTranslation;
        bool withFixedInfo;
        uint32_t signature;
        bool valid;
    };
    // Only the full block opens. Dropping the translation, changing the signature or leaving out
    // the fixed part each makes Open fail, and the getters then read zero.
    const Case cases[] = {
        {"full block", true, true, VS_FFI_SIGNATURE, true},       // fixed part and translation
        {"no translation", false, true, VS_FFI_SIGNATURE, false}, // counts as no version information
        {"wrong signature", true, true, 0x12345678, false},       // fixed part not recognised
        {"no fixed part", true, false, VS_FFI_SIGNATURE, false},  // nothing at the root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Description description = DesktopLikeBlock();
        description.withTranslation = c.withTranslation;
        description.withFixedInfo = c.withFixedInfo;
        description.signature = c.signature;
        const std::string file =
            WriteElfWithVersion(folder.File("lib.so"), quarry::versionblock::Build(description));
        CFileVersionInfo info;
        // Created after info, so only reports from Open and the getters below are counted.
        ReportCounter reports;
        EXPECT_EQ(info.Open(file.c_str()) != FALSE, c.valid);
        EXPECT_EQ(info.GetFileVersionMajor(), c.valid ? 4 : 0);
        EXPECT_EQ(info.GetFileVersionMinor(), c.valid ? 1 : 0);
        EXPECT_EQ(info.GetFileVersionRelease(), c.valid ? 2 : 0);
        EXPECT_EQ(info.GetFileVersionBuild(), c.valid ? 3687 : 0);
        EXPECT_EQ(reports.Count(), DebugReportsRaised(c.valid ? 0 : 4));
        // After a failed open the signature reads 0, even for the blocks whose fixed part carried
        // the right one.
        EXPECT_EQ(info.GetFixedInfo().dwSignature, c.valid ? VS_FFI_SIGNATURE : 0u);
    }
}

TEST(FileVersionInfoTest, FilesWithoutVersionSectionOpenNothing) {
    TempFolder folder;
    const std::string plain = folder.File("plain.txt");
    // Plain text, an ELF image built from an empty block, and a path never created; each Open must
    // fail and raise one report.
    std::ofstream(plain) << "not an ELF file";
    const std::string bare = WriteElfWithVersion(folder.File("bare.so"), {});
    const std::string missing = folder.File("missing.so");
    for (const std::string& file : {plain, bare, missing}) {
        SCOPED_TRACE(file);
        CFileVersionInfo info;
        ReportCounter reports;
        EXPECT_FALSE(info.Open(file.c_str()));
        EXPECT_EQ(info.GetFileVersionMajor(), 0);
        EXPECT_EQ(reports.Count(), DebugReportsRaised(1));
    }
}

TEST(FileVersionInfoTest, QueriesStringsIntoBuffersOfAnySize) {
    TempFolder folder;
    const std::string file =
        WriteElfWithVersion(folder.File("lib.so"), quarry::versionblock::Build(DesktopLikeBlock()));
    CFileVersionInfo info;
    ASSERT_TRUE(info.Open(file.c_str()));
    // The language sits in the low word and the code page in the high word, so 0x0409 and 0x04B0
    // give GetTranslation(0) = 0x04B00409. 0x04B0 is 1200, the Unicode row of the table below.
    EXPECT_EQ(info.GetCurrentLanguage(), 0x0409);
    EXPECT_EQ(info.GetCurrentCodePage(), 0x04B0);
    EXPECT_EQ(info.GetTranslation(0), 0x04B00409u);

    struct Case {
        const char* name;
        int size;
        bool found;
        const char* expected;
    };
    const Case cases[] = {
        {"FileDescription", 64, true, "Quarry Desk"}, // whole value
        {"FileVersion", 64, true, "4,0,0,3826"},      // another value of the same table
        {"fileversion", 64, true, "4,0,0,3826"},      // names compare without case
        {"FileDescription", 6, true, "Quarr"},        // cut to size - 1 characters and a NUL
        {"FileDescription", 1, true, ""},             // room for the NUL only
        {"Comments", 64, false, ""},                  // a value the block lacks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " into " << c.size);
        // Four spare bytes filled with 'x' expose any write past size. With size 6, "Quarr" and
        // its NUL fill indices 0 to 5, and index 6 must stay 'x'.
        std::vector<char> buffer(static_cast<size_t>(c.size) + 4, 'x');
        EXPECT_EQ(info.QueryStringValue(c.name, buffer.data(), c.size) != FALSE, c.found);
        EXPECT_STREQ(buffer.data(), c.expected);
        EXPECT_EQ(buffer[static_cast<size_t>(c.size)], 'x'); // nothing written past the buffer
    }
    // A null buffer with size 0 only asks whether the value exists.
    EXPECT_TRUE(info.QueryStringValue("PrivateBuild", nullptr, 0));
    EXPECT_FALSE(info.QueryStringValue("SpecialBuild", nullptr, 0));
    char buffer[32];
    // The numeric overload takes an index into the static name table. Index 2 finds the
    // FileDescription value, while 13 lies past the last name, which GetStringValueName gives for
    // 12.
    EXPECT_TRUE(info.QueryStringValue(2, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "Quarry Desk");
    // Counting starts here, so only the two failing calls below add reports: the index past the
    // table and the zero-sized buffer.
    ReportCounter reports;
    EXPECT_FALSE(info.QueryStringValue(13, buffer, sizeof(buffer)));
    EXPECT_FALSE(info.QueryStringValue("FileVersion", buffer, 0));
    EXPECT_EQ(reports.Count(), DebugReportsRaised(2));
}

TEST(FileVersionInfoTest, TranslationsAndStaticTables) {
    TempFolder folder;
    const std::string file =
        WriteElfWithVersion(folder.File("lib.so"), quarry::versionblock::Build(DesktopLikeBlock()));
    CFileVersionInfo info;
    ASSERT_TRUE(info.Open(file.c_str()));
    // The block holds one translation, at index 0. A pair it lacks gives -1 from FindTranslation
    // and false from SetTranslation, and index 1, equal to the count, is refused.
    EXPECT_EQ(info.FindTranslation(0x0409, 0x04B0), 0);
    EXPECT_EQ(info.FindTranslation(0x0407, 0x04E4), -1);
    EXPECT_TRUE(info.SetTranslation(0x0409, 0x04B0));
    EXPECT_FALSE(info.SetTranslation(0x0407, 0x04E4));
    EXPECT_TRUE(info.SetCurrentTranslation(0));
    EXPECT_FALSE(info.SetCurrentTranslation(1));
    {
        ReportCounter reports;
        EXPECT_EQ(info.GetTranslation(1), 0u); // index equal to the count
        EXPECT_EQ(reports.Count(), DebugReportsRaised(1));
    }

    struct Case {
        WORD codePage;
        bool known;
        const char* name;
    };
    // An unknown code page still sets the name, to "Unknown", while the call returns false.
    const Case cases[] = {
        {1252, true, "Multilingual"},              // Western code page
        {0, true, "7-bit ASCII"},                  // first row of the table
        {932, true, "Japan (Shift ? JIS X-0208)"}, // plain question mark in the name
        {1200, true, "Unicode"},                   // the code page of our string tables
        {65001, false, "Unknown"},                 // UTF-8 is not in the table
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codePage);
        LPCSTR name = nullptr;
        EXPECT_EQ(CFileVersionInfo::GetCharSetName(c.codePage, &name) != FALSE, c.known);
        EXPECT_STREQ(name, c.name);
    }
    EXPECT_STREQ(CFileVersionInfo::GetStringValueName(0), "Comments");
    EXPECT_STREQ(CFileVersionInfo::GetStringValueName(12), "OLESelfRegister");
    char language[64];
    // The return value 23 is the length of "English (United States)" without its NUL.
    EXPECT_EQ(CFileVersionInfo::GetLanguageName(0x0409, language, sizeof(language)), 23);
    EXPECT_STREQ(language, "English (United States)");
    ReportCounter reports;
    EXPECT_EQ(CFileVersionInfo::GetStringValueName(13), nullptr);
    EXPECT_FALSE(CFileVersionInfo::GetCharSetName(1252, nullptr));
    EXPECT_EQ(CFileVersionInfo::GetLanguageName(0x0409, nullptr, 10), 0);
    EXPECT_EQ(reports.Count(), DebugReportsRaised(3));
}

TEST(FileVersionInfoTest, DllVersionOfLoadedModules) {
    // The encoder library carries a library block; the platform library carries none.
    const char* binFolder = QUARRY_TEST_BIN_DIR;
    ASSERT_NE(binFolder, nullptr);
    const std::string encoder = std::string(binFolder) + "/libquarrycore4_x64.so";
    HMODULE module = LoadLibraryA(encoder.c_str());
    ASSERT_NE(module, nullptr);
    DLLVERSIONINFO version;
    // Filling with 0x55 makes any field that GetDllVersion leaves unwritten read 0x55555555
    // instead of a plausible zero.
    std::memset(&version, 0x55, sizeof(version));
    version.cbSize = sizeof(version);
    // GetDllVersion returns 0 on success and 1 on failure, as the calls further down show.
    EXPECT_EQ(CFileVersionInfo::GetDllVersion(module, &version), 0);
    EXPECT_EQ(version.dwMajorVersion, 4u);
    EXPECT_EQ(version.dwMinorVersion, 1u);
    EXPECT_EQ(version.dwBuildNumber, 0u); // the third number of the file version
    EXPECT_EQ(version.dwPlatformID, DLLVER_PLATFORM_WINDOWS);
    CFileVersionInfo info;
    EXPECT_TRUE(info.Open(module));
    char text[32];
    EXPECT_TRUE(info.QueryStringValue("ProductVersion", text, sizeof(text)));
    // The library's ProductVersion string has a blank after each comma, unlike the program's
    // string checked in a later test.
    EXPECT_STREQ(text, "4, 1, 1, 0");
    FreeLibrary(module);

    ReportCounter reports;
    DLLVERSIONINFO wrongSize = {};
    wrongSize.cbSize = 12;
    // A cbSize other than the structure's size fails with one report, and so does a null module.
    EXPECT_EQ(CFileVersionInfo::GetDllVersion(module, &wrongSize), 1);
    EXPECT_EQ(CFileVersionInfo::GetDllVersion(nullptr, &version), 1);
    EXPECT_EQ(reports.Count(), DebugReportsRaised(2));
}

TEST(FileVersionInfoTest, TheProgramCarriesItsVersionBlock) {
    const std::string program = std::string(QUARRY_TEST_BIN_DIR) + "/quarrydesk";
    CFileVersionInfo info;
    ASSERT_TRUE(info.Open(program.c_str()));
    EXPECT_EQ(info.GetFileVersionMajor(), 4);
    EXPECT_EQ(info.GetFileVersionMinor(), 0);
    EXPECT_EQ(info.GetFileVersionRelease(), 0);
    EXPECT_EQ(info.GetFileVersionBuild(), 3826);
    // The high word holds the first number and the low word the second: 0x00040001 is 4.1 and
    // 0x00010000 is 1.0, matching the ProductVersion string 4,1,1,0.
    EXPECT_EQ(info.GetFixedInfo().dwProductVersionMS, 0x00040001u);
    EXPECT_EQ(info.GetFixedInfo().dwProductVersionLS, 0x00010000u);
    EXPECT_EQ(info.GetTranslation(0), 0x04B00409u);
    struct Case {
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"FileDescription", "Quarry Desk"},     // the program's description
        {"FileVersion", "4,0,0,3826"},          // commas, no blanks
        {"InternalName", "quarrydesk.exe"},     // the names of the Windows build
        {"OriginalFilename", "quarrydesk.exe"}, //
        {"PrivateBuild", "3826"},               // the build number
        {"ProductVersion", "4,1,1,0"},          // product version text
        {"ProductName", "PDF417 Typerune"},     // our product name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char value[64];
        EXPECT_TRUE(info.QueryStringValue(c.name, value, sizeof(value)));
        EXPECT_STREQ(value, c.value);
    }
    EXPECT_TRUE(info.QueryStringValue("LegalCopyright", nullptr, 0));
}

TEST(FileVersionInfoTest, DllVersionRefusesApplications) {
    // A stand-in library whose block declares an application file type.
    const char* fakes = QUARRY_DESKTOP_FAKES;
    ASSERT_NE(fakes, nullptr);
    HMODULE module = LoadLibraryA((std::string(fakes) + "/plain/libquarrycore4.so").c_str());
    ASSERT_NE(module, nullptr);
    DLLVERSIONINFO version;
    std::memset(&version, 0x55, sizeof(version));
    version.cbSize = sizeof(version);
    ReportCounter reports;
    // The refused call still zeroes every field except cbSize. Fields filled with 0x55 read 0
    // afterwards, and cbSize keeps 20, the size set above.
    EXPECT_EQ(CFileVersionInfo::GetDllVersion(module, &version), 1);
    EXPECT_EQ(reports.Count(), DebugReportsRaised(1));
    EXPECT_EQ(version.cbSize, 20u);
    EXPECT_EQ(version.dwMajorVersion, 0u);
    EXPECT_EQ(version.dwMinorVersion, 0u);
    EXPECT_EQ(version.dwBuildNumber, 0u);
    EXPECT_EQ(version.dwPlatformID, 0u);
    FreeLibrary(module);
}

} // namespace
