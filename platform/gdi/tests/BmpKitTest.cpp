// The BMP kit: default image, refused sizes, the standard table, the nearest-colour rule and the
// written file.
#include <gtest/gtest.h>
#include <quarry/TestFiles.h>
#include <quarry/gdi/BmpKit.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using quarry::bmpkit::BmpImage;
using quarry::testsupport::ReadFileBytes;
using quarry::testsupport::TempFolder;

uint32_t At32(const std::vector<unsigned char>& bytes, size_t offset) {
    return bytes.at(offset) | (bytes.at(offset + 1) << 8) | (bytes.at(offset + 2) << 16) |
           (static_cast<uint32_t>(bytes.at(offset + 3)) << 24);
}

TEST(BmpKitTest, SizesDepthsAndPixels) {
    BmpImage image;
    EXPECT_EQ(image.Width(), 1);
    EXPECT_EQ(image.Height(), 1);
    struct Case {
        int width;
        int height;
        bool accepted;
    };
    const Case cases[] = {
        {0, 5, false},  // zero width
        {5, -1, false}, // negative height
        {3, 2, true},
        {1 << 20, 1 << 20, false}, // beyond what the format can hold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        const int before = image.Width();
        EXPECT_EQ(image.SetSize(c.width, c.height), c.accepted);
        EXPECT_EQ(image.Width(), c.accepted ? c.width : before);
    }
    EXPECT_TRUE(image.SetBitDepth(8));
    EXPECT_FALSE(image.SetBitDepth(4));
    EXPECT_EQ(image.BitDepth(), 8);
    EXPECT_NE(image.PixelAt(2, 1), nullptr);
    EXPECT_EQ(image.PixelAt(3, 1), nullptr);
    EXPECT_EQ(image.PixelAt(-1, 0), nullptr);
}

TEST(BmpKitTest, HoldsWhatItCanSizeAndWrite) {
    struct Case {
        const char* name;
        int width;
        int height;
        int bitDepth;
        bool held;
    };
    const Case cases[] = {
        {"2^30 - 2^15 pixels", 32768, 32767, 8, true},
        {"2^30 pixels: beyond 4 bytes a pixel in 32 bits", 32768, 32768, 8, false},
        {"no pixel", 0, 5, 8, false},
        {"8-bit rows padded to 4 bytes: a file beyond 4 GiB", 1, 1073741823, 8, false},
        {"24-bit rows wider than an int", 715827882, 1, 24, false},
        {"24-bit rows padded to 4 bytes: a file beyond 4 GiB", 1, 1073741823, 24, false},
        {"24-bit file within 4 GiB", 30000, 20000, 24, true},
        {"a depth the kit has not", 3, 2, 4, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BmpImage::Holds(c.width, c.height, c.bitDepth), c.held);
    }
}

TEST(BmpKitTest, NearestEntryOfTheStandardTable) {
    const auto& table = BmpImage::StandardColorTable();
    EXPECT_EQ(table[0].red + table[0].green + table[0].blue, 0);
    EXPECT_EQ(table[255].red + table[255].green + table[255].blue, 3 * 255);
    struct Case {
        int red, green, blue;
        int expect;
    };
    const Case cases[] = {
        {0, 0, 0, 0},                                // black is exact
        {255, 255, 255, 255},                        // white is exact
        {255, 0, 0, 0xE0},                           // pure red: red 7, green 0, blue 0
        {0, 0, 255, 0x03},                           // pure blue
        {0x12, 0x34, 0x56, (0 << 5) | (1 << 2) | 1}, // red 18 -> 0, green 52 -> 36, blue 86 -> 85
        {19, 0, 0, 1 << 5},                          // 19 is nearer red level 36 than 0
        // Halfway between red levels 0 and 36 (both at distance 18): the first entry wins.
        {18, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue));
        EXPECT_EQ(BmpImage::NearestColorIndex(c.red, c.green, c.blue), c.expect);
    }
}

TEST(BmpKitTest, WritesAnEightBitFileBottomUpWithPaddedRows) {
    const TempFolder folder("quarry-bmpkit");
    const std::string path = folder.File("image.bmp");
    BmpImage image;
    image.SetBitDepth(8);
    ASSERT_TRUE(image.SetSize(3, 2));
    *image.PixelAt(0, 0) = {0, 0, 0, 0}; // top left black
    ASSERT_TRUE(image.WriteToFile(path.c_str()));
    EXPECT_FALSE(image.WriteToFile(folder.File("missing/image.bmp").c_str()));

    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 14u + 40u + 1024u + 2 * 4); // rows of 3 bytes padded to 4
    EXPECT_EQ(At32(bytes, 2), bytes.size());
    EXPECT_EQ(At32(bytes, 46), 256u); // colours used
    const size_t pixels = 14 + 40 + 1024;
    // Bottom row first: all white; then the top row with the black pixel first.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + pixels, bytes.end()),
              (std::vector<unsigned char>{255, 255, 255, 0, 0, 255, 255, 0}));
}

} // namespace
