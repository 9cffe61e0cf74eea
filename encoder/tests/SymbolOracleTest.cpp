// Symbols built straight from codeword arrays (no compaction code of the encoder), drawn and
// read back with an independent decoder: proves the pattern table, the row indicators, the
// module matrix, the module array and the error correction together.
#include "ErrorCorrection.h"
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "SymbolLayout.h"
#include "quarrycore4.h"

#include <quarry/Decode.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel2::pdf417encode {
namespace {

// Text compaction of capital letters only (ISO/IEC 15438): alpha values 0 to 25, two per
// codeword, the odd last one padded with 29. Text is the mode in force at the symbol's start.
std::vector<int> CapitalsToCodewords(const std::string& text) {
    std::vector<int> codewords;
    for (std::size_t i = 0; i < text.size(); i += 2) {
        const int high = text[i] - 'A';
        const int low = i + 1 < text.size() ? text[i + 1] - 'A' : 29;
        codewords.push_back(30 * high + low);
    }
    return codewords;
}

// Byte compaction: latch 924 when the count is a multiple of 6, else 901; every whole group of six
// bytes becomes five base-900 codewords, the remaining bytes one codeword each.
std::vector<int> BytesToCodewords(const std::string& bytes) {
    std::vector<int> codewords{bytes.size() % 6 == 0 ? 924 : 901};
    std::size_t i = 0;
    for (; i + 6 <= bytes.size(); i += 6) {
        std::uint64_t value = 0;
        for (std::size_t j = 0; j < 6; ++j)
            value = value * 256 + static_cast<unsigned char>(bytes[i + j]);
        int group[5];
        for (int j = 4; j >= 0; --j) {
            group[j] = static_cast<int>(value % 900);
            value /= 900;
        }
        codewords.insert(codewords.end(), group, group + 5);
    }
    for (; i < bytes.size(); ++i)
        codewords.push_back(static_cast<unsigned char>(bytes[i]));
    return codewords;
}

std::string Capitals(int count, int seed) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += static_cast<char>('A' + (i * 7 + seed) % 26);
    return text;
}

struct Built {
    int status = -1;
    IPdf417Result* result = nullptr;
    int level = -1;
    int rows = 0;
    int cols = 0;
};

Built BuildSymbol(const std::vector<int>& data, int level, int cols, int rows, bool compact) {
    int codewords[kMaxCodewords] = {};
    for (std::size_t i = 0; i < data.size(); ++i)
        codewords[1 + i] = data[i];
    SymbolLayout layout(level, cols, rows, 0.0, 3.0, compact);
    Built built;
    built.status = layout.Build(codewords, static_cast<int>(data.size()) + 1, nullptr, 0, &built.result);
    built.level = layout.securityLevel;
    built.rows = layout.numRows;
    built.cols = layout.numCols;
    return built;
}

quarry::testsupport::Decoded Decode(IPdf417Result* result) {
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(result, modules, rows, width);
    return quarry::testsupport::DecodeModules(modules.get(), rows, width);
}

// Each (rows, columns, level) fills the symbol exactly: the data takes all codewords but the
// level's error correction, so the final level is the one asked for.
void CheckFilledSymbol(int rows, int cols, int level, bool compact, bool bytes) {
    const int total = rows * cols;
    const int dataCodewords = total - ErrorCorrectionCount(level) - 1;
    ASSERT_GE(dataCodewords, 1);
    std::string content;
    std::vector<int> data;
    if (bytes) {
        // 901 plus remainder bytes, or 924 plus groups: find the byte count that fills exactly.
        for (int n = 1; n < 2000; ++n) {
            const int used = 1 + n / 6 * 5 + n % 6;
            if (used == dataCodewords) {
                for (int i = 0; i < n; ++i)
                    content += static_cast<char>((i * 37 + level * 11 + rows) % 256);
                break;
            }
        }
        if (content.empty())
            return; // no byte count fills this size exactly
        data = BytesToCodewords(content);
    } else {
        content = Capitals(2 * dataCodewords, rows + cols);
        data = CapitalsToCodewords(content);
    }
    ASSERT_EQ(static_cast<int>(data.size()), dataCodewords);

    Built built = BuildSymbol(data, level, cols, rows, compact);
    ASSERT_EQ(built.status, 0);
    ASSERT_NE(built.result, nullptr);
    EXPECT_EQ(built.level, level);
    EXPECT_EQ(built.result->GetSecurityLevel(), level);
    EXPECT_EQ(built.result->GetNumRows(), rows);
    EXPECT_EQ(built.result->GetNumCols(), cols);

    const quarry::testsupport::Decoded decoded = Decode(built.result);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, content);
    if (decoded.ok) {
        EXPECT_EQ(decoded.ecLevel, std::to_string(level));
    }
    DestroyPDF417EncodeResult(built.result);
}

TEST(SymbolOracle, EveryColumnCountAndLevel) {
    // Per column count four row counts spread over 3..90 (as far as rows × columns allows) and
    // levels turning through 0..8 (lowered where the symbol is too small for them).
    for (int cols = 1; cols <= 30; ++cols) {
        const int maxRows = 928 / cols < 90 ? 928 / cols : 90;
        for (int j = 0; j < 4; ++j) {
            const int rows = 3 + (cols * 7 + j * 29) % (maxRows - 2);
            int level = (cols + 3 * j) % 9;
            while (ErrorCorrectionCount(level) + 2 > rows * cols)
                --level;
            SCOPED_TRACE(testing::Message() << rows << " rows, " << cols << " cols, level " << level);
            CheckFilledSymbol(rows, cols, level, false, j % 2 == 1);
        }
    }
}

TEST(SymbolOracle, EveryRowCount) {
    for (int rows = 3; rows <= 90; ++rows) {
        const int cols = 1 + rows % 10;
        int level = rows % 9;
        while (ErrorCorrectionCount(level) + 2 > rows * cols)
            --level;
        SCOPED_TRACE(testing::Message() << rows << " rows, " << cols << " cols, level " << level);
        CheckFilledSymbol(rows, cols, level, false, rows % 3 == 0);
    }
}

TEST(SymbolOracle, EveryLevelAtLargeSizes) {
    struct Case {
        int rows;
        int cols;
    };
    const Case cases[] = {
        {30, 30}, // the widest rows, 579 modules
        {90, 10}, // the tallest symbol that still holds level 8
        {33, 28}, // 924 codewords
    };
    for (const Case& c : cases) {
        for (int level = 0; level <= 8; ++level) {
            SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " level " << level);
            CheckFilledSymbol(c.rows, c.cols, level, false, level % 2 == 0);
        }
    }
}

TEST(SymbolOracle, CompactSymbols) {
    struct Case {
        int rows;
        int cols;
        int level;
    };
    const Case cases[] = {
        {3, 2, 0}, // a small compact symbol at level 0
        {10, 4, 3}, {24, 12, 5}, {90, 3, 6}, {30, 30, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << " x " << c.cols << " level " << c.level);
        CheckFilledSymbol(c.rows, c.cols, c.level, true, false);
    }
}

// Automatic sizes with pads and a Macro-like tail of text codewords: the pads and the tail sit
// between the data and the error correction, and the length descriptor counts them.
TEST(SymbolOracle, PadsAndTail) {
    const std::string text = "PADSANDTAIL";
    std::vector<int> data = CapitalsToCodewords(text);
    int codewords[kMaxCodewords] = {};
    for (std::size_t i = 0; i < data.size(); ++i)
        codewords[1 + i] = data[i];
    const std::vector<int> tail = CapitalsToCodewords("XYZW");
    SymbolLayout layout(0, 0, 10, 0.0, 3.0, false);
    IPdf417Result* result = nullptr;
    ASSERT_EQ(layout.Build(codewords, static_cast<int>(data.size()) + 1, tail.data(),
                           static_cast<int>(tail.size()), &result),
              0);
    ASSERT_NE(result, nullptr);
    // A pad codeword between data and tail switches nothing: 900 is the text latch, already in force.
    const quarry::testsupport::Decoded decoded = Decode(result);
    EXPECT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.bytes, text + "XYZW");
    DestroyPDF417EncodeResult(result);
}

} // namespace
} // namespace vantrel2::pdf417encode
