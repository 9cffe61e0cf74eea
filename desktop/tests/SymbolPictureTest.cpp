/*
 * Checks that the picture the encoder puts on the clipboard holds the same modules as its barcode
 * string, and that ReadSymbolPicture refuses damaged or foreign bytes. Each case encodes, paints
 * to the clipboard and frees the result. It then reads PictureOnClipboard back and compares rows,
 * width, modules, the snapped module width and both colours. DotsAtResolution is also checked on
 * its own.
 */
#include "SymbolPicture.h"
#include "ClipboardPicture.h"
#include "EncoderLibrary.h"

#include <quarry/BarcodeStringModules.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(SymbolPictureTest, ClipboardPictureGivesBackTheSymbolsModules) {
    struct Case {
        const char* data;
        bool compact;
        int moduleWidth; // hundredths of a millimetre, as the picture copy asks
        int resolution;
        int foreColor; // 0xRRGGBB
        int backColor;
        int snappedWidth; // the module width the picture holds
        int dots;         // whole dots of a module at the resolution
    };
    // The expected widths fit a whole number of dots of 2540/resolution hundredths each, cut to
    // whole hundredths. At 600 dpi a dot is about 4.23, so 22 becomes 5 dots, or 21.17, kept as
    // 21. At 72 dpi, 100 becomes 3 dots of 35.28, or 105.8, kept as 105.
    const Case cases[] = {
        {"default choices", false, 22, 600, 0x000000, 0xFFFFFF, 21, 5}, // N3 at 8 points
        {"coarse printer", false, 33, 300, 0x000000, 0xFFFFFF, 33, 4},
        {"one dot", true, 1, 300, 0x0000FF, 0xFFFF00, 8, 1}, // the smallest module; colours kept
        {"screen", false, 100, 72, 0x102030, 0xF0E0D0, 105, 3},
    };
    EncoderLibrary library;
    ASSERT_TRUE(library.Load());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EncoderResult result = nullptr;
        // Rows and columns of 0 leave the size to the encoder, and 9 asks for automatic security.
        // The fifth argument is 0 only in the compact case.
        ASSERT_EQ(library.Encode(c.data, 0, 0, 9, c.compact ? 0 : 1, 0.0, 3.1, &result), 0);
        std::vector<char> buffer(9216, '\0');
        int size = static_cast<int>(buffer.size());
        // size enters as the buffer's capacity, 9216, and comes back as the count of characters
        // written.
        ASSERT_EQ(library.ResultGetBarcodeString(result, buffer.data(), &size, "\n"), 0);
        const int rows = library.ResultGetNumRows(result);
        ASSERT_EQ(library.PaintImageClipboard(result, c.moduleWidth, c.resolution, c.foreColor, c.backColor),
                  0);
        library.DestroyEncodeResult(result);

        SymbolPicture picture;
        ASSERT_TRUE(ReadSymbolPicture(PictureOnClipboard(), picture));
        // The encoder's other way out for the same symbol.
        const quarry::testsupport::BarcodeStringModules expected =
            quarry::testsupport::ModulesFromBarcodeString(buffer.data(), "\n", rows);
        ASSERT_EQ(expected.error, "");
        EXPECT_EQ(picture.rows, rows);
        EXPECT_EQ(picture.width, expected.width);
        EXPECT_EQ(picture.modules, expected.modules);
        EXPECT_EQ(picture.moduleWidth, c.snappedWidth);
        EXPECT_EQ(DotsAtResolution(picture.moduleWidth, c.resolution), c.dots);
        // Colour references hold blue in the high byte.
        const auto reference = [](int rgb) {
            // Swapping the outer bytes turns 0x102030 into 0x302010.
            return static_cast<uint32_t>(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
        };
        EXPECT_EQ(picture.barColor, reference(c.foreColor));
        EXPECT_EQ(picture.backgroundColor, reference(c.backColor));
    }
}

// Reads four bytes at at as a little-endian 32-bit value, so at + 3 must lie inside bytes.
uint32_t At32(const std::vector<unsigned char>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
}

// The picture with one field of its second block transfer (the first dark module) set to value.
std::vector<unsigned char> WithModuleField(std::vector<unsigned char> bytes, size_t field, uint32_t value) {
    int transfers = 0;
    // Records start at the offset read from bytes 4 to 7. Each record holds its type at +0 and its
    // length at +4, and the walk stops once fewer than 8 bytes remain.
    for (size_t at = At32(bytes, 4); at + 8 <= bytes.size(); at += At32(bytes, at + 4)) {
        // Only the second record of type 76 is changed, and value is written lowest byte first to
        // match At32.
        if (At32(bytes, at) == 76 && ++transfers == 2) {
            for (int i = 0; i < 4; ++i)
                bytes[at + field + i] = static_cast<unsigned char>(value >> (8 * i));
            break;
        }
    }
    return bytes;
}

TEST(SymbolPictureTest, OtherBytesAreNoSymbolPicture) {
    EncoderLibrary library;
    ASSERT_TRUE(library.Load());
    EncoderResult result = nullptr;
    ASSERT_EQ(library.Encode("cut short", 0, 0, 9, 1, 0.0, 3.1, &result), 0);
    ASSERT_EQ(library.PaintImageClipboard(result, 22, 600, 0, 0xFFFFFF), 0);
    library.DestroyEncodeResult(result);
    const std::vector<unsigned char> whole = PictureOnClipboard();
    ASSERT_GT(whole.size(), 200u);

    std::vector<unsigned char> cut(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
    std::vector<unsigned char> wrongFrame = whole;
    // Flipping the lowest bit of byte 32 changes that value by one.
    wrongFrame[32] ^= 0x01; // the frame's right edge no longer a whole number of modules
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"a few bytes", {1, 0, 0, 0, 0x20, 0x45}},
        {"half a picture", cut},
        {"a frame that fits no grid", wrongFrame},
        {"a module of the most negative height", WithModuleField(whole, 36, 0x80000000u)},
        {"a module one unit high", WithModuleField(whole, 36, 0xFFFFFFFFu)},
        {"a module at the most negative height", WithModuleField(whole, 28, 0x80000000u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SymbolPicture picture;
        EXPECT_FALSE(ReadSymbolPicture(c.bytes, picture));
    }
}

TEST(SymbolPictureTest, DotsOfSnappedLengths) {
    struct Case {
        int length;
        int resolution;
        int dots;
    };
    const Case cases[] = {
        {33, 300, 4},   {25, 300, 3},  {8, 300, 1}, {105, 72, 3}, // lengths snapped to whole dots
        {21, 600, 5},   {67, 600, 16}, {0, 600, 1},               // never below one dot
        {50, 2540, 50},                                           // a hundredth of a millimetre per dot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.length << " at " << c.resolution);
        EXPECT_EQ(DotsAtResolution(c.length, c.resolution), c.dots);
    }
}

} // namespace
