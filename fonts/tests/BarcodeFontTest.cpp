// The barcode fonts as programs that are not ours see them: fontconfig reads their names, and
// FreeType (through PIL) sets digits and whole barcode strings in them, which zxing-cpp reads back.
#include <quarry/BarcodeStringModules.h>
#include <quarry/Decode.h>
#include <quarry/EncodeRequest.h>
#include <quarry/ReadBack.h>
#include <quarry/TestFiles.h>
#include <quarrycore4.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using quarry::testsupport::BarcodeStringModules;
using quarry::testsupport::DecodeBinarized;
using quarry::testsupport::EncodeRequest;
using quarry::testsupport::GrayImage;
using quarry::testsupport::ModulesFromBarcodeString;
using quarry::testsupport::ReadFileText;
using quarry::testsupport::ReadPngGray;
using quarry::testsupport::RunProgram;
using quarry::testsupport::TempFolder;
using quarry::testsupport::WriteFileBytes;

struct Variant {
    const char* family;
    const char* file;
    int moduleUnits; // module width in 2048ths of the em
};

const Variant kVariants[] = {
    {"ZTK PDF417 N2", "ZTKPDF417N2.ttf", 246},
    {"ZTK PDF417 N3", "ZTKPDF417N3.ttf", 164},
    {"ZTK PDF417 N4", "ZTKPDF417N4.ttf", 123},
    {"ZTK PDF417 N6", "ZTKPDF417N6.ttf", 82},
};

std::string FontPath(const Variant& variant) {
    return std::string(QUARRY_FONT_DIR) + "/" + variant.file;
}

// The barcode string of the data, "\n" between its lines; empty when the encoder refuses the data.
std::string BarcodeString(const char* data, const EncodeRequest& request) {
    IPdf417Result* result = nullptr;
    if (PDF417Encode(data, request.rows, request.cols, request.securityLevel, request.fullSymbol,
                     request.aspectRatio, request.yHeight, &result) != 0)
        return std::string();
    std::vector<char> buffer(9216, '\0');
    int size = static_cast<int>(buffer.size());
    const int status = PDF417ResultGetBarcodeString(result, buffer.data(), &size, "\n");
    DestroyPDF417EncodeResult(result);
    return status == 0 ? std::string(buffer.data()) : std::string();
}

// The text set in the font at a size of pixelsPerEm by FreeType, with a white margin; an empty
// image when the renderer failed.
GrayImage SetInFont(const TempFolder& folder, const Variant& variant, int pixelsPerEm, int margin,
                    const std::string& text) {
    const std::string textFile = folder.File("text.txt");
    const std::string pngFile = folder.File("set.png");
    WriteFileBytes(textFile, std::vector<unsigned char>(text.begin(), text.end()));
    GrayImage image;
    const int status = RunProgram({QUARRY_FONT_PYTHON, QUARRY_SOURCE_DIR "/fonts/tests/set-barcode-string.py",
                                   FontPath(variant), std::to_string(pixelsPerEm), std::to_string(margin),
                                   textFile, pngFile});
    if (status != 0 || !ReadPngGray(pngFile, image))
        return GrayImage();
    return image;
}

bool IsDark(const GrayImage& image, int x, int y) {
    return image.pixels[static_cast<size_t>(y) * image.width + x] < 128;
}

TEST(BarcodeFontTest, FontconfigReadsTheFamilyNamesTheDialogLists) {
    TempFolder folder;
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.family);
        const std::string output = folder.File("names.txt");
        ASSERT_EQ(
            RunProgram({"fc-scan", "--format", "%{family}|%{style}|%{spacing}|%{outline}", FontPath(variant)},
                       output),
            0);
        // One family name and a monospaced (100) outline font: every character is one column.
        EXPECT_EQ(ReadFileText(output), std::string(variant.family) + "|Regular|100|True");
    }
}

TEST(BarcodeFontTest, EachDigitIsOneModuleWideAndFourRowsHighTopRowFirst) {
    // At 2048 pixels to the em one pixel is one unit of the em: every edge of the design falls on
    // a whole pixel, and grid fitting has nothing to round.
    const int pixelsPerEm = 2048;
    const int margin = 8;
    const int rowHeight = 492;
    const char* const lines[] = {"0123456789ABCDEF", "FEDCBA9876543210"};
    const std::string text = std::string(lines[0]) + "\n" + lines[1];
    const BarcodeStringModules expected = ModulesFromBarcodeString(text, "\n");
    ASSERT_EQ(expected.error, "");
    TempFolder folder;
    for (const Variant& variant : kVariants) {
        SCOPED_TRACE(variant.family);
        const int moduleWidth = variant.moduleUnits;
        const GrayImage image = SetInFont(folder, variant, pixelsPerEm, margin, text);
        ASSERT_GT(image.width, 0);
        // The font's own line height is the four rows: the second line starts where the first ends.
        ASSERT_EQ(image.height, 2 * margin + 2 * 4 * rowHeight);
        ASSERT_EQ(image.width, 2 * margin + 16 * moduleWidth);
        for (int line = 0; line < 2; ++line) {
            for (int column = 0; column < 16; ++column) {
                const char digit = lines[line][column];
                const int x = margin + column * moduleWidth + moduleWidth / 2;
                for (int row = 0; row < 4; ++row) {
                    SCOPED_TRACE(testing::Message() << "digit " << digit << ", row " << row);
                    const int y = margin + line * 4 * rowHeight + row * rowHeight + rowHeight / 2;
                    const int module = (line * 4 + row) * expected.width + column;
                    EXPECT_EQ(IsDark(image, x, y), expected.modules[static_cast<size_t>(module)] == 1);
                }
            }
        }
        // No gap and no overlap where the lines meet: '0' over 'F' and 'F' over '0'.
        const int seam = margin + 4 * rowHeight;
        const int first = margin + moduleWidth / 2;
        const int last = margin + 15 * moduleWidth + moduleWidth / 2;
        EXPECT_FALSE(IsDark(image, first, seam - 1));
        EXPECT_TRUE(IsDark(image, first, seam));
        EXPECT_TRUE(IsDark(image, last, seam - 1));
        EXPECT_FALSE(IsDark(image, last, seam));
    }
}

TEST(BarcodeFontTest, BarcodeStringsSetByFreeTypeDecode) {
    struct Case {
        int variant; // index into kVariants
        const char* data;
        EncodeRequest request;
        int pixelsPerEm;
    };
    const Case cases[] = {
        {0, "ZTK PDF417 N2 at 25 pixels", {8, 4, 9, 1, 0.0, 3.0}, 25}, // module 3 pixels, two whole lines
        {0, "Small: modules under two pixels", {9, 3, 9, 1, 0.0, 3.0}, 16}, // a last line of one row
        {1, "N3 sets rows three modules high", {6, 6, 9, 1, 0.0, 3.0}, 38}, // a last line of two rows
        {1, "One line of three rows", {3, 10, 9, 1, 0.0, 3.0}, 76},         // a single line, no separator
        {2, "N4 with a compact symbol", {12, 3, 9, 0, 0.0, 3.0}, 50},       // no right row indicators
        {2, "N4 at 32 pixels to the em", {0, 0, 9, 1, 0.0, 3.0}, 32},       // the encoder's own size
        {3, "N6, rows six modules high", {7, 4, 9, 1, 0.0, 3.0}, 75},       // a last line of three rows
        {3, "0123456789012345678901234567890123456789", {10, 3, 9, 1, 0.0, 3.0}, 50},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        const Variant& variant = kVariants[c.variant];
        SCOPED_TRACE(testing::Message() << variant.family << " at " << c.pixelsPerEm << ": " << c.data);
        const std::string barcode = BarcodeString(c.data, c.request);
        ASSERT_FALSE(barcode.empty());
        const GrayImage image = SetInFont(folder, variant, c.pixelsPerEm, 10, barcode);
        ASSERT_GT(image.width, 0);
        EXPECT_EQ(DecodeBinarized(image), c.data);
    }
}

} // namespace
