// Text compaction (ISO/IEC 15438): four sub-modes of 30 values, two values to a codeword.
#include <array>

#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {

namespace {

// The mixed and punctuation sub-mode tables; a byte's value is its index.
constexpr char kMixedTable[] = "0123456789&\r\t,:#-.$/+%*=^";
constexpr char kPunctuationTable[] = ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'";

// Control values of the sub-modes.
constexpr int kLatchLower = 27;       // alpha and mixed
constexpr int kShiftAlpha = 27;       // lower: one character
constexpr int kLatchMixed = 28;       // alpha and lower
constexpr int kLatchAlpha = 28;       // mixed
constexpr int kLatchPunctuation = 25; // mixed
constexpr int kShiftPunctuation = 29; // alpha, lower and mixed
constexpr int kPunctuationToAlpha = 29;
constexpr int kPad = 29;
constexpr int kByteShift = 913;

// The work area holds the values of the longest stretch whose codewords might still fit; a
// stretch needs at least half a codeword per value, so beyond this many it cannot.
constexpr int kWorkAreaSize = 10840;
constexpr int kMaxUsefulValues = 2 * kSegmentCodewordLimit;

constexpr std::array<int, 256> BuildClassTable() {
    std::array<int, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        table[byte] = kClassByteShift | byte;
    for (int letter = 0; letter < 26; ++letter) {
        table['A' + letter] = kClassAlpha | letter;
        table['a' + letter] = kClassLower | letter;
    }
    for (int i = 0; kMixedTable[i] != '\0'; ++i)
        table[static_cast<unsigned char>(kMixedTable[i])] = kClassMixed | i;
    for (int i = 0; kPunctuationTable[i] != '\0'; ++i) {
        const int byte = static_cast<unsigned char>(kPunctuationTable[i]);
        // Bytes in both tables stand at the same index in each.
        if (table[byte] & kClassMixed)
            table[byte] |= kClassPunctuation;
        else
            table[byte] = kClassPunctuation | i;
    }
    table[' '] = kClassAlpha | kClassLower | kClassMixed | 26;
    return table;
}

constexpr std::array<int, 256> kCharClasses = BuildClassTable();

enum class SubMode { Alpha, Lower, Mixed, Punctuation };

int ClassBit(SubMode mode) {
    switch (mode) {
    case SubMode::Alpha:
        return kClassAlpha;
    case SubMode::Lower:
        return kClassLower;
    case SubMode::Mixed:
        return kClassMixed;
    case SubMode::Punctuation:
        break;
    }
    return kClassPunctuation;
}

} // namespace

int GetTextCharClass(const unsigned char* data, int end, int position) {
    if (position >= end)
        return 0;
    return kCharClasses[data[position]];
}

void SegmentEncoder::CompactText(int start, int length_) {
    int values[kWorkAreaSize];
    int valueCount = 0;
    int byteShifts = 0;
    const int end = start + length_;
    SubMode mode = SubMode::Alpha;
    auto append = [&](int value) { values[valueCount++] = value; };

    for (int i = start; i < end; ++i) {
        // Each byte adds at most three values, so the check before each keeps the work area safe.
        if (valueCount > kMaxUsefulValues) {
            overflow = 1;
            return;
        }
        const int charClass = GetTextCharClass(data, end, i);
        const int value = charClass & 0xFF;
        const int after1 = GetTextCharClass(data, end, i + 1);
        const int after2 = GetTextCharClass(data, end, i + 2);
        auto nextTwoIn = [&](int bit) { return (after1 & bit) != 0 && (after2 & bit) != 0; };

        if (mode == SubMode::Punctuation && !(charClass & (kClassPunctuation | kClassByteShift))) {
            append(kPunctuationToAlpha);
            mode = SubMode::Alpha;
        }
        if (charClass & ClassBit(mode)) {
            append(value);
        } else if (charClass & kClassByteShift) {
            // The pad value keeps the byte shift on the first place of a codeword.
            if (valueCount % 2 != 0) {
                append(kPad);
                if (mode == SubMode::Punctuation)
                    mode = SubMode::Alpha;
            }
            append(kByteShift);
            append(value);
            ++byteShifts;
        } else if (mode == SubMode::Alpha || mode == SubMode::Lower) {
            if (mode == SubMode::Alpha && (charClass & kClassLower)) {
                append(kLatchLower);
                mode = SubMode::Lower;
            } else if (mode == SubMode::Lower && (charClass & kClassAlpha)) {
                if (nextTwoIn(kClassAlpha)) {
                    append(kLatchMixed);
                    append(kLatchAlpha);
                    mode = SubMode::Alpha;
                } else {
                    append(kShiftAlpha);
                }
            } else if (charClass & kClassMixed) {
                append(kLatchMixed);
                mode = SubMode::Mixed;
            } else if (nextTwoIn(kClassPunctuation)) {
                append(kLatchMixed);
                append(kLatchPunctuation);
                mode = SubMode::Punctuation;
            } else {
                append(kShiftPunctuation);
            }
            append(value);
        } else { // mixed
            if (charClass & kClassLower) {
                append(kLatchLower);
                mode = SubMode::Lower;
            } else if (charClass & kClassAlpha) {
                append(kLatchAlpha);
                mode = SubMode::Alpha;
            } else if (nextTwoIn(kClassPunctuation)) {
                append(kLatchPunctuation);
                mode = SubMode::Punctuation;
            } else {
                append(kShiftPunctuation);
            }
            append(value);
        }
    }

    // A decoder continues from here in `mode`, or, after a pad that is a shift, with a shift pending.
    const bool padded = valueCount % 2 != 0;
    if (padded)
        append(kPad);
    textLeftOpen = padded ? mode != SubMode::Punctuation : mode != SubMode::Alpha;

    const int needed = valueCount / 2 + byteShifts;
    if (count + needed > kSegmentCodewordLimit) {
        overflow = 1;
        return;
    }
    for (int i = 0; i < valueCount; i += 2) {
        if (values[i] >= 30) {
            codewords[count++] = values[i];
            codewords[count++] = values[i + 1];
        } else {
            codewords[count++] = 30 * values[i] + values[i + 1];
        }
    }
}

} // namespace vantrel2::pdf417encode
