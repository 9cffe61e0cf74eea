// Numeric and byte compaction (ISO/IEC 15438): base-900 packing of digits and of byte groups.
#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {

namespace {

constexpr int kDigitsPerGroup = 44;
constexpr int kCodewordsPerFullGroup = 15;
constexpr int kBytesPerGroup = 6;
constexpr int kCodewordsPerByteGroup = 5;

// Base-900 digits, most significant first: carries from the last entry towards the first.
void Carry(int* entries, int size) {
    for (int j = size - 1; j > 0; --j) {
        entries[j - 1] += entries[j] / 900;
        entries[j] %= 900;
    }
}

}  // namespace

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
        for (int j = 0; j < size; ++j)
            entries[j] = 0;
        // The leading 1 keeps leading zeros of the group.
        entries[size - 1] = 1;
        // Three digits at a time: entries stay below 900 × 1000 + 1000 between carries, well
        // inside 32 bits, and the base-900 digits come out the same as digit by digit.
        for (int d = 0; d < digits;) {
            int chunk = 0;
            int scale = 1;
            for (int k = 0; k < 3 && d < digits; ++k, ++d) {
                chunk = chunk * 10 + (data[start + groupStart + d] - '0');
                scale *= 10;
            }
            for (int j = 0; j < size; ++j)
                entries[j] *= scale;
            entries[size - 1] += chunk;
            Carry(entries, size);
        }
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

}  // namespace vantrel2::pdf417encode
