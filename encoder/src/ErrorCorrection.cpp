// Reed-Solomon error correction over the prime field of 929 elements.
#include "ErrorCorrection.h"

#include <array>

namespace vantrel2::pdf417encode {

namespace {

constexpr int kModulus = 929;
constexpr int kLevels = 9;
constexpr int kTotalCoefficients = 1022;  // 2 + 4 + ... + 512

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
        std::array<int, 513> poly{};  // poly[i]: coefficient of x^i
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

}  // namespace

const int* ErrorCorrectionCoefficients(int level) { return kTables.values.data() + kTables.first[level]; }

void ComputeErrorCorrection(int* codewords, int n, int level) {
    const int k = ErrorCorrectionCount(level);
    const int* a = ErrorCorrectionCoefficients(level);
    int* e = codewords + n;  // e[0] holds the highest power of the remainder
    for (int j = 0; j < k; ++j)
        e[j] = 0;

    // Division of d(x) × x^k by g(x) in a shift register that moves towards e[0].
    for (int i = 0; i < n; ++i) {
        const int t = (codewords[i] + e[0]) % kModulus;
        for (int j = 0; j < k - 1; ++j)
            e[j] = (e[j + 1] + kModulus - t * a[k - 1 - j] % kModulus) % kModulus;
        e[k - 1] = (kModulus - t * a[0] % kModulus) % kModulus;
    }

    // The codewords are the complement of the remainder; a zero stays 0, never 929.
    for (int j = 0; j < k; ++j)
        e[j] = (kModulus - e[j]) % kModulus;
}

}  // namespace vantrel2::pdf417encode
