// Reed-Solomon error correction of PDF417 (ISO/IEC 15438) over GF(929).
#pragma once

namespace vantrel2::pdf417encode {

// Number of error-correction codewords of level 0 to 8: 2 to the power of level + 1.
constexpr int ErrorCorrectionCount(int level) {
    return 2 << level;
}

// The generator coefficients a0..a(k-1) of level `level` (lowest power first, the leading 1 not
// stored); k = ErrorCorrectionCount(level).
const int* ErrorCorrectionCoefficients(int level);

// Protects codewords[0..n-1] with level `level` (0 to 8): writes the k error-correction codewords
// into codewords[n..n+k-1], which must exist.
void ComputeErrorCorrection(int* codewords, int n, int level);

} // namespace vantrel2::pdf417encode
