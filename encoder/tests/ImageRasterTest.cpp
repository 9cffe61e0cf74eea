// PNG and BMP output: file structure checked byte by byte, pixels compared with an independent
// rendering of the module array, and every file read back by another program and decoded.
#include "ImageTestSupport.h"

#include "images/ImageSize.h"
#include "images/RasterWriters.h"
#include "quarrycore4.h"

#include <gtest/gtest.h>
#include <quarry/gdi/BmpKit.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include <zlib.h>

namespace {

using quarry::imagetest::BigEndian32;
using quarry::imagetest::EncodedSymbol;
using quarry::imagetest::ModulesOf;
using quarry::imagetest::PngChunk;
using quarry::imagetest::PngChunks;
using quarry::imagetest::ReadBackAndDecode;
using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::TempFolder;
using quarry::imagetest::WriteFileBytes;
using quarry::testsupport::GrayImage;

uint32_t LittleEndian32(const unsigned char* p) {
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

std::string ChunkOrder(const std::vector<PngChunk>& chunks) {
    std::string order;
    for (const auto& chunk : chunks)
        if (order.size() < 4 || order.substr(order.size() - 4) != chunk.type || chunk.type != "IDAT")
            order += (order.empty() ? "" : " ") + chunk.type;
    return order;
}

// The expected picture: rowHeight = (int)(pixels * ratio), drawn by the test helper's renderer.
GrayImage ExpectedPixels(const std::vector<uint8_t>& modules, int rows, int width, int pixels,
                         int rowHeight) {
    GrayImage image;
    image.width = width * pixels;
    image.height = rows * rowHeight;
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 255);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (modules[static_cast<size_t>(y / rowHeight) * width + x / pixels] & 1)
                image.pixels[static_cast<size_t>(y) * image.width + x] = 0;
    return image;
}

TEST(ImageRasterTest, PngHasTheChunksSizeAndPixelsOfTheSymbol) {
    struct Case {
        const char* data;
        int rows;
        int cols;
        double ratio;
        int pixels;
        int expectWidth; // 0: not fixed by the case
        int expectHeight;
    };
    const Case cases[] = {
        {"", 3, 1, 3.0, 2, 172, 18},                   // 3 rows, 1 column (86 modules) at 2 pixels: 172 x 18
        {"", 3, 1, 3.1, 3, 258, 27},                   // 3 px at 3.1 gives rows 9 px high, not 9.3 or 10
        {"", 3, 1, 3.0, 1, 86, 9},                     // 1 px at 3.0: rows 3 px high
        {"", 3, 1, 2.99, 1, 86, 6},                    // 1 px at 2.99: truncated to 2 px
        {"Hello, PNG 0123456789", 0, 0, 3.1, 4, 0, 0}, // automatic size, 4 px
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.data) + " px " + std::to_string(c.pixels) + " ratio " +
                     std::to_string(c.ratio));
        // A 3 x 1 symbol holds no data beside level 0's error correction.
        EncodedSymbol symbol(c.data, c.rows, c.cols, c.rows == 3 ? 0 : 2, c.ratio);
        ASSERT_EQ(symbol.status(), 0);
        const std::string path = folder.File("symbol.png");
        ASSERT_EQ(PaintPDF417ImageRaster(symbol.get(), path.c_str(), c.pixels, 0x000000, 0xFFFFFF,
                                         PDF417_RASTER_PNG),
                  0);

        const auto file = ReadFileBytes(path);
        const auto chunks = PngChunks(file);
        EXPECT_EQ(ChunkOrder(chunks), "IHDR PLTE tIME tEXt tEXt IDAT IEND");
        ASSERT_GE(chunks.size(), 3u);
        const auto& ihdr = chunks[0].data;
        ASSERT_EQ(ihdr.size(), 13u);
        int rows = 0;
        int width = 0;
        const auto modules = ModulesOf(symbol.get(), rows, width);
        const int rowHeight = static_cast<int>(c.pixels * c.ratio);
        EXPECT_EQ(BigEndian32(&ihdr[0]), static_cast<uint32_t>(width * c.pixels));
        EXPECT_EQ(BigEndian32(&ihdr[4]), static_cast<uint32_t>(rows * rowHeight));
        if (c.expectWidth) {
            EXPECT_EQ(BigEndian32(&ihdr[0]), static_cast<uint32_t>(c.expectWidth));
            EXPECT_EQ(BigEndian32(&ihdr[4]), static_cast<uint32_t>(c.expectHeight));
        }
        // Bit depth 8, palette colour type, compression, filter and interlace 0.
        EXPECT_EQ(std::vector<unsigned char>(ihdr.begin() + 8, ihdr.end()),
                  (std::vector<unsigned char>{8, 3, 0, 0, 0}));
        EXPECT_EQ(chunks[1].data, (std::vector<unsigned char>{0, 0, 0, 255, 255, 255}));

        GrayImage read;
        std::string error;
        ASSERT_TRUE(quarry::testsupport::ReadPngGray(path, read, &error)) << error;
        const GrayImage expected = ExpectedPixels(modules, rows, width, c.pixels, rowHeight);
        EXPECT_EQ(read.width, expected.width);
        EXPECT_EQ(read.height, expected.height);
        EXPECT_TRUE(read.pixels == expected.pixels);
    }
}

// The pixel rows with filter byte 0 each, deflated at level 9 with zlib's full search: the image
// data of a writer that leaves every row unfiltered and searches as hard as zlib can.
size_t FullSearchSize(const GrayImage& image) {
    std::vector<unsigned char> raw;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x)
            raw.push_back(image.pixels[static_cast<size_t>(y) * image.width + x] == 0 ? 0 : 1);
    }
    std::vector<unsigned char> packed(compressBound(raw.size()));
    uLongf size = packed.size();
    EXPECT_EQ(compress2(packed.data(), &size, raw.data(), raw.size(), 9), Z_OK);
    return size;
}

// The writer may choose its row filters and how deflate searches, but its image data stays within
// twice what the full search gives, however the symbol is shaped.
TEST(ImageRasterTest, PngImageDataStaysWithinTwiceTheFullSearch) {
    struct Case {
        const char* comment;
        std::string data;
        int rows, cols, pixels;
        double ratio;
    };
    const Case cases[] = {
        // a wide symbol with tall rows
        {"wide", std::string(1200, 'x') + "0123456789012345678901234567890", 0, 28, 2, 3.0},
        // one column, many rows: the image data is mostly first pixel rows
        {"tall", std::string(40, 'Q'), 0, 1, 1, 1.0},
        // single-pixel rows, nothing repeats
        {"flat", "Flat rows of single pixels 12345", 0, 0, 1, 1.0},
        // large modules
        {"coarse", "Coarse", 0, 0, 4, 4.5},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EncodedSymbol symbol(c.data.c_str(), c.rows, c.cols, 5, c.ratio);
        ASSERT_EQ(symbol.status(), 0);
        const std::string path = folder.File("size.png");
        ASSERT_EQ(PaintPDF417ImageRaster(symbol.get(), path.c_str(), c.pixels, 0, 0xFFFFFF, 0), 0);
        size_t imageData = 0;
        for (const PngChunk& chunk : PngChunks(ReadFileBytes(path)))
            if (chunk.type == "IDAT")
                imageData += chunk.data.size();
        int rows = 0;
        int width = 0;
        const std::vector<uint8_t> modules = ModulesOf(symbol.get(), rows, width);
        const int rowHeight = static_cast<int>(c.pixels * c.ratio);
        EXPECT_LE(imageData, 2 * FullSearchSize(ExpectedPixels(modules, rows, width, c.pixels, rowHeight)));
    }
}

TEST(ImageRasterTest, PngCarriesPaletteTextsAndTheUtcTimeOfWriting) {
    TempFolder folder;
    EncodedSymbol symbol("time", 0, 0, 2, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    const std::string first = folder.File("a.png");
    const std::string second = folder.File("b.png");
    const std::time_t before = std::time(nullptr);
    ASSERT_EQ(PaintPDF417ImageRaster(symbol.get(), first.c_str(), 2, 0x123456, 0xFEDCBA, 0), 0);
    ASSERT_EQ(PaintPDF417ImageRaster(symbol.get(), second.c_str(), 2, 0x123456, 0xFEDCBA, 0), 0);
    const std::time_t after = std::time(nullptr);

    auto a = ReadFileBytes(first);
    auto b = ReadFileBytes(second);
    const auto chunks = PngChunks(a);
    ASSERT_EQ(chunks.size(), 7u);
    // Index 0 is foreColor, 1 backColor; bits 24 to 31 play no part.
    EXPECT_EQ(chunks[1].data, (std::vector<unsigned char>{0x12, 0x34, 0x56, 0xFE, 0xDC, 0xBA}));
    const std::string title(chunks[3].data.begin(), chunks[3].data.end());
    EXPECT_EQ(title, std::string("Title\0Barcode image PNG", 23));
    const std::string author(chunks[4].data.begin(), chunks[4].data.end());
    EXPECT_EQ(author.substr(0, 7), std::string("Author\0", 7));
    EXPECT_GT(author.size(), 7u);

    const auto& t = chunks[2].data;
    ASSERT_EQ(t.size(), 7u);
    std::tm written{};
    written.tm_year = ((t[0] << 8) | t[1]) - 1900;
    written.tm_mon = t[2] - 1;
    written.tm_mday = t[3];
    written.tm_hour = t[4];
    written.tm_min = t[5];
    written.tm_sec = t[6];
    const std::time_t stamp = timegm(&written);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);

    // Apart from the time chunk (data and CRC) the two files are the same.
    ASSERT_EQ(a.size(), b.size());
    std::fill_n(a.begin() + chunks[2].offset, 7 + 4, 0);
    std::fill_n(b.begin() + chunks[2].offset, 7 + 4, 0);
    EXPECT_TRUE(a == b);
}

TEST(ImageRasterTest, BmpIsAnEightBitImageWithTheStandardTableAndNearestColours) {
    struct Case {
        int imageType; // every value but 0 writes a BMP
        int foreColor;
        int backColor;
    };
    const Case cases[] = {
        {PDF417_RASTER_BMP, 0x000000, 0xFFFFFF}, // black and white are exact table entries
        {2, 0x123456, 0xFFFFFF},                 // type 2 is a BMP as well; the bars are rounded
        {3, 0x0000FF, 0xFFFF00},                 // type 3
        {-1, 0x7F7F7F, 0x000000},                // type -1
    };
    TempFolder folder;
    EncodedSymbol symbol("", 3, 1, 0, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    int rows = 0;
    int width = 0;
    const auto modules = ModulesOf(symbol.get(), rows, width);
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.imageType));
        const std::string path = folder.File("symbol.bmp");
        ASSERT_EQ(
            PaintPDF417ImageRaster(symbol.get(), path.c_str(), 2, c.foreColor, c.backColor, c.imageType), 0);
        const auto file = ReadFileBytes(path);
        ASSERT_GE(file.size(), 54u + 1024u);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(LittleEndian32(&file[2]), file.size());
        const uint32_t pixelOffset = LittleEndian32(&file[10]);
        EXPECT_EQ(pixelOffset, 54u + 1024u);
        const int imageWidth = static_cast<int>(LittleEndian32(&file[18]));
        const int imageHeight = static_cast<int>(LittleEndian32(&file[22]));
        EXPECT_EQ(imageWidth, width * 2);
        EXPECT_EQ(imageHeight, rows * 6);
        EXPECT_EQ(file[28], 8); // bits per pixel
        // Table entry 0 black, entry 255 white (blue, green, red, 0).
        EXPECT_EQ(std::vector<unsigned char>(file.begin() + 54, file.begin() + 58),
                  (std::vector<unsigned char>{0, 0, 0, 0}));
        EXPECT_EQ(std::vector<unsigned char>(file.begin() + 54 + 1020, file.begin() + 54 + 1024),
                  (std::vector<unsigned char>{255, 255, 255, 0}));

        // Each pixel is the index of the entry nearest to its colour (brute force here).
        auto nearest = [&](int color) {
            int best = 0;
            long bestDistance = -1;
            for (int i = 0; i < 256; ++i) {
                const unsigned char* entry = &file[54 + 4 * i];
                const long db = entry[0] - (color & 0xFF);
                const long dg = entry[1] - ((color >> 8) & 0xFF);
                const long dr = entry[2] - ((color >> 16) & 0xFF);
                const long distance = dr * dr + dg * dg + db * db;
                if (bestDistance < 0 || distance < bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            return best;
        };
        const int darkIndex = nearest(c.foreColor);
        const int lightIndex = nearest(c.backColor);
        const size_t stride = (static_cast<size_t>(imageWidth) + 3) & ~size_t{3};
        ASSERT_EQ(file.size(), pixelOffset + stride * imageHeight);
        int wrong = 0;
        for (int y = 0; y < imageHeight; ++y)
            for (int x = 0; x < imageWidth; ++x) {
                const bool dark = modules[static_cast<size_t>(y / 6) * width + x / 2] & 1;
                // Rows are stored bottom-up.
                const int stored = file[pixelOffset + stride * (imageHeight - 1 - y) + x];
                wrong += stored != (dark ? darkIndex : lightIndex);
            }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(ImageRasterTest, FailuresGiveTheirStatus) {
    enum Target {
        kExistingFile,  // a file that holds bytes of its own
        kMissingFolder, // a file in a folder that does not exist
        kFullDevice,    // /dev/full: it opens, but takes no byte
        kNoName,        // a null file name
    };
    struct Case {
        const char* name;
        Target target;
        int pixels;
        double ratio;
        int imageType;
        int expect;
        int reason = 0; // errno after PDF417_ERR_FILE: the failing call's, 0 when no call failed
    };
    const Case cases[] = {
        {"png in a missing folder", kMissingFolder, 2, 3.0, 0, PDF417_ERR_FILE, ENOENT},
        {"bmp in a missing folder", kMissingFolder, 2, 3.0, 1, PDF417_ERR_FILE, ENOENT},
        {"png with no name", kNoName, 2, 3.0, 0, PDF417_ERR_FILE, 0},
        {"bmp with no name", kNoName, 2, 3.0, 1, PDF417_ERR_FILE, 0},
        // Sizes that cannot be made are refused before the file is opened: libpng's refusal keeps
        // its status, the BMP's is an invalid argument.
        {"png with 0 pixels per module", kExistingFile, 0, 3.0, 0, PDF417_ERR_PNG},
        {"png whose row height truncates to 0", kExistingFile, 1, 0.5, 0, PDF417_ERR_PNG},
        {"png with negative pixels", kExistingFile, -3, 3.0, 0, PDF417_ERR_PNG},
        {"png wider than libpng takes", kExistingFile, 20000, 3.0, 0, PDF417_ERR_PNG},
        {"bmp with 0 pixels per module", kExistingFile, 0, 3.0, 1, PDF417_ERR_INVALID_ARG},
        {"bmp whose row height truncates to 0", kExistingFile, 1, 0.5, 1, PDF417_ERR_INVALID_ARG},
        {"bmp (type 2) with negative pixels", kExistingFile, -3, 3.0, 2, PDF417_ERR_INVALID_ARG},
        {"bmp of more pixels than the kit holds", kExistingFile, 2000, 3.0, 1, PDF417_ERR_INVALID_ARG},
        {"bmp wider than an int", kExistingFile, 0x7FFFFFFF, 3.0, 1, PDF417_ERR_INVALID_ARG},
        // A file that takes no byte is the storage's failure, whichever writer met it.
        {"png onto a full device, at close", kFullDevice, 2, 3.0, 0, PDF417_ERR_FILE, ENOSPC},
        {"png onto a full device, while writing", kFullDevice, 60, 3.0, 0, PDF417_ERR_FILE, ENOSPC},
        {"bmp onto a full device", kFullDevice, 2, 3.0, 1, PDF417_ERR_FILE, ENOSPC},
    };
    const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodedSymbol symbol("fail 0123456789 abcdefghijklmnopqrstuvwxyz", 0, 0, 5, c.ratio);
        ASSERT_EQ(symbol.status(), 0);
        std::string path;
        switch (c.target) {
        case kExistingFile:
            path = folder.File("symbol.img");
            WriteFileBytes(path, kept);
            break;
        case kMissingFolder:
            path = folder.File("missing/symbol.img");
            break;
        case kFullDevice:
            path = "/dev/full";
            break;
        case kNoName:
            break;
        }
        // A reason left from before must not pass for this failure's.
        errno = EACCES;
        const int status = PaintPDF417ImageRaster(symbol.get(), c.target == kNoName ? nullptr : path.c_str(),
                                                  c.pixels, 0, 0xFFFFFF, c.imageType);
        const int reason = errno;
        EXPECT_EQ(status, c.expect);
        if (c.expect == PDF417_ERR_FILE) {
            EXPECT_EQ(reason, c.reason) << std::strerror(reason);
        }
        if (c.target == kExistingFile) {
            EXPECT_EQ(ReadFileBytes(path), kept);
        }
    }
}

TEST(ImageRasterTest, RasterLimitIsWhatTheWritersHold) {
    using vantrel2::pdf417encode::ImageFileType;
    struct Case {
        const char* name;
        ImageFileType type;
        int rows;
        int width;
        int pixelsPerModule;
        int pixelsPerRow;
        bool fits;
    };
    const Case cases[] = {
        {"png as wide as libpng takes", ImageFileType::Png, 1, 1000000, 1, 1, true},
        {"png one pixel wider", ImageFileType::Png, 1, 1000001, 1, 1, false},
        {"png as high as libpng takes", ImageFileType::Png, 500000, 1, 1, 2, true},
        {"png one pixel higher", ImageFileType::Png, 1000001, 1, 1, 1, false},
        {"png with no pixel per module", ImageFileType::Png, 3, 86, 0, 3, false},
        {"png with rows under one pixel", ImageFileType::Png, 3, 86, 1, 0, false},
        {"bmp of 2^30 - 2^15 pixels", ImageFileType::Bmp, 32767, 32768, 1, 1, true},
        {"bmp of 2^30 pixels", ImageFileType::Bmp, 32768, 32768, 1, 1, false},
        {"bmp whose padded rows make a file beyond 4 GiB", ImageFileType::Bmp, 1073741823, 1, 1, 1, false},
        {"bmp wider than an int", ImageFileType::Bmp, 1, 3, 0x7FFFFFFF, 1, false},
        {"bmp with negative pixels", ImageFileType::Bmp, 3, 86, -1, -3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(vantrel2::pdf417encode::RasterImageFits(c.type, c.rows, c.width, c.pixelsPerModule,
                                                          c.pixelsPerRow),
                  c.fits);
    }
}

TEST(ImageRasterTest, WritersWorkOnModuleArraysOfTheirOwn) {
    // A 2 x 3 array: the writers read nothing but the array (only the lowest bit of each byte).
    const unsigned char modules[] = {1, 0, 3, 2, 1, 0};
    TempFolder folder;
    const std::string path = folder.File("tiny.png");
    ASSERT_EQ(vantrel2::pdf417encode::WritePng(modules, 2, 3, path.c_str(), 2, 3, 0, 0xFFFFFF), 0);
    GrayImage image;
    ASSERT_TRUE(quarry::testsupport::ReadPngGray(path, image));
    ASSERT_EQ(image.width, 6);
    ASSERT_EQ(image.height, 6);
    const char* expected[] = {"##..##", "##..##", "##..##", "..##..", "..##..", "..##.."};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(image.pixels[y * 6 + x], expected[y][x] == '#' ? 0 : 255) << x << "," << y;
}

TEST(ImageRasterTest, IndependentReadersDecodeTheFiles) {
    struct Case {
        const char* data;
        int imageType;
        const char* kind;
        int pixels;
        int foreColor;
        int backColor;
    };
    const Case cases[] = {
        {"PNG read by libpng", 0, "png", 2, 0x000000, 0xFFFFFF},
        {"Dark blue on cream, PNG 42", 0, "png", 3, 0x102060, 0xFFF8E0},
        {"BMP read by ImageMagick", 1, "bmp", 2, 0x000000, 0xFFFFFF},
        {"0123456789012345678901234567890123456789", 1, "bmp", 3, 0x202020, 0xF0F0F0},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EncodedSymbol symbol(c.data, 0, 0, 9, 3.0);
        ASSERT_EQ(symbol.status(), 0);
        const std::string path = folder.File(std::string("decode.") + c.kind);
        ASSERT_EQ(PaintPDF417ImageRaster(symbol.get(), path.c_str(), c.pixels, c.foreColor, c.backColor,
                                         c.imageType),
                  0);
        EXPECT_EQ(ReadBackAndDecode(c.kind, path), c.data);
    }
}

} // namespace
