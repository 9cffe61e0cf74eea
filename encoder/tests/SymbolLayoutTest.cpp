// Level and size choice, pads, Macro block placement and length descriptor of the symbol layout.
#include "SymbolLayout.h"
#include "ErrorCorrection.h"
#include "Pdf417Result.h"
#include "quarrycore4.h"

#include <quarry/EncodeRequest.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace vantrel2::pdf417encode {
namespace {

using quarry::testsupport::EncodeRequest;

struct Outcome {
    int status = -1;
    int level = -1;
    int rows = 0;
    int cols = 0;
    double aspectRatio = 0;
    std::vector<int> codewords; // the whole symbol on success
    IPdf417Result* result = nullptr;
};

// Builds from `count` slots (slot 0 free, data codewords 1, 2, 3, ...) and an optional Macro tail.
Outcome RunLayout(const EncodeRequest& o, int count, const std::vector<int>& macro = {}) {
    int codewords[kMaxCodewords];
    for (int i = 0; i < kMaxCodewords; ++i)
        codewords[i] = -1;
    for (int i = 1; i < count && i < kMaxCodewords; ++i)
        codewords[i] = i % 900;
    SymbolLayout layout(o.securityLevel, o.cols, o.rows, o.aspectRatio, o.yHeight, o.fullSymbol == 0);
    Outcome out;
    out.result = reinterpret_cast<IPdf417Result*>(&out); // must be overwritten with null or a result
    out.status = layout.Build(codewords, count, macro.empty() ? nullptr : macro.data(),
                              static_cast<int>(macro.size()), &out.result);
    out.level = layout.securityLevel;
    out.rows = layout.numRows;
    out.cols = layout.numCols;
    out.aspectRatio = layout.aspectRatio;
    if (out.status == 0)
        out.codewords.assign(codewords, codewords + out.rows * out.cols);
    return out;
}

TEST(SymbolLayout, Choices) {
    struct Case {
        const char* name;
        EncodeRequest options;
        int count;
        int status, level, rows, cols;
        double aspectRatio;
        int pads;
    };
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // Empty data, all automatic: 3 x 3 (tried before 9 x 1 with the same score), level 2.
        {"empty data", {}, 1, 0, 2, 3, 3, 0.07, 0},
        // 99 data codewords, 5 columns given: level 3, needed 116, 24 rows, 4 pads.
        {"columns given", {0, 5, 9, 1, 0.0, 3.0}, 100, 0, 3, 24, 5, -1, 4},
        // The same with 10 rows given: 12 columns.
        {"rows given", {10, 0, 9, 1, 0.0, 3.0}, 100, 0, 3, 10, 12, -1, 4},
        // Aspect 0.33 and yHeight 3.1: 12 rows x 3 columns, the level raised to 3, ratio 0.31.
        {"aspect ratio", {0, 0, 9, 1, 0.33, 3.1}, 20, 0, 3, 12, 3, 0.31, 0},
        // Compact symbols score with their narrower width: 9 x 4, level 3, ratio 0.27.
        {"aspect ratio compact", {0, 0, 9, 0, 0.33, 3.1}, 20, 0, 3, 9, 4, 0.27, -1},
        // Level 0 asked, 10 x 10 given: F = 80, level 5 (64), 16 pads.
        {"level raised", {10, 10, 0, 1, 0.0, 3.0}, 20, 0, 5, 10, 10, -1, 16},
        // One column and needed 90 (74 codewords at the automatic level 3 with 16): 90 rows.
        {"one column", {0, 1, 9, 1, 0.0, 3.0}, 74, 0, 3, 90, 1, -1, 0},
        // Given sizes below needed: too small.
        {"given too small", {3, 3, 2, 1, 0.0, 3.0}, 5, 3, -1, -1, -1, -1, -1},
        // 31 rows (a valid count) x 30 columns: 930 > 928.
        {"given combination", {31, 30, 2, 1, 0.0, 3.0}, 5, 8, -1, -1, -1, -1, -1},
        // Level 8 with 500 data codewords: 1012 > 928.
        {"level does not fit", {0, 0, 8, 1, 0.0, 3.0}, 500, 1, -1, -1, -1, -1, -1},
        // D = 927: not even level 0 fits.
        {"data too large", {0, 0, 0, 1, 0.0, 3.0}, 927, 1, -1, -1, -1, -1, -1},
        // D = 926 at level 0 needs all 928 codewords; no multiple of 3 rows times up to 30
        // columns makes 928, so the automatic search takes nothing: capacity.
        {"no automatic size", {0, 0, 0, 1, 0.0, 3.0}, 926, 1, -1, -1, -1, -1, -1},
        // Only the columns given and 30 x 90 big enough, but no r x 30 between 901 and 928.
        {"no row count fits", {0, 30, 0, 1, 0.0, 3.0}, 905, 1, -1, -1, -1, -1, -1},
        // Only the columns given, fewer than needed even with 90 rows.
        {"columns too few", {0, 2, 9, 1, 0.0, 3.0}, 200, 3, -1, -1, -1, -1, -1},
        // Only the rows given, fewer than needed even with 30 columns.
        {"rows too few", {3, 0, 9, 1, 0.0, 3.0}, 100, 3, -1, -1, -1, -1, -1},
        // A wanted ratio no size comes near (every score 1000 or more): invalid parameter.
        {"unreachable aspect ratio", {0, 0, 9, 1, 0.1, 200.0}, 10, 2, -1, -1, -1, -1, -1},
        // Clamping: level -1 is 0 (then raised), rows 1 are 3, columns 31 are 30.
        {"clamped values", {1, 31, -1, 1, 0.0, 3.0}, 5, 0, 5, 3, 30, -1, 21},
        // Level 10 is automatic; yHeight 0 is 3.0; a negative ratio is no preference.
        {"automatic after clamp", {0, 0, 10, 1, -2.0, 0.0}, 1, 0, 2, 3, 3, 0.07, 0},
        // Not-a-number options: no preference and the usual module height.
        {"not a number", {0, 0, 9, 1, std::nan(""), std::nan("")}, 1, 0, 2, 3, 3, 0.07, 0},
        // An infinite ratio with rows and columns given is only measured, never scored.
        {"infinite module height", {3, 3, 9, 1, 0.0, kInfinity}, 1, 0, 2, 3, 3, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome out = RunLayout(c.options, c.count);
        ASSERT_EQ(out.status, c.status);
        if (c.status != 0) {
            EXPECT_EQ(out.result, nullptr);
            continue;
        }
        ASSERT_NE(out.result, nullptr);
        EXPECT_EQ(out.level, c.level);
        EXPECT_EQ(out.rows, c.rows);
        EXPECT_EQ(out.cols, c.cols);
        if (c.aspectRatio >= 0) {
            EXPECT_DOUBLE_EQ(out.aspectRatio, c.aspectRatio);
            EXPECT_DOUBLE_EQ(out.result->GetAspectRatio(), c.aspectRatio);
        }
        EXPECT_EQ(out.result->GetSecurityLevel(), c.level);
        EXPECT_EQ(out.result->GetNumRows(), c.rows);
        EXPECT_EQ(out.result->GetNumCols(), c.cols);
        EXPECT_EQ(out.result->IsCompact(), c.options.fullSymbol == 0);
        const int total = c.rows * c.cols;
        const int dataTotal = total - ErrorCorrectionCount(c.level);
        EXPECT_EQ(out.codewords[0], dataTotal) << "length descriptor";
        if (c.pads >= 0) {
            EXPECT_EQ(dataTotal - c.count, c.pads);
            for (int i = c.count; i < dataTotal; ++i)
                EXPECT_EQ(out.codewords[i], 900) << i;
        }
        for (int i = 1; i < c.count; ++i)
            EXPECT_EQ(out.codewords[i], i % 900) << "data slot " << i;
        DestroyPDF417EncodeResult(out.result);
    }
}

TEST(SymbolLayout, EmptySymbolCodewords) {
    Outcome out = RunLayout({}, 1);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.codewords, (std::vector<int>{1, 379, 428, 653, 646, 284, 436, 308, 237}));
    DestroyPDF417EncodeResult(out.result);
}

TEST(SymbolLayout, MacroBlockFollowsPadsBeforeErrorCorrection) {
    const std::vector<int> macro = {928, 111, 100, 179, 922};
    // 10 slots and 5 Macro codewords (D = 15) in 6 x 4: F = 9, level 2 (8), 1 pad.
    Outcome out = RunLayout({6, 4, 9, 1, 0.0, 3.0}, 10, macro);
    ASSERT_EQ(out.status, 0);
    EXPECT_EQ(out.level, 2);
    EXPECT_EQ(out.codewords[0], 16); // descriptor: 10 + 1 pad + 5 Macro codewords
    EXPECT_EQ(out.codewords[10], 900);
    EXPECT_EQ(std::vector<int>(out.codewords.begin() + 11, out.codewords.begin() + 16), macro);
    // The error correction is computed over all 16, Macro block included.
    std::vector<int> check(out.codewords.begin(), out.codewords.begin() + 16);
    check.resize(24);
    ComputeErrorCorrection(check.data(), 16, 2);
    EXPECT_EQ(check, out.codewords);
    DestroyPDF417EncodeResult(out.result);
}

TEST(SymbolLayout, MacroCountsInEveryCapacityTest) {
    // 900 data slots alone fit at level 0; with 30 Macro codewords D = 930 does not.
    EXPECT_EQ(RunLayout({0, 0, 0, 1, 0.0, 3.0}, 900, std::vector<int>(30, 5)).status, 1);
    // A Macro count beyond the array is refused before any arithmetic on it.
    int codewords[kMaxCodewords] = {};
    IPdf417Result* result = nullptr;
    SymbolLayout layout(0, 0, 0, 0.0, 3.0, false);
    const int macro[1] = {5};
    EXPECT_EQ(layout.Build(codewords, 1, macro, 2147483647, &result), 1);
    EXPECT_EQ(result, nullptr);
}

TEST(SymbolLayout, BadArraysAreRefused) {
    struct Case {
        const char* name;
        int count;
        int badSlot; // data slot given the value -1 or 929, or 0 for none
        int badValue;
        int status;
    };
    const Case cases[] = {
        {"count 0", 0, 0, 0, 2},
        {"negative count", -5, 0, 0, 2},
        {"count beyond the array", 929, 0, 0, 1},
        {"negative codeword", 5, 2, -1, 2},
        {"codeword 929", 5, 4, 929, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int codewords[kMaxCodewords] = {};
        if (c.badSlot > 0)
            codewords[c.badSlot] = c.badValue;
        IPdf417Result* result = reinterpret_cast<IPdf417Result*>(codewords);
        SymbolLayout layout(9, 0, 0, 0.0, 3.0, false);
        EXPECT_EQ(layout.Build(codewords, c.count, nullptr, 0, &result), c.status);
        EXPECT_EQ(result, nullptr);
    }
}

// Any options and sizes of input: either a failure with no result, or a symbol within the rules
// (the sanitizer build checks that nothing is read or written out of bounds on the way).
TEST(SymbolLayout, AnyOptionsGiveAValidSymbolOrAFailure) {
    const int counts[] = {1, 2, 50, 300, 700, 900, 926};
    const int levels[] = {-1, 0, 4, 8, 9, 12};
    const int columns[] = {-3, 0, 1, 7, 30, 31};
    const int rowCounts[] = {-1, 0, 2, 45, 90, 91};
    const double ratios[] = {0.0, 0.5, 5.0};
    for (int count : counts)
        for (int level : levels)
            for (int cols : columns)
                for (int rows : rowCounts)
                    for (double ratio : ratios)
                        for (bool compact : {false, true}) {
                            EncodeRequest options{rows, cols, level, compact ? 0 : 1, ratio, 3.0};
                            Outcome out = RunLayout(options, count);
                            if (out.status != 0) {
                                ASSERT_EQ(out.result, nullptr);
                                continue;
                            }
                            ASSERT_NE(out.result, nullptr);
                            ASSERT_GE(out.rows, 3);
                            ASSERT_LE(out.rows, 90);
                            ASSERT_GE(out.cols, 1);
                            ASSERT_LE(out.cols, 30);
                            ASSERT_LE(out.rows * out.cols, 928);
                            ASSERT_GE(out.level, level < 0 ? 0 : (level > 8 ? 0 : level));
                            ASSERT_EQ(out.codewords[0],
                                      out.rows * out.cols - ErrorCorrectionCount(out.level));
                            for (int value : out.codewords)
                                ASSERT_TRUE(value >= 0 && value <= 928);
                            DestroyPDF417EncodeResult(out.result);
                        }
}

TEST(LayoutScore, Terms) {
    struct Case {
        const char* name;
        int rows, cols, needed;
        double aspectRatio;
        int actual100;
        int expected;
    };
    const Case cases[] = {
        {"exact size, no preference", 3, 3, 9, 0.0, 7, 0},
        {"excess in per cent", 24, 5, 116, 0.0, 0, 3},
        {"ratio below 0.1 ignored", 24, 5, 116, 0.09, 500, 3},
        // 12 x 3 for needed 28: size 28, aspect |33 - 31| * 100 / 33 = 6.
        {"size and aspect", 12, 3, 28, 0.33, 31, 40},
        {"negative ratio still scores", 3, 3, 9, -0.5, -50, 0},
        {"needed 0 scores worst", 3, 3, 0, 0.0, 0, 2147483647},
        {"huge ratio saturates", 3, 3, 9, 1e300, 7, 2 * 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LayoutScore(c.rows, c.cols, c.needed, c.aspectRatio, c.actual100), c.expected);
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
