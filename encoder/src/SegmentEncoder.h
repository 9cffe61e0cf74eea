// Splits one run of data bytes (or one Macro PDF417 field) into text, numeric and byte segments
// and compacts them into PDF417 codewords, with a mode latch wherever the compaction mode changes.
#pragma once

#include "EncodeOptions.h"

#include <vector>

namespace vantrel2::pdf417encode {

// Latch codewords that name the compaction mode in force (ISO/IEC 15438).
constexpr int kLatchText = 900;
constexpr int kLatchByte = 901;
constexpr int kLatchNumeric = 902;
constexpr int kLatchByteSix = 924; // byte stretch whose length is a multiple of 6

// What one compaction may fill of a segment encoder's codeword array (kMaxCodewords slots): a
// latch written after a successful compaction then still fits.
constexpr int kSegmentCodewordLimit = kMaxCodewords - 2;

// One stretch of a run, [start, end), compacted in one mode: 'T' text, 'N' numeric, 'B' byte.
struct Segment {
    char kind;
    int start;
    int end;
};

// The class of one byte in text compaction: sub-mode bits and the byte's value in them.
constexpr int kClassAlpha = 1 << 16;
constexpr int kClassLower = 1 << 17;
constexpr int kClassMixed = 1 << 18;
constexpr int kClassPunctuation = 1 << 19;
constexpr int kClassByteShift = 1 << 20;

// Class of the byte at `position` of `data` (value in bits 0 to 7, sub-modes in bits 16 to 20),
// or 0 when `position` is at or beyond `end`.
int GetTextCharClass(const unsigned char* data, int end, int position);

class SegmentEncoder {
public:
    // Borrows `data` (the caller keeps it alive and unchanged) and, unless skipAnalysis, splits it
    // into segments at once.
    SegmentEncoder(const unsigned char* data, int length, bool skipAnalysis);
    ~SegmentEncoder();
    SegmentEncoder(const SegmentEncoder&) = delete;
    SegmentEncoder& operator=(const SegmentEncoder&) = delete;

    // Compacts every segment into `codewords` (count restarts at 0), writing a latch wherever the
    // segment's mode differs from *mode, which it updates. Returns kStatusOk, or kStatusCapacity once
    // a segment overflowed.
    EncoderStatus Encode(int* mode);

    // Each appends the codewords of data[start, start + length) and advances count, or sets overflow
    // and appends nothing when they would take count past kSegmentCodewordLimit. No latch is written.
    void CompactText(int start, int length);
    void CompactNumeric(int start, int length);
    void CompactBytes(int start, int length);

    int length;
    const unsigned char* data;
    std::vector<Segment> segments;
    int codewords[kMaxCodewords];
    int count;
    int overflow;
    // Set by CompactText: the stretch left a decoder outside the alpha sub-mode or with a pending
    // punctuation shift (the pad value 29), so text that follows it without a latch would be read
    // in the wrong sub-mode.
    bool textLeftOpen;

private:
    void Analyze();
    void AppendTextAndBytes(int from, int to);
    void MergeLoneBytes();
    void MergeIntoLongText();
    void MergeIntoBytes();
};

} // namespace vantrel2::pdf417encode
