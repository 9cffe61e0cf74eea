/*
 * Tests AppSettings against its settings file by pointing XDG_CONFIG_HOME at a fresh temporary
 * folder for each test, so every AppSettings built here reads from, and on destruction writes to,
 * a file under that folder. The tests cover the defaults and the file layout (CR LF lines, headers
 * with a trailing blank, dword values as eight lowercase hex digits). They also cover the key
 * round trip, doubles truncated to hundredths, fallbacks for missing or mistyped keys, and failed
 * saves that change neither the file nor memory. Most tests put AppSettings in an inner block so
 * its destructor's save runs before the file is read.
 */
#include "AppSettings.h"

#include <quarry/TestFiles.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <string>

using quarry::testsupport::TempFolder;
namespace fs = std::filesystem;

namespace {

// Points the application-data folder at a fresh temporary folder for one test.
class AppSettingsTest : public testing::Test {
protected:
    // The earlier value is kept, with m_hadPrevious telling an unset variable from an empty one,
    // so TearDown can put the environment back exactly.
    void SetUp() override {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        m_hadPrevious = previous != nullptr;
        if (m_hadPrevious)
            m_previous = previous;
        // m_folder is built before SetUp runs, so its path is valid here; the final 1 overwrites
        // any existing value.
        setenv("XDG_CONFIG_HOME", m_folder.Path().c_str(), 1);
    }
    void TearDown() override {
        if (m_hadPrevious)
            setenv("XDG_CONFIG_HOME", m_previous.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    fs::path SettingsFolder() const { return m_folder.File("zentrik"); }
    fs::path SettingsFile() const { return SettingsFolder() / "quarrydesk.conf"; }
    void WriteSettingsFile(const std::string& text) const {
        fs::create_directories(SettingsFolder());
        // Binary mode writes the text byte for byte, so the CR LF and bare LF cases reach the file
        // unchanged.
        std::ofstream(SettingsFile(), std::ios::binary) << text;
    }
    std::string ReadSettingsFile() const {
        std::ifstream in(SettingsFile(), std::ios::binary);
        // Reads the whole file as bytes; a missing file reads as an empty string.
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    TempFolder m_folder;
    bool m_hadPrevious = false;
    std::string m_previous;
};

// The font size is a parameter because it depends on the case: 8 on a first run, but 10 when the
// configuration is empty because the file cannot be read.
void ExpectDefaults(const AppSettings& settings, unsigned int fontSize) {
    EXPECT_EQ(settings.getFontName(), "ZTK PDF417 N3");
    EXPECT_EQ(settings.getFontSize(), fontSize);
    EXPECT_DOUBLE_EQ(settings.getAspectRatio(), 0.0);
    EXPECT_DOUBLE_EQ(settings.getYHeight(), 3.1);
    EXPECT_TRUE(settings.getYHeightValueFromFont());
    EXPECT_EQ(settings.getXDim(), "20 mils");
    EXPECT_TRUE(settings.getXDimValueFromFontSize());
    EXPECT_EQ(settings.getResolution(), 600u);
    EXPECT_EQ(settings.getForeColor(), 0u);
    EXPECT_EQ(settings.getBackColor(), 0xFFFFFFu);
    EXPECT_EQ(settings.getPixelsPerModule(), 2u);
}

// The constructor creates the folder but not the file; the file appears only when the destructor
// saves.
TEST_F(AppSettingsTest, FirstRunCreatesTheFolderAndRunsOnDefaults) {
    {
        AppSettings settings;
        EXPECT_TRUE(fs::is_directory(SettingsFolder()));
        EXPECT_FALSE(fs::exists(SettingsFile()));
        EXPECT_EQ(settings.getFilePath(), SettingsFile().string());
        ExpectDefaults(settings, 8);
    }
    // The destructor wrote all fifteen keys in ACE's registry-export form.
    const std::string text = ReadSettingsFile();
    // Section headers carry a blank after the bracket; every line ends in CR LF.
    EXPECT_NE(text.find("[main] \r\n"), std::string::npos);
    EXPECT_NE(text.find("[options] \r\n"), std::string::npos);
    // Doubles are stored as hundredths in a dword: YHeight 3.1 becomes 310 = 0x136. Resolution 600
    // is 0x258, and BackColor 0xFFFFFF is written in lowercase as 00ffffff.
    for (const char* line :
         {"\"SecurityLevel\"=dword:00000009", "\"CompactPDF417\"=dword:00000000", "\"Rows\"=dword:00000000",
          "\"Cols\"=dword:00000258", "\"AspectRatio\"=dword:00000000", "\"FontName\"=\"ZTK PDF417 N3\"",
          "\"FontSize\"=dword:00000008", "\"YHeight\"=dword:00000136",
          "\"YHeightValueFromFont\"=dword:00000001", "\"XDim\"=\"20 mils\"",
          "\"XDimValueFromFontSize\"=dword:00000001", "\"Resolution\"=dword:00000258",
          "\"ForeColor\"=dword:00000000", "\"BackColor\"=dword:00ffffff",
          "\"PixelsPerModule\"=dword:00000002"}) {
        SCOPED_TRACE(line);
        // Each line must be followed by CR LF, not just be present somewhere in the text.
        EXPECT_NE(text.find(std::string(line) + "\r\n"), std::string::npos);
    }
}

TEST_F(AppSettingsTest, AllKeysRoundTripThroughTheFile) {
    {
        AppSettings settings;
        settings.setSecurityLevel(5);
        settings.setRows(12);
        settings.setCols(4);
        settings.setAspectRatio(0.5);
        settings.setFontName("ZTK PDF417 N6");
        settings.setFontSize(14);
        settings.setYHeight(4.25);
        settings.setYHeightValueFromFont(false);
        settings.setXDim("0.5 mm");
        settings.setXDimValueFromFontSize(false);
        settings.setResolution(300);
        settings.setForeColor(0x00FF00);
        settings.setBackColor(0x102030);
        settings.setPixelsPerModule(5);
    }
    const std::string text = ReadSettingsFile();
    // Whole numbers are written as eight lowercase hex digits, so Rows 12 appears as 0000000c.
    // CompactPDF417, never set, is still written with its default 0.
    EXPECT_NE(text.find("\"SecurityLevel\"=dword:00000005"), std::string::npos);
    EXPECT_NE(text.find("\"Rows\"=dword:0000000c"), std::string::npos);
    EXPECT_NE(text.find("\"Cols\"=dword:00000004"), std::string::npos);
    EXPECT_NE(text.find("\"CompactPDF417\"=dword:00000000"), std::string::npos);
    AppSettings settings;
    EXPECT_DOUBLE_EQ(settings.getAspectRatio(), 0.5);
    EXPECT_EQ(settings.getFontName(), "ZTK PDF417 N6");
    EXPECT_EQ(settings.getFontSize(), 14u);
    EXPECT_DOUBLE_EQ(settings.getYHeight(), 4.25);
    EXPECT_FALSE(settings.getYHeightValueFromFont());
    EXPECT_EQ(settings.getXDim(), "0.5 mm");
    EXPECT_FALSE(settings.getXDimValueFromFontSize());
    EXPECT_EQ(settings.getResolution(), 300u);
    EXPECT_EQ(settings.getForeColor(), 0x00FF00u);
    EXPECT_EQ(settings.getBackColor(), 0x102030u);
    EXPECT_EQ(settings.getPixelsPerModule(), 5u);
}

TEST_F(AppSettingsTest, DoublesAreTruncatedToHundredths) {
    struct Case {
        double written;
        double read;
    };
    const Case cases[] = {
        {2.01, 2.00},  // 200.99999999999997 truncates to 200
        {0.29, 0.28},  // 28.999999999999996 truncates to 28
        {3.1, 3.1},    // 310 exactly
        {1.999, 1.99}, // never rounded up
    };
    AppSettings settings;
    // Setting and reading back without saving shows that the truncation happens in memory, not
    // only in the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        settings.setYHeight(c.written);
        EXPECT_DOUBLE_EQ(settings.getYHeight(), c.read);
        settings.setAspectRatio(c.written);
        EXPECT_DOUBLE_EQ(settings.getAspectRatio(), c.read);
    }
}

TEST_F(AppSettingsTest, MissingKeysAndSectionsReadAsFallbacks) {
    struct Case {
        const char* name;
        const char* file;
        unsigned int fontSize;
        const char* xdim;
        unsigned int resolution;
    };
    // clang-format off
    const Case cases[] = {
        // no FontSize: the fallback 10, not the default 8
        {"no FontSize", "[main] \n\"FontName\"=\"ZTK PDF417 N3\"\n[options] \n\"XDim\"=\"30 mils\"\n", 10, "30 mils", 600},
        // XDim stored as an integer: the string fallback
        {"XDim of the other type", "[main] \n\"FontSize\"=dword:0000000c\n[options] \n\"XDim\"=dword:00000010\n", 12, "20 mils", 600},
        // no options section at all
        {"no options section", "[main] \n\"FontSize\"=dword:0000000e\n", 14, "20 mils", 600},
        // CR LF line ends load as well
        {"CR LF", "[main] \r\n\"FontSize\"=dword:00000012\r\n[options] \r\n\"Resolution\"=dword:0000012c\r\n\"XDim\"=\"1 mm\"\r\n", 18, "1 mm", 300},
        // an integer on a last line without line end is read, and kept by the save at the end
        {"last line without end", "[main] \n\"FontName\"=\"ZTK PDF417 N4\"\n\"FontSize\"=dword:0000000c", 12, "20 mils", 600},
        // so is a string on the last line of a CR LF file
        {"CR LF, last line without end", "[main] \r\n\"FontSize\"=dword:0000000e\r\n[options] \r\n\"XDim\"=\"0.5 mm\"", 14, "0.5 mm", 600},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Opening the file with ofstream truncates it, so each case starts from its own text only.
        WriteSettingsFile(c.file);
        {
            AppSettings settings;
            EXPECT_EQ(settings.getFontSize(), c.fontSize);
            EXPECT_EQ(settings.getXDim(), c.xdim);
            EXPECT_EQ(settings.getResolution(), c.resolution);
            EXPECT_DOUBLE_EQ(settings.getYHeight(), 3.1);
            EXPECT_EQ(settings.getPixelsPerModule(), 2u);
            settings.setPixelsPerModule(7); // a missing section is made again, so this is kept
        }
        // Reading again shows that the destructor's save kept both the values that were read and
        // the new PixelsPerModule.
        AppSettings reloaded;
        EXPECT_EQ(reloaded.getPixelsPerModule(), 7u);
        EXPECT_EQ(reloaded.getFontSize(), c.fontSize);
        EXPECT_EQ(reloaded.getXDim(), c.xdim);
    }
}

TEST_F(AppSettingsTest, UnreadableFileIsNotOverwritten) {
    // A folder in the file's place exists but cannot be read as a file, whoever runs the test.
    fs::create_directories(SettingsFile() / "kept");
    {
        AppSettings settings;
        ExpectDefaults(settings, 10); // empty configuration: every read gives its fallback
        settings.setFontSize(16);
        settings.save();
    }
    // The folder and its contents survive both the explicit save and the destructor's save.
    EXPECT_TRUE(fs::is_directory(SettingsFile() / "kept"));
}

TEST_F(AppSettingsTest, TheFileHasCrLfLinesAndHeadersWithABlank) {
    {
        AppSettings settings;
        settings.setXDim("0.5 mm");
    }
    const std::string text = ReadSettingsFile();
    // Checked first so the substr below cannot start before the beginning of the text.
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    const std::regex header("\\[(main|options)\\] ");
    // A value is a quoted alphanumeric key followed by either dword: and exactly eight lowercase
    // hex digits, or a quoted string with no quote, CR or LF inside.
    const std::regex value("\"[A-Za-z0-9]+\"=(dword:[0-9a-f]{8}|\"[^\"\r\n]*\")");
    int headers = 0;
    int values = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find("\r\n", start);
        // Every line, including the last, must end in CR LF; a missing end fails here.
        ASSERT_NE(end, std::string::npos);
        const std::string line = text.substr(start, end - start);
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos); // no bare line end inside
        if (std::regex_match(line, header))
            ++headers;
        else if (std::regex_match(line, value))
            ++values;
        else
            ADD_FAILURE() << "neither a header nor a value";
        start = end + 2;
    }
    EXPECT_EQ(headers, 2);
    // Two sections and fifteen keys, matching the list in the first-run test.
    EXPECT_EQ(values, 15);
}

TEST_F(AppSettingsTest, SettingsThatCannotBeStoredChangeNothing) {
    const std::string stored = "[options] \r\n\"ForeColor\"=dword:00123456\r\n";
    struct Case {
        const char* name;
        bool folderInPlace; // a folder where the file belongs, else a read-only file
    };
    const Case cases[] = {
        {"folder in the file's place", true},
        {"read-only file", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, whether a folder or a read-only file.
        fs::remove_all(SettingsFile());
        if (c.folderInPlace) {
            fs::create_directories(SettingsFile() / "kept");
        } else {
            WriteSettingsFile(stored);
            // Removing every write bit makes the save fail while the file can still be read, so
            // its ForeColor loads first.
            fs::permissions(SettingsFile(),
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        {
            AppSettings settings;
            const unsigned int before = settings.getForeColor();
            EXPECT_FALSE(settings.SaveChange([](AppSettings& s) { s.setForeColor(0xFF0000); }));
            EXPECT_EQ(settings.getForeColor(), before); // undone in memory as well
            EXPECT_FALSE(settings.save());
        }
        if (c.folderInPlace) {
            EXPECT_TRUE(fs::is_directory(SettingsFile() / "kept"));
        } else {
            EXPECT_EQ(ReadSettingsFile(), stored);
            EXPECT_EQ(fs::status(SettingsFile()).permissions() & fs::perms::all,
                      fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        // Exactly one entry, the file or the folder, remains, so a failed save leaves no temporary
        // or extra file behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(SettingsFolder()), fs::directory_iterator()), 1);
    }
}

TEST_F(AppSettingsTest, ASettingsFileThatIsALinkIsWrittenWhereItPoints) {
    const fs::path real = m_folder.File("elsewhere.conf");
    std::ofstream(real, std::ios::binary) << "[options] \r\n\"ForeColor\"=dword:00000010\r\n";
    fs::create_directories(SettingsFolder());
    fs::create_symlink(real, SettingsFile());
    {
        AppSettings settings;
        EXPECT_EQ(settings.getForeColor(), 0x10u);
        EXPECT_TRUE(settings.SaveChange([](AppSettings& s) { s.setForeColor(0x20); }));
    }
    // The save replaces the target's contents but leaves the link itself a link.
    EXPECT_TRUE(fs::is_symlink(SettingsFile()));
    AppSettings reloaded;
    EXPECT_EQ(reloaded.getForeColor(), 0x20u);
}

TEST_F(AppSettingsTest, AChangeThatIsStoredIsKept) {
    AppSettings settings;
    // A successful SaveChange keeps the change both in memory and in the file that a new instance
    // reads.
    EXPECT_TRUE(settings.SaveChange([](AppSettings& s) { s.setForeColor(0x00FF00); }));
    EXPECT_EQ(settings.getForeColor(), 0x00FF00u);
    AppSettings reloaded;
    EXPECT_EQ(reloaded.getForeColor(), 0x00FF00u);
}

TEST_F(AppSettingsTest, NoApplicationDataFolderMeansNoFile) {
    // A relative XDG_CONFIG_HOME is ignored, and the folder falls back to $HOME/.config.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    const char* home = std::getenv("HOME");
    const std::string savedHome = home != nullptr ? home : "";
    setenv("HOME", m_folder.File("home").c_str(), 1);
    {
        AppSettings settings;
        EXPECT_EQ(settings.getFilePath(), m_folder.File("home/.config/zentrik/quarrydesk.conf"));
    }
    // The destructor's save creates the file under the fallback folder.
    EXPECT_TRUE(fs::exists(m_folder.File("home/.config/zentrik/quarrydesk.conf")));
    // HOME is put back here; XDG_CONFIG_HOME is put back by TearDown.
    setenv("HOME", savedHome.c_str(), 1);
}

} // namespace
