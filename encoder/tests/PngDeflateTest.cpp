// The PNG writer's own deflate stream, checked against zlib and libpng on many module arrays:
// zlib inflates every stream to exactly the filtered pixel rows, libpng reads back exactly the
// expected pixels, and the image data stays within twice what zlib's level-9 deflate of the same
// rows gives with the short search the writer used before.
#include "ImageTestSupport.h"

#include "images/DeflateWriter.h"
#include "images/RasterWriters.h"

#include <gtest/gtest.h>
#include <quarry/Decode.h>

#include <random>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

using quarry::imagetest::EncodedSymbol;
using quarry::imagetest::ModulesOf;
using quarry::imagetest::PngChunk;
using quarry::imagetest::PngChunks;
using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::TempFolder;
using quarry::testsupport::GrayImage;
using vantrel2::pdf417encode::ByteSink;
using vantrel2::pdf417encode::DeflateWriter;
using vantrel2::pdf417encode::HuffmanCode;
using vantrel2::pdf417encode::kDeflateTokenCapacity;
using vantrel2::pdf417encode::RunAdler32;

struct ModuleArray {
    int rows = 0;
    int width = 0;
    std::vector<uint8_t> modules;
};

ModuleArray RandomArray(int rows, int width, unsigned seed, int darkPercent) {
    std::mt19937 random(seed);
    ModuleArray array{rows, width, std::vector<uint8_t>(static_cast<size_t>(rows) * width)};
    for (uint8_t& module : array.modules)
        module = static_cast<uint8_t>(static_cast<int>(random() % 100) < darkPercent ? 1 : 0);
    return array;
}

// Rows built from a few 17-module patterns, so that stretches repeat within a row and between
// rows; other bits of the bytes set at random, which the writer ignores.
ModuleArray PatternArray(int rows, int patterns, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<uint32_t> words(5);
    for (uint32_t& word : words)
        word = random() | 1u << 16;
    ModuleArray array{rows, patterns * 17, {}};
    for (int row = 0; row < rows; ++row)
        for (int pattern = 0; pattern < patterns; ++pattern) {
            const uint32_t word = words[random() % words.size()];
            for (int bit = 16; bit >= 0; --bit)
                array.modules.push_back(static_cast<uint8_t>((word >> bit & 1) | (random() & 0xFE)));
        }
    return array;
}

ModuleArray SymbolArray(const std::string& data, int columns) {
    EncodedSymbol symbol(data.c_str(), 0, columns, 5, 3.0);
    ModuleArray array;
    if (symbol.status() == 0)
        array.modules = ModulesOf(symbol.get(), array.rows, array.width);
    return array;
}

// Filter byte and pixels of every pixel row as the writer lays them out: a symbol row's first
// pixel row unfiltered (0), its repeats with filter Up (2) and so all zeros; index 0 is dark.
std::vector<unsigned char> FilteredRows(const ModuleArray& array, int pixels, int rowHeight) {
    std::vector<unsigned char> bytes;
    const size_t line = static_cast<size_t>(array.width) * pixels + 1;
    bytes.reserve(line * array.rows * rowHeight);
    for (int row = 0; row < array.rows; ++row) {
        bytes.push_back(0);
        for (int column = 0; column < array.width; ++column)
            bytes.insert(bytes.end(), pixels,
                         (array.modules[static_cast<size_t>(row) * array.width + column] & 1) ? 0 : 1);
        for (int repeat = 1; repeat < rowHeight; ++repeat) {
            bytes.push_back(2);
            bytes.insert(bytes.end(), line - 1, 0);
        }
    }
    return bytes;
}

// What the writer's image data came to when zlib compressed it: level 9 with a short search
// (good 4, lazy 16, nice 32, chain 32), the same rows fed one at a time.
size_t ShortSearchSize(const std::vector<unsigned char>& rows, size_t line) {
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    deflateTune(&stream, 4, 16, 32, 32);
    std::vector<unsigned char> out(deflateBound(&stream, rows.size()) + line);
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    for (size_t at = 0; at < rows.size(); at += line) {
        stream.next_in = const_cast<unsigned char*>(rows.data() + at);
        stream.avail_in = static_cast<uInt>(line);
        EXPECT_EQ(deflate(&stream, Z_NO_FLUSH), Z_OK);
    }
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    const size_t size = stream.total_out;
    deflateEnd(&stream);
    return size;
}

// The IDAT chunks' data joined, and the size of every chunk.
std::vector<unsigned char> ImageData(const std::vector<unsigned char>& file,
                                     std::vector<size_t>& chunkSizes) {
    std::vector<unsigned char> data;
    for (const PngChunk& chunk : PngChunks(file))
        if (chunk.type == "IDAT") {
            data.insert(data.end(), chunk.data.begin(), chunk.data.end());
            chunkSizes.push_back(chunk.data.size());
        }
    return data;
}

std::vector<unsigned char> Inflate(const std::vector<unsigned char>& packed, size_t expectedSize,
                                   int& status) {
    std::vector<unsigned char> bytes(expectedSize + 1);
    z_stream stream{};
    inflateInit(&stream);
    stream.next_in = const_cast<unsigned char*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    stream.next_out = bytes.data();
    stream.avail_out = static_cast<uInt>(bytes.size());
    status = inflate(&stream, Z_FINISH);
    bytes.resize(stream.total_out);
    // Nothing may follow the stream's end.
    if (status == Z_STREAM_END && stream.avail_in != 0)
        status = Z_DATA_ERROR;
    inflateEnd(&stream);
    return bytes;
}

void ExpectPixels(const GrayImage& image, const ModuleArray& array, int pixels, int rowHeight) {
    ASSERT_EQ(image.width, array.width * pixels);
    ASSERT_EQ(image.height, array.rows * rowHeight);
    size_t wrong = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const bool dark =
                array.modules[static_cast<size_t>(y / rowHeight) * array.width + x / pixels] & 1;
            wrong += image.pixels[static_cast<size_t>(y) * image.width + x] != (dark ? 0 : 255);
        }
    EXPECT_EQ(wrong, 0u);
}

struct Case {
    const char* comment;
    ModuleArray array;
    int pixels;
    int rowHeight;
};

void CheckCase(const Case& c, const std::string& path) {
    ASSERT_FALSE(c.array.modules.empty());
    ASSERT_EQ(vantrel2::pdf417encode::WritePng(c.array.modules.data(), c.array.rows, c.array.width,
                                               path.c_str(), c.pixels, c.rowHeight, 0x000000, 0xFFFFFF),
              0);
    std::vector<size_t> chunkSizes;
    const std::vector<unsigned char> packed = ImageData(ReadFileBytes(path), chunkSizes);
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA); // maximum compression
    for (size_t chunk = 0; chunk + 1 < chunkSizes.size(); ++chunk)
        EXPECT_EQ(chunkSizes[chunk], 8192u);
    const std::vector<unsigned char> rows = FilteredRows(c.array, c.pixels, c.rowHeight);
    int status = 0;
    EXPECT_TRUE(Inflate(packed, rows.size(), status) == rows);
    EXPECT_EQ(status, Z_STREAM_END);
    GrayImage image;
    std::string error;
    ASSERT_TRUE(quarry::testsupport::ReadPngGray(path, image, &error)) << error;
    ExpectPixels(image, c.array, c.pixels, c.rowHeight);
    const size_t line = static_cast<size_t>(c.array.width) * c.pixels + 1;
    EXPECT_LE(packed.size(), 2 * ShortSearchSize(rows, line));
}

TEST(PngDeflateTest, StreamsInflateToTheRowsAndStayWithinTwiceTheFormerSize) {
    const std::string text = "PDF417 symbols for the labels of the north warehouse, 2024 edition. ";
    const Case cases[] = {
        {"random 1 px modules, 1 px rows", RandomArray(30, 200, 1, 50), 1, 1},
        {"random 2 x 6", RandomArray(33, 545, 2, 50), 2, 6},
        {"random, mostly dark", RandomArray(20, 120, 3, 90), 3, 2},
        {"random, mostly light", RandomArray(20, 120, 4, 10), 1, 3},
        {"wide modules", RandomArray(12, 40, 5, 50), 40, 3},
        {"tall rows", RandomArray(6, 70, 6, 50), 2, 200},
        {"one row", RandomArray(1, 300, 7, 50), 2, 6},
        {"one module", RandomArray(1, 1, 8, 100), 1, 1},
        {"one column", RandomArray(200, 1, 9, 50), 3, 1},
        {"one module wide, 3 px rows", RandomArray(50, 1, 15, 50), 1, 3},
        {"all dark", RandomArray(10, 100, 10, 100), 2, 4},
        {"all light", RandomArray(10, 100, 11, 0), 2, 4},
        {"repeating patterns", PatternArray(40, 30, 12), 2, 6},
        {"repeating patterns, 1 px", PatternArray(90, 30, 13), 1, 1},
        {"rows wider than the window", PatternArray(4, 300, 14), 7, 3},
        {"symbol 2 x 6", SymbolArray(text + text + text, 10), 2, 6},
        {"symbol 1 x 1", SymbolArray(text + text, 6), 1, 1},
        {"symbol 1 x 3", SymbolArray(text, 4), 1, 3},
        {"symbol 5 x 15", SymbolArray(text, 3), 5, 15},
        // rows of many pixels each, a few hundred bytes wide
        {"short symbol 5 x 125", SymbolArray("Hello PDF417 world!!", 0), 5, 125},
        {"symbol 5 x 30", SymbolArray(std::string(1000, '4'), 0), 5, 30},
        {"large symbol", SymbolArray(std::string(1200, 'z') + text, 28), 2, 6},
        {"large symbol, 1 px", SymbolArray(std::string(900, '7') + text, 20), 1, 1},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        CheckCase(c, folder.File("deflate.png"));
    }
}

// Many random arrays of random shapes: every stream inflates and reads back exactly.
TEST(PngDeflateTest, RandomArraysOfRandomShapes) {
    std::mt19937 random(2024);
    TempFolder folder;
    for (int round = 0; round < 60; ++round) {
        Case c{"random", RandomArray(1 + random() % 40, 1 + random() % 120, random(), random() % 101),
               1 + static_cast<int>(random() % 4), 1 + static_cast<int>(random() % 8)};
        if (round % 3 == 0)
            c.array = PatternArray(1 + random() % 30, 1 + random() % 12, random());
        SCOPED_TRACE(round);
        CheckCase(c, folder.File("random.png"));
    }
}

// Counts rising like the Fibonacci numbers would give a Huffman code as deep as it has symbols;
// the code stays within its limit and complete (the Kraft sum exactly 1), however few symbols.
TEST(PngDeflateTest, HuffmanCodesKeepTheirLengthLimitAndAreComplete) {
    struct Case {
        const char* comment;
        int symbols;
        int used;
        int maxBits;
    };
    const Case cases[] = {
        {"literal/length code, 40 deep", 286, 40, 15},
        {"code-length code, 19 deep", 19, 19, 7},
        {"distance code, one symbol used", 30, 1, 15},
        {"nothing used", 30, 0, 15},
        {"two symbols", 286, 2, 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        std::vector<uint64_t> counts(c.symbols);
        uint64_t previous = 1;
        uint64_t current = 1;
        for (int symbol = 0; symbol < c.used; ++symbol) {
            counts[(symbol * 7) % c.symbols] = current;
            const uint64_t next = previous + current;
            previous = current;
            current = next;
        }
        HuffmanCode code;
        code.Build(counts.data(), c.symbols, c.maxBits);
        double kraft = 0;
        for (int symbol = 0; symbol < c.symbols; ++symbol) {
            EXPECT_LE(code.lengths[symbol], c.maxBits);
            if (counts[symbol] > 0) {
                EXPECT_GT(code.lengths[symbol], 0);
            }
            if (code.lengths[symbol] > 0)
                kraft += 1.0 / static_cast<double>(1u << code.lengths[symbol]);
        }
        EXPECT_EQ(kraft, 1.0);
    }
}

void AppendToVector(void* context, const unsigned char* bytes, size_t size) {
    static_cast<std::vector<unsigned char>*>(context)->insert(
        static_cast<std::vector<unsigned char>*>(context)->end(), bytes, bytes + size);
}

// Tokens of every length and distance, in skewed numbers and over several blocks: zlib inflates
// them to the bytes they stand for and accepts the checksum.
TEST(PngDeflateTest, WriterStreamsOfEveryLengthAndDistanceInflate) {
    std::mt19937 random(7);
    std::vector<unsigned char> packed;
    std::vector<unsigned char> chunk(100);
    std::vector<uint32_t> tokens(kDeflateTokenCapacity);
    DeflateWriter writer(ByteSink{chunk.data(), chunk.size(), AppendToVector, &packed}, tokens.data());
    std::vector<unsigned char> expected;
    for (int literal = 0; literal < 256; ++literal)
        for (int repeat = 0; repeat < 1 + (literal < 30 ? 1 << (literal / 2) : 0); ++repeat) {
            writer.Literal(static_cast<unsigned>(literal));
            expected.push_back(static_cast<unsigned char>(literal));
        }
    for (int round = 0; round < 40000; ++round) {
        const int length = 3 + static_cast<int>(random() % 256);
        const int farthest = static_cast<int>(std::min<size_t>(expected.size(), 32768));
        const int distance = round % 3 == 0 ? 1 + static_cast<int>(random() % farthest)
                                            : std::max(1, farthest >> (random() % 16));
        writer.Match(length, distance);
        for (int at = 0; at < length; ++at)
            expected.push_back(expected[expected.size() - distance]);
        if (round % 5 == 0) {
            writer.Literal(static_cast<unsigned>(round & 0xFF));
            expected.push_back(static_cast<unsigned char>(round & 0xFF));
        }
    }
    writer.Match(258, 32768);
    for (int at = 0; at < 258; ++at)
        expected.push_back(expected[expected.size() - 32768]);
    writer.Finish(static_cast<uint32_t>(adler32(1, expected.data(), static_cast<uInt>(expected.size()))));
    ASSERT_GE(packed.size(), 2u);
    EXPECT_EQ(packed[0], 0x78);
    EXPECT_EQ(packed[1], 0xDA);
    int status = 0;
    EXPECT_TRUE(Inflate(packed, expected.size(), status) == expected);
    EXPECT_EQ(status, Z_STREAM_END);
}

// The checksum taken a run at a time equals zlib's byte by byte, for runs short and long (beyond
// the modulus, and beyond 2^32 bytes taken in one piece).
TEST(PngDeflateTest, RunChecksumMatchesZlib) {
    struct Case {
        const char* comment;
        std::vector<std::pair<unsigned, uint64_t>> runs;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"single bytes", {{0, 1}, {255, 1}, {2, 1}, {1, 1}}},
        {"runs around the modulus", {{255, 65520}, {254, 65521}, {253, 65522}, {0, 3}, {1, 200000}}},
        {"a long run of 255", {{255, 5000000}, {7, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        RunAdler32 runs;
        uLong expected = adler32(0, nullptr, 0);
        for (const auto& run : c.runs) {
            runs.Add(run.first, run.second);
            const std::vector<unsigned char> bytes(run.second, static_cast<unsigned char>(run.first));
            expected = adler32(expected, bytes.data(), static_cast<uInt>(bytes.size()));
        }
        EXPECT_EQ(runs.value(), expected);
    }
    // 2^32 + 5 bytes of 255 in one run, against zlib's sums of the halves combined.
    const std::vector<unsigned char> block(1 << 20, 255);
    uLong piece = adler32(0, nullptr, 0);
    piece = adler32(piece, block.data(), static_cast<uInt>(block.size()));
    uLong whole = piece;
    for (int doubling = 20; doubling < 32; ++doubling)
        whole = adler32_combine(whole, whole, static_cast<z_off_t>(1) << doubling);
    const unsigned char tail[5] = {255, 255, 255, 255, 255};
    whole = adler32(whole, tail, 5);
    RunAdler32 runs;
    runs.Add(255, (uint64_t{1} << 32) + 5);
    EXPECT_EQ(runs.value(), whole);
}

} // namespace
