// Reed-Solomon error correction over the prime field of 929 elements.
#include "ErrorCorrection.h"

#include <array>
#include <cstdint>

namespace vantrel2::pdf417encode {

namespace {

constexpr int kModulus = 929;
constexpr int kLevels = 9;
constexpr int kTotalCoefficients = 1022; // 2 + 4 + ... + 512

struct CoefficientTables {
    std::array<int, kTotalCoefficients> values{};
    std::array<int, kLevels> first{};
};

// g(x) = (x - 3)(x - 3^2)...(x - 3^k) modulo 929 for every level, lowest power first, computed
// at compile time: multiplying in one factor at a time keeps every product below 929 × 929.
constexpr CoefficientTables MakeCoefficientTables() {
    CoefficientTables tables{};
    int offset = 0;
    for (int level = 0; level < kLevels; ++level) {
        const int k = ErrorCorrectionCount(level);
        std::array<int, 513> poly{}; // poly[i]: coefficient of x^i
        poly[0] = 1;
        int root = 1;
        for (int degree = 1; degree <= k; ++degree) {
            root = root * 3 % kModulus;
            // poly *= (x - root)
            for (int i = degree; i >= 1; --i)
                poly[i] = (poly[i - 1] + (kModulus - root) * poly[i] % kModulus) % kModulus;
            poly[0] = (kModulus - root) * poly[0] % kModulus;
        }
        tables.first[level] = offset;
        for (int i = 0; i < k; ++i)
            tables.values[offset + i] = poly[i];
        offset += k;
    }
    return tables;
}

constexpr CoefficientTables kTables = MakeCoefficientTables();

static_assert(kTables.values[0] == 27 && kTables.values[1] == 917, "level 0 generator");
static_assert(kTables.values[2] == 522 && kTables.values[3] == 568 && kTables.values[4] == 723 &&
                  kTables.values[5] == 809,
              "level 1 generator");

} // namespace

const int* ErrorCorrectionCoefficients(int level) {
    return kTables.values.data() + kTables.first[level];
}

namespace {

constexpr int kLanesPerBlock = 8;

// Lanes of the register for k codewords: whole blocks.
constexpr int LaneCount(int k) {
    return (k + kLanesPerBlock - 1) / kLanesPerBlock * kLanesPerBlock;
}

constexpr int kMaxLanes = LaneCount(ErrorCorrectionCount(kLevels - 1));

// The generator coefficients as the shift register below meets them: negated modulo 929 and in
// reverse order, kShiftTables.values[first[level] + j] = -a(k-1-j), padded with zeros to whole
// blocks of lanes so that the register runs in blocks without a scalar tail.
struct ShiftTables {
    std::array<std::uint32_t, kTotalCoefficients + kLevels * kLanesPerBlock> values{};
    std::array<int, kLevels> first{};
};

constexpr ShiftTables MakeShiftTables() {
    ShiftTables tables{};
    int offset = 0;
    for (int level = 0; level < kLevels; ++level) {
        const int k = ErrorCorrectionCount(level);
        tables.first[level] = offset;
        for (int j = 0; j < k; ++j)
            tables.values[offset + j] =
                (kModulus - kTables.values[kTables.first[level] + k - 1 - j]) % kModulus;
        offset += LaneCount(k);
    }
    return tables;
}

constexpr ShiftTables kShiftTables = MakeShiftTables();

// One step of the register: every lane takes its upper neighbour plus t times its coefficient.
// Lanes are never reduced: a lane holds a sum of at most k products t × g, each at most 928 × 928,
// so even at k = 512 it stays below 512 × 861184 < 2^29 and the sum cannot wrap. With no modulo
// in it the loop is plain multiply-adds in 32-bit lanes, which the compiler turns into vector
// code; where the processor has AVX2 (known at run time) the wider form is taken.
__attribute__((target_clones("avx2", "default"))) void ShiftAndAdd(std::uint32_t* __restrict lanes,
                                                                   const std::uint32_t* __restrict generator,
                                                                   std::uint32_t t, int laneCount) {
    for (int block = 0; block < laneCount; block += kLanesPerBlock)
        for (int lane = block; lane < block + kLanesPerBlock; ++lane)
            lanes[lane] = lanes[lane + 1] + t * generator[lane];
}

} // namespace

void ComputeErrorCorrection(int* codewords, int n, int level) {
    const int k = ErrorCorrectionCount(level);
    const int laneCount = LaneCount(k);
    const std::uint32_t* generator = kShiftTables.values.data() + kShiftTables.first[level];
    // Division of d(x) × x^k by g(x) in a shift register that moves towards lanes[0], which holds
    // the highest power of the remainder. The lanes past k and the one past the last block stay 0.
    std::uint32_t lanes[kMaxLanes + 1];
    for (int j = 0; j <= laneCount; ++j)
        lanes[j] = 0;
    for (int i = 0; i < n; ++i) {
        // Only the feedback term is reduced: it is the factor of every lane's next product.
        const std::uint32_t t = (static_cast<std::uint32_t>(codewords[i]) + lanes[0]) % kModulus;
        ShiftAndAdd(lanes, generator, t, laneCount);
    }

    // The codewords are the complement of the remainder; a zero stays 0, never 929.
    for (int j = 0; j < k; ++j)
        codewords[n + j] = static_cast<int>((kModulus - lanes[j] % kModulus) % kModulus);
}

} // namespace vantrel2::pdf417encode
