// Reed-Solomon error correction over GF(929).
#include "ErrorCorrection.h"

#include <gtest/gtest.h>

#include <vector>

namespace vantrel2::pdf417encode {
namespace {

TEST(ErrorCorrection, KnownVectors) {
    struct Case {
        const char* name;
        std::vector<int> data;
        int level;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // The example message of ISO/IEC 15438 at level 1.
        {"five codewords level 1", {5, 453, 178, 121, 239}, 1, {452, 327, 657, 619}},
        // The length descriptor of the empty symbol alone.
        {"single 1 level 0", {1}, 0, {917, 27}},
        {"single 1 level 2", {1}, 2, {379, 428, 653, 646, 284, 436, 308, 237}},
        // Three codewords: 3 (the descriptor), 1, 2.
        {"three codewords level 0", {3, 1, 2}, 0, {335, 565}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> codewords = c.data;
        codewords.resize(c.data.size() + ErrorCorrectionCount(c.level), -1);
        ComputeErrorCorrection(codewords.data(), static_cast<int>(c.data.size()), c.level);
        EXPECT_EQ(std::vector<int>(codewords.begin(), codewords.begin() + c.data.size()), c.data);
        EXPECT_EQ(std::vector<int>(codewords.begin() + c.data.size(), codewords.end()), c.expected);
    }
}

TEST(ErrorCorrection, GeneratorCoefficients) {
    EXPECT_EQ(ErrorCorrectionCoefficients(0)[0], 27);
    EXPECT_EQ(ErrorCorrectionCoefficients(0)[1], 917);
    const int* level1 = ErrorCorrectionCoefficients(1);
    EXPECT_EQ(std::vector<int>(level1, level1 + 4), (std::vector<int>{522, 568, 723, 809}));
}

// Evaluates a codeword sequence (first codeword the highest power) at x modulo 929.
int Evaluate(const std::vector<int>& codewords, int x) {
    long long value = 0;
    for (int c : codewords)
        value = (value * x + c) % 929;
    return static_cast<int>(value);
}

// Every level: the protected sequence followed by its error-correction codewords (the complement
// of the remainder) is a multiple of the generator, so it vanishes at 3, 3^2, ..., 3^k (the syndromes a
// reader checks are all zero).
TEST(ErrorCorrection, EveryLevelGivesZeroSyndromes) {
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        const int k = ErrorCorrectionCount(level);
        const int n = 928 - k > 416 ? 416 : 928 - k;
        std::vector<int> codewords(n + k);
        for (int i = 0; i < n; ++i)
            codewords[i] = (i * 97 + level * 13 + 7) % 929;
        codewords[0] = n;
        ComputeErrorCorrection(codewords.data(), n, level);
        for (int i = n; i < n + k; ++i)
            ASSERT_TRUE(codewords[i] >= 0 && codewords[i] <= 928) << i;
        int root = 1;
        for (int i = 1; i <= k; ++i) {
            root = root * 3 % 929;
            ASSERT_EQ(Evaluate(codewords, root), 0) << "root 3^" << i;
        }
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
