// The bar/space patterns of the PDF417 codewords (ISO/IEC 15438), one table per cluster.
#pragma once

#include <cstdint>

namespace vantrel2::pdf417encode {

constexpr int kPatternClusters = 3;
constexpr int kPatternCodewords = 929;
constexpr int kPatternModules = 17;

// [c][v]: the pattern of codeword value v in cluster 3 × c (rows r with r mod 3 = c), 17 bits
// with bit 16 the first module and a 1 a bar. Generated from the pattern data file by
// encoder/tools/generate_patterns.py.
extern const std::uint32_t kCodewordPatterns[kPatternClusters][kPatternCodewords];

} // namespace vantrel2::pdf417encode
