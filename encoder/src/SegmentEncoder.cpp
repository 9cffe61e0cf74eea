// Segmentation of a run into text, numeric and byte segments, and the latches between them.
#include "SegmentEncoder.h"

#include <algorithm>

#include "EncodeOptions.h"

namespace vantrel2::pdf417encode {

namespace {

// Below this many digits a digit stretch costs less in text compaction than behind two latches.
constexpr int kMinNumericRun = 13;
// A run of nothing but digits goes numeric from this length on.
constexpr int kMinNumericAlone = 8;

bool IsDigit(unsigned char byte) {
    return byte >= '0' && byte <= '9';
}

bool IsTextByte(unsigned char byte) {
    return byte == 0x09 || byte == 0x0A || byte == 0x0D || (byte >= 0x20 && byte <= 0x7E);
}

int Length(const Segment& segment) {
    return segment.end - segment.start;
}

// An upper bound of the segments that the scan can make, so the list is allocated once.
int CountSegmentBound(const unsigned char* data, int length) {
    int bound = 1;
    int digits = 0;
    for (int i = 0; i < length; ++i) {
        if (i > 0 && IsTextByte(data[i]) != IsTextByte(data[i - 1]))
            ++bound;
        if (IsDigit(data[i])) {
            if (++digits == kMinNumericRun)
                bound += 2;
        } else {
            digits = 0;
        }
    }
    return bound;
}

} // namespace

SegmentEncoder::SegmentEncoder(const unsigned char* data_, int length_, bool skipAnalysis)
    : length(length_), data(data_), count(0), overflow(0), textLeftOpen(false) {
    if (!skipAnalysis)
        Analyze();
}

SegmentEncoder::~SegmentEncoder() = default;

void SegmentEncoder::Analyze() {
    if (length <= 0)
        return;
    segments.reserve(static_cast<size_t>(CountSegmentBound(data, length)));

    // Digit stretches of 13 or more become numeric segments; everything between them is cut
    // into text and byte segments.
    int placed = 0;
    int digits = 0;
    for (int i = 0; i < length; ++i) {
        if (IsDigit(data[i])) {
            ++digits;
            continue;
        }
        if (digits >= kMinNumericRun) {
            const int runStart = i - digits;
            AppendTextAndBytes(placed, runStart);
            segments.push_back(Segment{'N', runStart, i});
            placed = i;
        }
        digits = 0;
    }
    if (digits >= kMinNumericRun) {
        const int runStart = length - digits;
        AppendTextAndBytes(placed, runStart);
        segments.push_back(Segment{'N', runStart, length});
    } else {
        AppendTextAndBytes(placed, length);
    }

    MergeLoneBytes();
    MergeIntoLongText();
    MergeIntoBytes();

    if (segments.size() == 1 && segments[0].kind == 'T' && Length(segments[0]) >= kMinNumericAlone &&
        std::all_of(data, data + length, IsDigit))
        segments[0].kind = 'N';
}

void SegmentEncoder::AppendTextAndBytes(int from, int to) {
    int pieceStart = from;
    for (int i = from + 1; i <= to; ++i) {
        if (i == to || IsTextByte(data[i]) != IsTextByte(data[i - 1])) {
            segments.push_back(Segment{IsTextByte(data[pieceStart]) ? 'T' : 'B', pieceStart, i});
            pieceStart = i;
        }
    }
}

// The three merge passes. Each must end with the list that a pass gives which, after every merge,
// starts over from the first segment. A merge changes only the surviving segment and who its
// neighbours are, so every segment before the survivor's predecessor still sees the same
// neighbours and still does not merge: the pass may go on from that predecessor instead.
//
// The list is worked in place with two fingers: segments[0, kept) are visited and do not merge,
// segments[next, size) are still to be visited, segments[next] being the one visited now.
// Stepping back moves the last kept segment in front of the unvisited ones.
namespace {

struct Fingers {
    std::vector<Segment>& list;
    int kept = 0;
    int next = 0;

    void StepBack(int steps) {
        for (int i = 0; i < steps && kept > 0; ++i)
            list[--next] = list[--kept];
    }
    void Keep() { list[kept++] = list[next++]; }
    void Finish() { list.resize(static_cast<size_t>(kept)); }
};

} // namespace

// A one-byte 'B' between two 'T's of 3 or more bytes together joins them into one 'T'.
void SegmentEncoder::MergeLoneBytes() {
    Fingers f{segments};
    const int size = static_cast<int>(segments.size());
    while (f.next < size) {
        const Segment& current = segments[f.next];
        if (current.kind == 'B' && Length(current) == 1 && f.kept > 0 && f.next + 1 < size) {
            Segment& previous = segments[f.kept - 1];
            const Segment& following = segments[f.next + 1];
            if (previous.kind == 'T' && following.kind == 'T' && Length(previous) + Length(following) >= 3) {
                previous.end = following.end;
                f.next += 2;
                f.StepBack(2); // the survivor and its predecessor
                continue;
            }
        }
        f.Keep();
    }
    f.Finish();
}

namespace {

// Passes 2 and 3: a segment that `absorbs` takes in each neighbour that `absorbable` accepts,
// the previous one first.
template <typename Absorbs, typename Absorbable>
void MergeIntoNeighbours(std::vector<Segment>& segments, Absorbs absorbs, Absorbable absorbable) {
    Fingers f{segments};
    const int size = static_cast<int>(segments.size());
    while (f.next < size) {
        Segment current = segments[f.next];
        if (absorbs(current)) {
            bool merged = false;
            if (f.kept > 0 && absorbable(segments[f.kept - 1])) {
                current.start = segments[f.kept - 1].start;
                --f.kept;
                merged = true;
            }
            if (f.next + 1 < size && absorbable(segments[f.next + 1])) {
                current.end = segments[f.next + 1].end;
                ++f.next;
                merged = true;
            }
            if (merged) {
                segments[f.next] = current;
                f.StepBack(1); // the survivor's predecessor
                continue;
            }
        }
        f.Keep();
    }
    f.Finish();
}

} // namespace

// A 'T' of 5 or more bytes takes in neighbouring 'T's and one-byte 'B's.
void SegmentEncoder::MergeIntoLongText() {
    MergeIntoNeighbours(
        segments, [](const Segment& s) { return s.kind == 'T' && Length(s) >= 5; },
        [](const Segment& s) { return s.kind == 'T' || (s.kind == 'B' && Length(s) == 1); });
}

// A 'B' takes in neighbouring 'B's and 'T's of 4 bytes or fewer.
void SegmentEncoder::MergeIntoBytes() {
    MergeIntoNeighbours(
        segments, [](const Segment& s) { return s.kind == 'B'; },
        [](const Segment& s) { return s.kind == 'B' || (s.kind == 'T' && Length(s) <= 4); });
}

EncoderStatus SegmentEncoder::Encode(int* mode) {
    count = 0;
    for (const Segment& segment : segments) {
        const int segmentLength = Length(segment);
        int latch = kLatchText;
        if (segment.kind == 'N')
            latch = kLatchNumeric;
        else if (segment.kind == 'B')
            latch = segmentLength % 6 == 0 ? kLatchByteSix : kLatchByte;
        // count is at most kSegmentCodewordLimit here, so the latch always has a slot.
        if (latch != *mode)
            codewords[count++] = latch;
        if (segment.kind == 'T')
            CompactText(segment.start, segmentLength);
        else if (segment.kind == 'N')
            CompactNumeric(segment.start, segmentLength);
        else
            CompactBytes(segment.start, segmentLength);
        *mode = latch;
        if (overflow)
            return kStatusCapacity;
    }
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
