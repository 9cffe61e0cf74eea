// The codeword pattern table, the result object's module matrix and the module array.
#include "CodewordPatterns.h"
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "SymbolLayout.h"
#include "quarrycore4.h"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <string>
#include <vector>

namespace vantrel2::pdf417encode {
namespace {

// Checks the codeword pattern table, the module matrix that Pdf417Result::BuildModuleMatrix lays
// out from a codeword array, and BuildModuleArray's copy of that matrix into a flat buffer. Most
// tests construct a Pdf417Result directly with level, rows, columns, aspect ratio, compact flag
// and height ratio, fill it with rows × columns codewords, then read modules back through an
// I2DBitPattern taken with QueryInterface or through the object's own GetModule. A new object
// holds no reference, so each one is ended either by DestroyPDF417EncodeResult on a queried
// IPdf417Result handle or by an AddRef/Release pair that takes its count to 1 and back to 0.
// Expected rows are strings of 0 and 1 with spaces between patterns, which Strip removes before
// comparing.
TEST(CodewordPatterns, CodewordZeroOfEachCluster) {
    // Spot-checks entry 0 of each of the three stored clusters against fixed values, so a shifted
    // or reordered table fails here before the structural test below runs.
    EXPECT_EQ(kCodewordPatterns[0][0], 0x1D5C0u);
    EXPECT_EQ(kCodewordPatterns[1][0], 0x1F560u);
    EXPECT_EQ(kCodewordPatterns[2][0], 0x1ABE0u);
}

// Element widths of a 17-module pattern, first module first.
std::vector<int> Elements(std::uint32_t pattern) {
    std::vector<int> widths;
    int previous = -1;
    // Bits run from 16 down to 0 so the leftmost module comes first. A module equal to the
    // previous one widens the current element, and a change starts a new element of width 1.
    // Because previous starts at -1, bit 16 always opens the first element. For example, modules
    // 1,1,0,1 give widths 2,1,1.
    for (int bit = 16; bit >= 0; --bit) {
        const int module = (pattern >> bit) & 1;
        if (module == previous)
            ++widths.back();
        else
            widths.push_back(1);
        previous = module;
    }
    return widths;
}

TEST(CodewordPatterns, EveryEntryIsFourBarsAndFourSpaces) {
    for (int cluster = 0; cluster < kPatternClusters; ++cluster) {
        std::set<std::uint32_t> seen;
        for (int value = 0; value < kPatternCodewords; ++value) {
            // The three stored clusters are numbered 0, 3 and 6, so the trace shows 3 × cluster
            // rather than the array index.
            SCOPED_TRACE(testing::Message() << "cluster " << 3 * cluster << " value " << value);
            const std::uint32_t pattern = kCodewordPatterns[cluster][value];
            ASSERT_EQ(pattern >> 17, 0u) << "17 modules";
            ASSERT_TRUE(pattern & 0x10000u) << "starts with a bar";
            ASSERT_FALSE(pattern & 1u) << "ends with a space";
            const std::vector<int> widths = Elements(pattern);
            // Eight alternating elements that start with a bar and end with a space make exactly
            // four bars and four spaces.
            ASSERT_EQ(widths.size(), 8u);
            // The cluster number of ISO/IEC 15438: (b1 - b2 + b3 - b4 + 9) mod 9.
            EXPECT_EQ((widths[0] - widths[2] + widths[4] - widths[6] + 9) % 9, 3 * cluster);
            seen.insert(pattern);
        }
        // A duplicate pattern inside a cluster shrinks the set below 929 and fails here.
        EXPECT_EQ(seen.size(), 929u) << "distinct patterns";
    }
}

// Removes only the space characters used to separate patterns in the expected rows, and keeps
// every other character.
std::string Strip(const char* text) {
    std::string out;
    for (const char* p = text; *p; ++p)
        if (*p != ' ')
            out += *p;
    return out;
}

// Takes an I2DBitPattern reference and writes one character per module, '1' for dark and '0' for
// light, across the full width. It then releases that reference, so the caller's handle count is
// unchanged on return.
std::string RowText(IPdf417Result* result, int row) {
    I2DBitPattern* pattern = nullptr;
    EXPECT_EQ(result->QueryInterface(IID_I2DBitPattern, reinterpret_cast<void**>(&pattern)), S_OK);
    std::string text;
    for (int c = 0; c < pattern->GetWidth(); ++c)
        text += pattern->GetModule(row, c) ? '1' : '0';
    pattern->Release();
    return text;
}

// The symbol of empty data: 3 rows, 3 columns, level 2, codewords 1 and eight error-correction
// codewords. Indicators: row 0 left 0 right 2, row 1 left 8 right 0, row 2 left 2 right 8.
// Each row: start, left indicator, three codewords, right indicator, stop (spaces between).
const char* const kEmptySymbolRows[] = {
    "11111111010101000 11101010111000000 11110101011110000 11000101110111100 "
    "10011011110111000 11111010101111100 111111101000101001",
    "11111111010101000 11110101000010000 11110111000111010 11111101110001010 "
    "11111001001000110 11111010101100000 111111101000101001",
    "11111111010101000 10101001111000000 10111000110001110 11111000101110100 "
    "10010001001111000 10101000011110000 111111101000101001",
};
// The same codewords as a compact symbol: one dark module after the data.
const char* const kEmptyCompactRows[] = {
    "11111111010101000 11101010111000000 11110101011110000 11000101110111100 "
    "10011011110111000 1",
    "11111111010101000 11110101000010000 11110111000111010 11111101110001010 "
    "11111001001000110 1",
    "11111111010101000 10101001111000000 10111000110001110 11111000101110100 "
    "10010001001111000 1",
};
// Nine values, one for each data cell of the 3 by 3 symbol that the rows above show.
const int kEmptySymbolCodewords[] = {1, 379, 428, 653, 646, 284, 436, 308, 237};

TEST(ResultMatrix, EmptySymbolRowsModuleExact) {
    struct Case {
        const char* name;
        bool compact;
        const char* const* rows;
    };
    const Case cases[] = {
        {"standard", false, kEmptySymbolRows},
        {"compact", true, kEmptyCompactRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The constructor arguments are level, rows, columns, aspect ratio, compact flag and
        // module height ratio, the same order that the later tests use.
        auto* result = new Pdf417Result(2, 3, 3, 0.07, c.compact, 3.0);
        result->BuildModuleMatrix(kEmptySymbolCodewords);
        IPdf417Result* handle = nullptr;
        ASSERT_EQ(result->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&handle)), S_OK);
        for (int row = 0; row < 3; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(RowText(handle, row), Strip(c.rows[row]));
        }
        // The bits after the last module of a row stay 0.
        const int bytesPerRow = result->BytesPerRow();
        const int width = result->GetWidth();
        for (int row = 0; row < 3; ++row)
            for (int bit = width; bit < bytesPerRow * 8; ++bit)
                EXPECT_EQ((result->Matrix()[row * bytesPerRow + bit / 8] >> (7 - bit % 8)) & 1, 0);
        // The queried handle holds the only reference, so this ends the object before the next
        // case.
        DestroyPDF417EncodeResult(handle);
    }
}

// Starts from a zeroed array holding one codeword. Build must choose the 3 by 3, level 2 symbol
// and its error correction by itself to match the standard rows above.
TEST(ResultMatrix, EmptyDataThroughTheLayout) {
    int codewords[kMaxCodewords] = {};
    IPdf417Result* result = nullptr;
    SymbolLayout layout(9, 0, 0, 0.0, 3.0, false);
    ASSERT_EQ(layout.Build(codewords, 1, nullptr, 0, &result), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(RowText(result, row), Strip(kEmptySymbolRows[row]));
    DestroyPDF417EncodeResult(result);
}

TEST(ResultMatrix, WidthsAndBytesPerRow) {
    struct Case {
        int cols;
        bool compact;
        int width;
        int bytesPerRow;
    };
    const Case cases[] = {
        {1, false, 86, 11},   // one column, standard
        {1, true, 52, 7},     // one column, compact
        {30, false, 579, 73}, // widest standard
        {30, true, 545, 69},  // widest compact
        {10, false, 239, 30}, // the largest matrix: 90 rows of 30 bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cols << (c.compact ? " compact" : " standard"));
        // The codeword values do not matter here, because only the size of the matrix is checked.
        std::vector<int> codewords(3 * c.cols, 0);
        auto* result = new Pdf417Result(0, 3, c.cols, 0.0, c.compact, 3.0);
        result->BuildModuleMatrix(codewords.data());
        EXPECT_EQ(result->GetWidth(), c.width);
        EXPECT_EQ(result->BytesPerRow(), c.bytesPerRow);
        EXPECT_EQ(result->GetHeight(), 3);
        result->AddRef();
        result->Release();
    }
}

// Row indicators, read back from the left and right patterns of each row.
int PatternValue(IPdf417Result* result, int row, int firstModule) {
    std::uint32_t bits = 0;
    I2DBitPattern* pattern = nullptr;
    // The return value of this query is not checked, so the tests that call this helper rely on
    // the handle supporting I2DBitPattern.
    result->QueryInterface(IID_I2DBitPattern, reinterpret_cast<void**>(&pattern));
    for (int c = firstModule; c < firstModule + 17; ++c)
        bits = (bits << 1) | (pattern->GetModule(row, c) ? 1u : 0u);
    pattern->Release();
    // Row r uses the pattern table of cluster r % 3. A pattern that is not in that table gives -1,
    // so a failed match shows up in the test as a wrong value.
    for (int value = 0; value < kPatternCodewords; ++value)
        if (kCodewordPatterns[row % 3][value] == bits)
            return value;
    return -1;
}

// Expected values follow 30 × (row / 3) plus one of three parts: (rows - 1) / 3, level × 3 + (rows
// - 1) % 3, or columns - 1. Which parts sit left and right depends on row % 3. For row 88 of 90
// rows at level 8 with 10 columns, the base is 870, the left part is 24 + 89 % 3 = 26 and the
// right part is 89 / 3 = 29.
TEST(ResultMatrix, RowIndicators) {
    struct Case {
        const char* name;
        int rows, cols, level;
        int row;
        int left, right;
    };
    const Case cases[] = {
        {"row 0: rows, then columns", 3, 3, 2, 0, 0, 2},
        {"row 1: level and rows, then rows", 3, 3, 2, 1, 8, 0},
        {"row 2: columns, then level", 3, 3, 2, 2, 2, 8},
        {"row 3 starts a new group", 4, 3, 2, 3, 31, 32},
        // The last group of 90 rows at level 8 with 10 columns: 870 plus 29, 9 and 3 x 8 + 2.
        {"90 rows, row 87", 90, 10, 8, 87, 870 + 29, 870 + 9},
        {"90 rows, row 88", 90, 10, 8, 88, 870 + 26, 870 + 29},
        {"90 rows, row 89", 90, 10, 8, 89, 870 + 9, 870 + 26},
        {"30 columns", 30, 30, 5, 2, 29, 15 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every cell holds the same codeword, so only the indicator patterns differ between rows.
        std::vector<int> codewords(c.rows * c.cols, 7);
        auto* object = new Pdf417Result(c.level, c.rows, c.cols, 0.0, false, 3.0);
        object->BuildModuleMatrix(codewords.data());
        IPdf417Result* result = nullptr;
        object->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&result));
        // The left indicator follows the 17-module start pattern. The right indicator follows the
        // start pattern, the left indicator and the data columns, so it begins at 34 + 17 ×
        // columns.
        EXPECT_EQ(PatternValue(result, c.row, 17), c.left);
        EXPECT_EQ(PatternValue(result, c.row, 34 + 17 * c.cols), c.right);
        DestroyPDF417EncodeResult(result);
    }
}

TEST(ResultMatrix, FirstAndLastModulesAreDark) {
    for (bool compact : {false, true}) {
        SCOPED_TRACE(compact);
        std::vector<int> codewords(12 * 5, 900);
        auto* object = new Pdf417Result(3, 12, 5, 0.0, compact, 3.0);
        object->BuildModuleMatrix(codewords.data());
        for (int row = 0; row < 12; ++row) {
            // Both forms begin with the start pattern, so module 0 must be dark in every row.
            EXPECT_TRUE(object->GetModule(row, 0));
            EXPECT_TRUE(object->GetModule(row, object->GetWidth() - 1));
            // The stop pattern ends 01; a compact row's last codeword ends with a space.
            EXPECT_FALSE(object->GetModule(row, object->GetWidth() - 2));
        }
        object->AddRef();
        object->Release();
    }
}

TEST(ModuleArray, CopiesEveryModule) {
    // Values 0, 111, … 777 give each cell its own pattern, so a module copied from the wrong cell
    // would differ.
    std::vector<int> codewords(4 * 2);
    for (int i = 0; i < 8; ++i)
        codewords[i] = i * 111;
    auto* object = new Pdf417Result(1, 4, 2, 0.0, false, 3.0);
    object->BuildModuleMatrix(codewords.data());
    IPdf417Result* result = nullptr;
    object->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&result));

    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(result, modules, rows, width);
    ASSERT_EQ(rows, 4);
    // Two columns in a standard symbol give 17 × 2 + 69 = 103 modules per row.
    ASSERT_EQ(width, 17 * 2 + 69);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c)
            ASSERT_EQ(modules.get()[r * width + c], object->GetModule(r, c) ? 1 : 0) << r << "," << c;
    // The module array takes no reference of its own.
    EXPECT_EQ(result->AddRef(), 2u);
    EXPECT_EQ(result->Release(), 1u);
    DestroyPDF417EncodeResult(result);
}

// A module grid of another implementation whose module reads fail, as a failed allocation would.
class UnreadableGrid final : public ComObject<UnreadableGrid, I2DBitPattern, IPdf417Result> {
public:
    int GetHeight() override { return 2; }
    int GetWidth() override { return 3; }
    // Every module read throws, so the first read that BuildModuleArray makes raises bad_alloc in
    // the middle of its copy.
    bool GetModule(int, int) override { throw std::bad_alloc(); }
    int GetSecurityLevel() override { return 0; }
    double GetAspectRatio() override { return 0.0; }
    int GetNumRows() override { return 2; }
    int GetNumCols() override { return 1; }
    bool IsCompact() override { return false; }
    double GetYHeight() override { return 3.0; }
};

TEST(ModuleArray, FailedCopyDropsItsReference) {
    IPdf417Result* result = nullptr;
    (new UnreadableGrid)->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&result));
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    // The exception must reach the caller rather than be swallowed.
    EXPECT_THROW(BuildModuleArray(result, modules, rows, width), std::bad_alloc);
    // The test's own reference is the last one: releasing it deletes the grid.
    EXPECT_EQ(result->Release(), 0u);
}

TEST(ModuleArray, NullHandleGivesNothing) {
    // The buffer starts non-empty and the counts nonzero, so the test can see that a null handle
    // resets all three outputs.
    ModuleBuffer modules(new unsigned char[4]);
    int rows = 5;
    int width = 5;
    BuildModuleArray(nullptr, modules, rows, width);
    EXPECT_EQ(modules.get(), nullptr);
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(width, 0);
}

} // namespace
} // namespace vantrel2::pdf417encode
