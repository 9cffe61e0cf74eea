// Every output of a symbol stays the same byte for byte: the module matrix, the barcode string and
// the SVG, EPS and EMF files, held against hashes taken once from a build known to be right, for a
// table of typical inputs and for a few hundred random ones. A change that moves any byte of any of
// them shows here, even where the picture would still decode.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ImageTestSupport.h"
#include "quarrycore4.h"

namespace {

using quarry::imagetest::EncodedSymbol;
using quarry::imagetest::ModulesOf;
using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::TempFolder;

// FNV-1a, 64 bits, continued from `hash`.
uint64_t Hash(const void* bytes, size_t size, uint64_t hash = 0xCBF29CE484222325ull) {
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i) {
        hash ^= byte[i];
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// The module array with its size, level and columns.
uint64_t SymbolHash(IPdf417Result* result) {
    int rows = 0;
    int width = 0;
    const std::vector<uint8_t> modules = ModulesOf(result, rows, width);
    const int shape[] = {rows, width, PDF417ResultGetNumCols(result), PDF417ResultGetSecurityLevel(result)};
    return Hash(modules.data(), modules.size(), Hash(shape, sizeof shape));
}

uint64_t StringHash(IPdf417Result* result, const char* separator) {
    int size = 0;
    PDF417ResultGetBarcodeString(result, nullptr, &size, separator);
    std::string text(static_cast<size_t>(size), '\0');
    EXPECT_EQ(PDF417ResultGetBarcodeString(result, text.data(), &size, separator), 0);
    return Hash(text.data(), static_cast<size_t>(size));
}

struct FileSettings {
    int moduleWidth, resolution, foreColor, backColor;
};

uint64_t FileHash(IPdf417Result* result, const TempFolder& folder, int type, const FileSettings& file) {
    const std::string path = folder.File("symbol");
    EXPECT_EQ(PaintPDF417ImageVector(result, path.c_str(), file.moduleWidth, file.resolution, file.foreColor,
                                     file.backColor, type),
              0);
    const std::vector<unsigned char> bytes = ReadFileBytes(path);
    return Hash(bytes.data(), bytes.size());
}

struct Outputs {
    uint64_t symbol;
    uint64_t string;
    uint64_t svg;
    uint64_t eps;
    uint64_t emf;
};

struct Case {
    const char* comment;
    std::string input;
    quarry::testsupport::EncodeRequest encode;
    FileSettings file;
    Outputs expected;
};

std::string Repeat(const std::string& piece, size_t size) {
    std::string text;
    while (text.size() < size)
        text += piece;
    return text.substr(0, size);
}

std::string Digits(int count) {
    std::string digits;
    for (int i = 0; i < count; ++i)
        digits += static_cast<char>('0' + (i * 7 + i / 13) % 10);
    return digits;
}

std::string EscapedRandomBytes(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (int i = 0; i < count; ++i) {
        const char byte = static_cast<char>(random() % 256);
        text += byte == '\0' ? std::string("~@") : byte == '~' ? std::string("~~") : std::string(1, byte);
    }
    return text;
}

TEST(OutputHashTest, EveryOutputKeepsItsBytes) {
    const Case cases[] = {
        // a short text, the default options
        {"short text",
         "Hello PDF417 world!!",
         {0, 0, 5, 1, 0.0, 3.0},
         {33, 300, 0, 0xFFFFFF},
         {0x889931EF882479A4ULL, 0x871E912CAE9E2B94ULL, 0xA6019ED268626610ULL, 0xD04EF033C880BF04ULL,
          0x95C8A4A7ACFC30B4ULL}},
        // words with every text sub-mode
        {"english",
         Repeat("The quick brown fox, 12 jumps; over THE lazy dog? ", 300),
         {0, 0, 9, 1, 0.0, 3.0},
         {33, 300, 0x102030, 0xF0E0D0},
         {0x6FDB27C6942AC9F5ULL, 0xD5B136DC9237A0AFULL, 0xDB4B6144AB8311C0ULL, 0x30F192992B5A99E9ULL,
          0x569BEA49FA2A9EFEULL}},
        // numeric compaction across several 44-digit groups
        {"digits",
         Digits(1000),
         {0, 0, 5, 1, 0.0, 3.0},
         {50, 600, 0, 0xFFFFFF},
         {0xF258D860DCF6AEA5ULL, 0xB240F0234B1C5CDFULL, 0xA23F16954C715DE2ULL, 0xBA532E6A0C2D646FULL,
          0x7BC163E96F40DA63ULL}},
        // byte compaction, the highest level the room allows
        {"random bytes",
         EscapedRandomBytes(800, 800),
         {0, 0, 5, 1, 0.0, 3.0},
         {10, 0, 0xFF0000, 0x00FF00},
         {0x096F0EA79D9E2803ULL, 0xD27C2197EDF12597ULL, 0x26776D34B70A1332ULL, 0xCC42F004945500AEULL,
          0xCE8415B5218B4993ULL}},
        // level 8 asked for, the tallest error correction
        {"digits at level 8",
         Digits(700),
         {0, 0, 8, 1, 0.0, 2.5},
         {102, 72, 0x7F123456, 0xABCDEF},
         {0x734C4C41D0A311C6ULL, 0x927A68AAA3622540ULL, 0x900FF9579D31E9E9ULL, 0x460FE5F90EE37C76ULL,
          0x0332968703AA1934ULL}},
        // compact symbol, fixed columns
        {"compact",
         Repeat("Compact symbol 123 ", 120),
         {0, 6, 3, 0, 0.0, 4.5},
         {1, 203, 0, 0xFFFFFF},
         {0x5E813FD767627DBEULL, 0xF982065329B71BCBULL, 0xEE197A989617C524ULL, 0xD7FB146E9BC7D533ULL,
          0x19E8A0A41A0156EDULL}},
        // fixed rows and columns, level 0
        {"fixed size",
         "abc",
         {10, 4, 0, 1, 0.0, 1.0},
         {254, 300, 0x000080, 0xFFFFFF},
         {0x9E37D6080366517AULL, 0x1B7A154D3960B0C8ULL, 0x875B4991D97097DDULL, 0xFB75C240BEC4213CULL,
          0x1F4A667EC9A60CE8ULL}},
        // escapes, an ECI and a Macro block
        {"escapes",
         "A~d065~7000003B~~C~@x~2[1][F17][2][fn:name|sc:2]",
         {0, 0, 9, 1, 0.0, 3.0},
         {33, 300, 0, 0xFFFFFF},
         {0xB311597E9AC3C9E4ULL, 0xA04B93D59A2ADA05ULL, 0x23793815ED59316CULL, 0x5161EDFFFCDED300ULL,
          0x9F0BC8A471A623E6ULL}},
        // alternating text and non-text bytes
        {"alternating",
         Repeat("A\x80", 1000),
         {0, 0, 9, 1, 0.0, 3.0},
         {33, 300, 0, 0xFFFFFF},
         {0x3734C175DF2FE649ULL, 0x6CC703C3522D0FADULL, 0xDBFDA5C8ECB6824CULL, 0xFD02D54E33BDE2D6ULL,
          0x2A7965A4F241C737ULL}},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EncodedSymbol symbol(c.input.c_str(), c.encode);
        ASSERT_EQ(symbol.status(), 0);
        EXPECT_EQ(SymbolHash(symbol.get()), c.expected.symbol);
        EXPECT_EQ(StringHash(symbol.get(), "\r\n"), c.expected.string);
        EXPECT_EQ(FileHash(symbol.get(), folder, PDF417_VECTOR_SVG, c.file), c.expected.svg);
        EXPECT_EQ(FileHash(symbol.get(), folder, PDF417_VECTOR_EPS, c.file), c.expected.eps);
        EXPECT_EQ(FileHash(symbol.get(), folder, PDF417_VECTOR_EMF, c.file), c.expected.emf);
    }
}

// A random input of one of four kinds: printable text, bytes, digits, or words, numbers and
// escapes mixed.
std::string RandomInput(std::mt19937& random) {
    const char* pieces[] = {"the ", "Order ", "ACME", ", ",       "; ", "\t",       "\r\n",  "@#$%",
                            "~~",   "~d200",  "~A",   "\x80\x81", "x~", "~7000020", "(a|b)", "Zz"};
    // One draw per statement: the order of draws within one expression is up to the compiler.
    const bool longInput = random() % 2 != 0;
    const int size = static_cast<int>(random() % (longInput ? 1200 : 80));
    std::string text;
    switch (random() % 4) {
    case 0:
        for (int i = 0; i < size; ++i)
            text += static_cast<char>(' ' + random() % 95);
        return text;
    case 1:
        return EscapedRandomBytes(size / 2, static_cast<unsigned>(random()));
    case 2:
        for (int i = 0; i <= size; ++i)
            text += static_cast<char>('0' + random() % 10);
        return text;
    default:
        for (int i = 0; i < size / 8; ++i)
            text +=
                random() % 4 ? std::string(pieces[random() % 16]) : Digits(static_cast<int>(random() % 50));
        return text;
    }
}

// Every random symbol's module array and barcode string, and every tenth one's files, folded into
// one hash per output.
TEST(OutputHashTest, RandomInputsKeepTheirBytes) {
    std::mt19937 random(20261217);
    TempFolder folder;
    uint64_t symbols = 0;
    uint64_t strings = 0;
    uint64_t files = 0;
    int encoded = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string input = RandomInput(random);
        const int level = static_cast<int>(random() % 10);
        const bool compact = random() % 4 == 0;
        const double yHeight = 1.0 + static_cast<double>(random() % 4);
        EncodedSymbol symbol(input.c_str(), 0, 0, level, yHeight, compact);
        if (symbol.status() != 0)
            continue;
        ++encoded;
        symbols = Hash(&symbols, sizeof symbols, SymbolHash(symbol.get()));
        strings = Hash(&strings, sizeof strings, StringHash(symbol.get(), i % 2 ? "\n" : nullptr));
        if (i % 10 == 0) {
            for (const int type : {PDF417_VECTOR_SVG, PDF417_VECTOR_EPS, PDF417_VECTOR_EMF}) {
                const uint64_t file =
                    FileHash(symbol.get(), folder, type, FileSettings{20 + i, 300, i * 0x10101, 0xFFFFFF});
                files = Hash(&files, sizeof files, file);
            }
        }
    }
    EXPECT_EQ(encoded, 294);
    EXPECT_EQ(symbols, 0x7FD40806C71CC024ULL);
    EXPECT_EQ(strings, 0xF1D10976376F396CULL);
    EXPECT_EQ(files, 0xE98EE2D715B9B5FDULL);
}

} // namespace
