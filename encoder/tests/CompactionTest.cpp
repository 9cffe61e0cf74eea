// Text, numeric and byte compaction, stretch by stretch, without latches.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {
namespace {

// Picks which of the three SegmentEncoder compactions Compact runs over the whole input.
enum class Compaction { Text, Numeric, Bytes };

// Runs one compaction over the whole input with count preset to presetCount, so that many codeword
// slots count as already used, and returns only the codewords appended after them; overflow, when
// given, receives whether the encoder flagged overflow.
std::vector<int> Compact(Compaction compaction, const std::string& bytes, int presetCount = 0,
                         bool* overflow = nullptr) {
    SegmentEncoder encoder(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<int>(bytes.size()), true);
    encoder.count = presetCount;
    const int length = static_cast<int>(bytes.size());
    if (compaction == Compaction::Text)
        encoder.CompactText(0, length);
    else if (compaction == Compaction::Numeric)
        encoder.CompactNumeric(0, length);
    else
        encoder.CompactBytes(0, length);
    if (overflow)
        *overflow = encoder.overflow != 0;
    // When nothing is appended count stays at presetCount and the result is empty, as on overflow.
    return std::vector<int>(encoder.codewords + presetCount, encoder.codewords + encoder.count);
}

struct Case {
    const char* comment;
    Compaction compaction;
    std::string input;
    std::vector<int> codewords;
};

// Text codewords are pairs of values, first * 30 + second, an odd count padded with 29: PDF417
// gives 15 3, 5 28, 4 1, 7 29, which are 453, 178, 121 and 239. A byte shift is 913 followed by
// the byte. Numeric groups of up to 44 digits are read with a leading 1 in base 900, and bytes go
// six at a time into five codewords, any left over one per codeword.
TEST(CompactionTest, CodewordsOfKnownStretches) {
    // clang-format off
    const Case cases[] = {
        // values 15 3 5 28 4 1 7 29
        {"PDF417", Compaction::Text, "PDF417", {453, 178, 121, 239}},
        {"one letter is padded with 29", Compaction::Text, "A", {29}},
        {"two letters fill one codeword", Compaction::Text, "AB", {1}},
        {"lower case needs a latch from alpha", Compaction::Text, "a", {810}},
        {"alpha has no shift to lower", Compaction::Text, "Ab", {27, 59}},
        // 27 0 27 1 2 29: the B is shifted
        {"single upper case inside lower is shifted", Compaction::Text, "aBc", {810, 811, 89}},
        // 27 0 27 1 27 2 3 29
        {"upper case followed by mixed next two is shifted", Compaction::Text, "aBCd", {810, 811, 812, 119}},
        // 27 0 28 28 1 2: latch back to alpha through mixed
        {"three upper case after lower latch back", Compaction::Text, "aBCD", {810, 868, 32, 119}},
        // 0 28 25 10 10 10
        {"three punctuation characters latch", Compaction::Text, "A!!!", {28, 760, 310}},
        // 0 29 10 29 10 1
        {"punctuation not followed by two more is shifted", Compaction::Text, "A!!B", {29, 329, 301}},
        // 0 28 25 10 10 10 29 26: a space in punctuation costs the latch to alpha
        {"space after punctuation", Compaction::Text, "A!!! ", {28, 760, 310, 896}},
        {"byte shift after an odd count is padded", Compaction::Text, "A\x80", {29, 913, 128}},
        {"byte shift after an even count", Compaction::Text, "AB\x80", {1, 913, 128}},
        {"NUL travels as a byte shift", Compaction::Text, std::string("A\0B", 3), {29, 913, 0, 59}},
        // 28 1 2 3: digits latch to mixed
        {"digits from alpha", Compaction::Text, "123", {841, 63}},
        // 28 0 .. mixed '#' then 'a' latches to lower 27 0
        {"mixed to lower", Compaction::Text, "#a", {28 * 30 + 15, 27 * 30 + 0}},
        // 27 0 28 15 28 0 29: mixed back to alpha with 28
        {"mixed to alpha", Compaction::Text, "a#A", {810, 855, 840}},
        // 0 28 25 10 10 10 (punctuation) 29 28 0... 'a' from punctuation: 29 to alpha, 27 latch lower, 0
        {"lower after punctuation", Compaction::Text, "A!!!a", {28, 760, 310, 897, 29}},
        {"ISO/IEC 15438 numeric example", Compaction::Numeric, "000213298174000", {1, 624, 434, 632, 282, 200}},
        {"five digits give two codewords", Compaction::Numeric, "00001", {111, 101}},
        {"one digit", Compaction::Numeric, "0", {10}},
        {"ISO/IEC 15438 byte example", Compaction::Bytes, "alcool", {163, 238, 432, 766, 244}},
        {"seven bytes: a group and a single byte", Compaction::Bytes, "alcool\xff", {163, 238, 432, 766, 244, 255}},
        {"five bytes go one per codeword", Compaction::Bytes, std::string("\0\x01\x80\xfe\xff", 5), {0, 1, 128, 254, 255}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(Compact(c.compaction, c.input), c.codewords);
    }
}

TEST(CompactionTest, ByteGroupIsTheBase900FormOfTheSixBytes) {
    // Six bytes are below 256^6, about 2.8e14, which is under 900^5, about 5.9e14, so five
    // codewords always hold a group.
    const std::vector<int> codewords = Compact(Compaction::Bytes, std::string("\xff\x00\x80\x7f\x01\xfe", 6));
    ASSERT_EQ(codewords.size(), 5u);
    unsigned long long value = 0;
    for (int c : codewords) {
        EXPECT_LT(c, 900);
        // Horner's rule rebuilds the base-900 number, most significant codeword first; it must
        // equal the six bytes read as a 48-bit big-endian value.
        value = value * 900 + static_cast<unsigned>(c);
    }
    EXPECT_EQ(value, 0xFF00807F01FEull);
}

TEST(CompactionTest, NumericGroupSizes) {
    struct SizeCase {
        const char* comment;
        int digits;
        size_t codewords;
    };
    // Nines make the largest value of each length: 11 digits with the leading 1 are about 2e11,
    // between 900^3 and 900^4, hence 4 codewords, and 2701 = 61 * 44 + 17 gives 61 * 15 = 915 plus
    // 6 for the 18-digit rest, 921 in all.
    const SizeCase cases[] = {
        {"eleven digits", 11, 4},    {"a full group of 44", 44, 15}, {"45: a group of one more", 45, 16},
        {"two full groups", 88, 30}, {"2701 digits", 2701, 921},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.comment);
        const std::vector<int> codewords =
            Compact(Compaction::Numeric, std::string(static_cast<size_t>(c.digits), '9'));
        EXPECT_EQ(codewords.size(), c.codewords);
        for (int codeword : codewords)
            EXPECT_LT(codeword, 900);
    }
    // The 45th digit alone: 1 followed by 7.
    const std::vector<int> split = Compact(Compaction::Numeric, std::string(44, '0') + "7");
    // 17 is below 900, so that last group is the one codeword 17.
    EXPECT_EQ(split.back(), 17);
}

// Base 900 by long division of the decimal string "1" + digits: an oracle of its own.
std::vector<int> Base900OfOneFollowedBy(const std::string& digits) {
    std::string number = "1" + digits;
    std::vector<int> reversed;
    // Divides the decimal string by 900 until it is 0; each remainder is the next base-900 digit
    // from the least significant, so the list is reversed at the end. For "17" the first pass
    // leaves remainder 17 and an empty quotient, which becomes "0" and ends the loop.
    while (!(number.size() == 1 && number[0] == '0')) {
        std::string quotient;
        int remainder = 0;
        for (char c : number) {
            remainder = remainder * 10 + (c - '0');
            // Leading zeros are kept out of the quotient, so the loop test meets "0" only when the
            // number is really zero.
            if (!quotient.empty() || remainder / 900 > 0)
                quotient += static_cast<char>('0' + remainder / 900);
            remainder %= 900;
        }
        reversed.push_back(remainder);
        number = quotient.empty() ? "0" : quotient;
    }
    return std::vector<int>(reversed.rbegin(), reversed.rend());
}

TEST(CompactionTest, NumericMatchesLongDivisionOnRandomDigits) {
    // A fixed seed makes every run try the same 300 inputs; every seventh trial is all nines, the
    // largest value of each group.
    std::mt19937 random(44);
    for (int trial = 0; trial < 300; ++trial) {
        const int length = 1 + static_cast<int>(random() % 140);
        std::string digits;
        for (int i = 0; i < length; ++i)
            digits += static_cast<char>('0' + (trial % 7 == 0 ? 9 : random() % 10));
        SCOPED_TRACE(digits);
        std::vector<int> expected;
        // The expectation is built per group of 44 digits, each with its own leading 1, the last
        // group taking what is left: 140 digits are groups of 44, 44, 44 and 8.
        for (int group = 0; group < length; group += 44) {
            const std::vector<int> part =
                Base900OfOneFollowedBy(digits.substr(static_cast<size_t>(group), 44));
            expected.insert(expected.end(), part.begin(), part.end());
        }
        EXPECT_EQ(Compact(Compaction::Numeric, digits), expected);
    }
}

TEST(CompactionTest, OverflowAppendsNothing) {
    // Each input makes exactly two codewords: ABC is the values 0 1 2 plus the pad 29, 00001 is
    // two as the known case shows, and ab is one byte per codeword; 925 + 2 exceeds 926.
    const Case cases[] = {
        // 2 codewords on top of 925
        {"text", Compaction::Text, "ABC", {}},
        {"numeric", Compaction::Numeric, "00001", {}},
        {"bytes", Compaction::Bytes, "ab", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        bool overflow = false;
        EXPECT_EQ(Compact(c.compaction, c.input, 925, &overflow), c.codewords);
        EXPECT_TRUE(overflow);
        // One codeword fewer fits exactly up to 926.
        overflow = true;
        EXPECT_EQ(Compact(c.compaction, c.input, 924, &overflow).size(), 2u);
        EXPECT_FALSE(overflow);
    }
}

TEST(CompactionTest, VeryLongTextStretchReportsOverflowWithinTheWorkArea) {
    struct LongCase {
        const char* comment;
        std::string text;
    };
    std::string shifted;
    for (int i = 0; i < 6000; ++i)
        shifted += i % 2 ? '\x80' : 'a'; // three values a byte
    const LongCase cases[] = {
        {"20000 upper-case letters", std::string(20000, 'A')},
        {"alternating lower case and byte shifts", shifted},
        {"3705 letters: 1853 values", std::string(3705, 'A')},
    };
    // Each stretch needs far more than 926 codewords, 20000 letters alone 10000, and 3705 letters
    // 1853, yet the result must be the overflow flag with nothing appended.
    for (const LongCase& c : cases) {
        SCOPED_TRACE(c.comment);
        bool overflow = false;
        EXPECT_TRUE(Compact(Compaction::Text, c.text, 0, &overflow).empty());
        EXPECT_TRUE(overflow);
    }
    // 1852 values are exactly 926 codewords and still fit.
    bool overflow = true;
    EXPECT_EQ(Compact(Compaction::Text, std::string(1852, 'A'), 0, &overflow).size(), 926u);
    EXPECT_FALSE(overflow);
}

TEST(CompactionTest, CharacterClasses) {
    struct ClassCase {
        const char* comment;
        unsigned char byte;
        int charClass;
    };
    const ClassCase cases[] = {
        {"upper case", 'A', kClassAlpha | 0},
        {"lower case", 'z', kClassLower | 25},
        {"space", ' ', kClassAlpha | kClassLower | kClassMixed | 26},
        {"digit", '7', kClassMixed | 7},
        {"carriage return in both tables", '\r', kClassMixed | kClassPunctuation | 11},
        {"hash is mixed only", '#', kClassMixed | 15},
        {"line feed is punctuation only", '\n', kClassPunctuation | 15},
        {"tilde", '~', kClassPunctuation | 9},
        {"apostrophe", '\'', kClassPunctuation | 28},
        {"asterisk in both", '*', kClassMixed | kClassPunctuation | 22},
        {"NUL", 0, kClassByteShift | 0},
        {"DEL", 0x7F, kClassByteShift | 0x7F},
        {"high byte", 0xE9, kClassByteShift | 0xE9},
    };
    for (const ClassCase& c : cases) {
        SCOPED_TRACE(c.comment);
        // The class is the table flags ORed with the character's value in its table; a character
        // in none of the text tables carries the byte shift flag and the byte itself, as NUL, DEL
        // and 0xE9 show.
        EXPECT_EQ(GetTextCharClass(&c.byte, 1, 0), c.charClass);
        // A position at the end of the input gives 0, no class at all.
        EXPECT_EQ(GetTextCharClass(&c.byte, 1, 1), 0);
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
