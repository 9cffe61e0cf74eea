// Numeric and byte compaction (ISO/IEC 15438): base-900 packing of digits and of byte groups.
#include "SegmentEncoder.h"

#include <cstdint>

namespace vantrel2::pdf417encode {

namespace {

constexpr int kDigitsPerGroup = 44;
constexpr int kCodewordsPerFullGroup = 15;
constexpr int kBytesPerGroup = 6;
constexpr int kCodewordsPerByteGroup = 5;

constexpr int kDigitsPerLimb = 9;
constexpr std::uint64_t kLimbBase = 1000000000; // 10^9
constexpr int kMaxLimbs = (kDigitsPerGroup + 1 + kDigitsPerLimb - 1) / kDigitsPerLimb;

// Base-900 digits, most significant first: carries from the last entry towards the first.
void Carry(int* entries, int size) {
    for (int j = size - 1; j > 0; --j) {
        entries[j - 1] += entries[j] / 900;
        entries[j] %= 900;
    }
}

// The number that a 1 followed by `count` decimal digits spells, in base 10^9 limbs, most
// significant first. Returns the number of limbs.
int ToLimbs(const unsigned char* digits, int count, std::uint64_t* limbs) {
    const int limbCount = (count + 1 + kDigitsPerLimb - 1) / kDigitsPerLimb;
    // The first limb holds the leading 1 and the digits that do not fill a whole limb.
    const int leading = count - (limbCount - 1) * kDigitsPerLimb;
    std::uint64_t value = 1;
    int d = 0;
    for (; d < leading; ++d)
        value = value * 10 + (digits[d] - '0');
    limbs[0] = value;
    for (int limb = 1; limb < limbCount; ++limb) {
        value = 0;
        for (int k = 0; k < kDigitsPerLimb; ++k)
            value = value * 10 + (digits[d++] - '0');
        limbs[limb] = value;
    }
    return limbCount;
}

// Divides the limbs by 900 in place and returns the remainder. A limb with the remainder before it
// stays below 900 × 10^9, well inside 64 bits, and the division by a constant is a multiply.
int DivideBy900(std::uint64_t* limbs, int limbCount) {
    std::uint64_t remainder = 0;
    for (int limb = 0; limb < limbCount; ++limb) {
        const std::uint64_t value = remainder * kLimbBase + limbs[limb];
        limbs[limb] = value / 900;
        remainder = value % 900;
    }
    return static_cast<int>(remainder);
}

} // namespace

void SegmentEncoder::CompactNumeric(int start, int length_) {
    const int rest = length_ % kDigitsPerGroup;
    const int needed = (length_ / kDigitsPerGroup) * kCodewordsPerFullGroup + (rest != 0 ? rest / 3 + 1 : 0);
    if (needed > kSegmentCodewordLimit - count) {
        overflow = 1;
        return;
    }
    for (int groupStart = 0; groupStart < length_; groupStart += kDigitsPerGroup) {
        const int digits = length_ - groupStart < kDigitsPerGroup ? length_ - groupStart : kDigitsPerGroup;
        const int size = digits / 3 + 1;
        int* entries = codewords + count;
        count += size;
        // The leading 1 keeps leading zeros of the group. With it, d digits stay below
        // 2 × 10^d < 900^(d / 3 + 1): the group has exactly `size` base-900 digits.
        std::uint64_t limbs[kMaxLimbs];
        const int limbCount = ToLimbs(data + start + groupStart, digits, limbs);
        for (int j = size - 1; j >= 0; --j)
            entries[j] = DivideBy900(limbs, limbCount);
    }
}

void SegmentEncoder::CompactBytes(int start, int length_) {
    const int needed = length_ - length_ / kBytesPerGroup;
    if (needed > kSegmentCodewordLimit - count) {
        overflow = 1;
        return;
    }
    int offset = 0;
    for (; length_ - offset >= kBytesPerGroup; offset += kBytesPerGroup) {
        int* entries = codewords + count;
        count += kCodewordsPerByteGroup;
        for (int j = 0; j < kCodewordsPerByteGroup; ++j)
            entries[j] = 0;
        for (int b = 0; b < kBytesPerGroup; ++b) {
            for (int j = 0; j < kCodewordsPerByteGroup; ++j)
                entries[j] <<= 8;
            entries[kCodewordsPerByteGroup - 1] += data[start + offset + b];
            Carry(entries, kCodewordsPerByteGroup);
        }
    }
    for (; offset < length_; ++offset)
        codewords[count++] = data[start + offset];
}

} // namespace vantrel2::pdf417encode
