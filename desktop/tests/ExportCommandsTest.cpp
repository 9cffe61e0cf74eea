/*
 * Checks the export commands' helpers: the module width in hundredths of a millimetre, taken from
 * the font or from the width setting; the image type chosen by a file's ending; the texts given
 * for painter and barcode-string failures; and the rich text built around a barcode string. The
 * help viewer tests put a shell script named xdg-open alone on the search path. It writes each
 * argument it receives to a record file, which shows how HtmlHelpW hands over the path. The
 * fixture swaps PATH in SetUp and puts it back in TearDown.
 */
#include "ExportCommands.h"
#include "quarrycore4.h"

#include <quarry/TestFiles.h>
#include <quarry/TestText.h>
#include <quarry/system/HtmlHelp.h>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

using quarry::testsupport::TempFolder;
using quarry::testsupport::Wide;

namespace {

TEST(ExportCommandsTest, ModuleWidthFromFontOrSetting) {
    struct Case {
        // When set, the width comes from the font and its size, and the xdim text is not read.
        bool fromFontSize;
        const char* xdim;
        const char* font;
        float size;
        int resolution;
        int expected;
    };
    // A mil is 2.54 hundredths of a millimetre, cut toward zero: 20 mils is 50.8, giving 50, and a
    // plain 12 reads as mils, 30.48, giving 30. The resolution only sets the hold, the largest
    // magnitude whose product with it stays below 2^31: 2^31 / 600 is 3579139.4, giving 3579139,
    // and 2^31 / 2400 gives 894784.
    const Case cases[] = {
        {true, "20 mils", "ZTK PDF417 N3", 10, 600, 28},             // 11.12 mils from the font
        {true, "20 mils", "ZTK PDF417 N3", 8, 600, 22},              // 8.90 mils from the font
        {true, "1 in", "ZTK PDF417 N3", 8, 600, 22},                 // the setting is not read
        {false, "20 mils", "ZTK PDF417 N3", 10, 600, 50},            // 50.8 cut toward zero
        {false, "12", "ZTK PDF417 N3", 10, 600, 30},                 // a plain number reads as mils
        {false, "0.5 mm", "ZTK PDF417 N3", 10, 600, 50},             // millimetres
        {false, "wide", "ZTK PDF417 N3", 10, 600, 50},               // no length: 20 mils
        {false, "1 cm", "ZTK PDF417 N3", 10, 600, 1000},             // centimetres
        {false, "150 cm", "ZTK PDF417 N3", 10, 600, 150000},         // large, but the snap can take it
        {false, "99999999 in", "ZTK PDF417 N3", 10, 600, 3579139},   // held: 3579139 x 600 < 2^31
        {false, "99999999 in", "ZTK PDF417 N3", 10, 2400, 894784},   // held lower at a finer resolution
        {false, "-99999999 in", "ZTK PDF417 N3", 10, 600, -3579139}, // negative: held the same way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.fromFontSize << " " << c.xdim << " " << c.size << " at " << c.resolution);
        EXPECT_EQ(ModuleWidthHimetric(c.fromFontSize, c.xdim, c.font, c.size, c.resolution), c.expected);
    }
}

TEST(ExportCommandsTest, ImageTypeByEnding) {
    struct Case {
        const char* name;
        bool vector;
        int type;
    };
    // The type number only means something together with the vector flag: 1 is SVG for a vector
    // ending and BMP otherwise. Endings match in any case and need no dot, and an unknown ending,
    // even an empty name, falls to BMP.
    const Case cases[] = {
        {"code.EMF", true, 2},  // metafile, any case
        {"testemf", true, 2},   // no dot needed
        {"code.PNG", false, 0}, // PNG
        {"code.Png", false, 0}, // mixed case
        {"a.eps", true, 3},     // EPS
        {"a.bmp", false, 1},    // BMP
        {"a.svg", true, 1},     // SVG
        {"code.jpg", false, 1}, // anything else: BMP
        {"", false, 1},         // even nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExportImageType type = ImageTypeForFileName(c.name);
        EXPECT_EQ(type.vector, c.vector);
        EXPECT_EQ(type.type, c.type);
    }
}

TEST(ExportCommandsTest, PainterFailureReasons) {
    struct Case {
        const char* name;
        int status;
        int systemError;
        const char* encoderMessage;
        std::string expected;
    };
    // A file failure gives the system's text for a nonzero error number and a fixed text for zero.
    // The PNG status ignores the error number. Statuses without a text of their own take the
    // encoder's message with its final full stop removed.
    const Case cases[] = {
        {"file with the system's reason", PDF417_ERR_FILE, ENOENT, "Unspecified error.",
         std::strerror(ENOENT)},
        {"file that is a folder", PDF417_ERR_FILE, EISDIR, "Unspecified error.", std::strerror(EISDIR)},
        {"file without a system reason: the encoder's text", PDF417_ERR_FILE, 0, "Unspecified error.",
         "The image file could not be created or written whole"},
        {"clipboard held, or the picture not taken", PDF417_ERR_CLIPBOARD, 0, "Unspecified error.",
         "the clipboard is in use by another program or did not take the picture"},
        {"raster size that cannot be made", PDF417_ERR_INVALID_ARG, EIO, "Unspecified error.",
         "pixelsPerModule gives no image of whole pixels that fits"},
        {"PNG: errno is no reason of libpng's", PDF417_ERR_PNG, ENOSPC, "Unspecified error.",
         "libpng could not make or write the PNG image"},
        {"no metafile", PDF417_ERR_METAFILE, 0, "Unspecified error.", "The metafile could not be made"},
        {"metafile bytes", PDF417_ERR_METAFILE_BITS, 0, "Unspecified error.",
         "The metafile's bytes could not be read"},
        {"any other: the encoder's text, no full stop", PDF417_ERR_BUFFER_TOO_SMALL, EIO,
         "Unspecified error.", "Unspecified error"},
        {"an encoder status", PDF417_E_INVALIDARG, 0, "invalid parameter.", "invalid parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PainterFailureReason(c.status, c.systemError, c.encoderMessage), c.expected);
    }
}

// The barcode-string export's statuses are no painter's: its 8 is no raster size.
TEST(ExportCommandsTest, BarcodeStringFailureReasons) {
    EXPECT_EQ(BarcodeStringFailureReason(PDF417_ERR_BUFFER_TOO_SMALL),
              "the barcode string is longer than the buffer it was asked into");
    // The status a painter reports as a raster size that cannot be made means here that the
    // library handed out no string.
    EXPECT_EQ(BarcodeStringFailureReason(PDF417_ERR_INVALID_ARG),
              "the encoder library handed out no barcode string");
    EXPECT_EQ(BarcodeStringFailureReason(PDF417_E_OUTOFMEMORY),
              "there was not enough memory to make the barcode string");
}

TEST(ExportCommandsTest, RichTextOfABarcodeString) {
    // The size is written in half points, so 18 points becomes \fs36, and each line of the barcode
    // string closes with \par and CR LF.
    EXPECT_EQ(
        BarcodeRichText("ZTK PDF417 N6", 18, "AB\nCD\nEF"),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 ZTK PDF417 N6;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs36 AB\\par\r\nCD\\par\r\nEF\\par\r\n}\r\n");
    // Empty pieces are dropped; 8 points is \fs16.
    EXPECT_EQ(
        BarcodeRichText("ZTK PDF417 N3", 8, "\nAB\n\n"),
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fnil\\fcharset0 ZTK PDF417 N3;}}\r\n"
        "\\viewkind4\\uc1\\pard\\f0\\fs16 AB\\par\r\n}\r\n");
}

// Points the search path at a stand-in viewer that records its arguments.
class HelpViewerTest : public testing::Test {
protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        m_savedPath = path != nullptr ? path : "";
        m_record = m_folder.File("arguments.txt");
        const std::string viewer = m_folder.File("xdg-open");
        // Each argument is printed in brackets on its own line, so an argument split at blanks or
        // altered by a shell would show as extra or changed lines.
        std::ofstream(viewer) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '"
                              << m_record << "'\n";
        chmod(viewer.c_str(), 0755);
        setenv("PATH", m_folder.Path().c_str(), 1);
    }
    void TearDown() override { setenv("PATH", m_savedPath.c_str(), 1); }
    // Polls up to 500 times with 10 ms sleeps, about five seconds. A record counts only once it
    // ends in a newline, so a half-written one is never taken. Returns empty when none arrives.
    std::string Recorded() {
        // The viewer runs detached; wait until it has written its record.
        for (int attempt = 0; attempt < 500; ++attempt) {
            std::ifstream in(m_record);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (!text.empty() && text.back() == '\n')
                return text;
            usleep(10000);
        }
        return std::string();
    }

    TempFolder m_folder;
    std::string m_savedPath;
    std::string m_record;
};

TEST_F(HelpViewerTest, OpensTheFileAsOneArgument) {
    // Blanks and shell characters stay inside the one argument: no shell sees the path.
    const std::string file = m_folder.File("Help $(touch x); 'q'.chm");
    std::ofstream(file) << "help";
    const std::u16string wide = Wide(file);
    EXPECT_NE(HtmlHelpW(nullptr, wide.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_EQ(Recorded(), "[" + file + "]\n");
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("x")));
}

TEST_F(HelpViewerTest, MissingFileOrViewerDoesNothing) {
    // First the help file is missing and the call returns null. Then the file exists but the
    // search path names a folder that does not exist, so no viewer is found, the call still
    // returns null and no record is written.
    const std::string missing = m_folder.File("PDF417Typerune.chm");
    const std::u16string wideMissing = Wide(missing);
    EXPECT_EQ(HtmlHelpW(nullptr, wideMissing.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_FALSE(PathFileExistsW(wideMissing.c_str()));
    std::ofstream(missing) << "help";
    EXPECT_TRUE(PathFileExistsW(wideMissing.c_str()));
    setenv("PATH", m_folder.File("nowhere").c_str(), 1);
    EXPECT_EQ(HtmlHelpW(nullptr, wideMissing.c_str(), HH_DISPLAY_TOPIC, 0), nullptr);
    EXPECT_FALSE(std::filesystem::exists(m_record));
}

} // namespace
