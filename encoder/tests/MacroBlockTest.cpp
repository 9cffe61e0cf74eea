// The Macro PDF417 control block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MacroBlock.h"
#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {
namespace {

// Holds the status together with the codewords written, because failing cases such as status 6
// still leave the head codewords in place.
struct Outcome {
    int status;
    std::vector<int> codewords;
};

// The buffer is kMaxCodewords wide, and only the first count entries, as EncodeMacroBlock reports
// them, are copied.
Outcome Encode(const std::string& block) {
    int codewords[kMaxCodewords];
    int count = 0;
    const int status = EncodeMacroBlock(block, codewords, &count);
    return Outcome{status, std::vector<int>(codewords, codewords + count)};
}

// The codewords of a text field, as text compaction gives them.
std::vector<int> Text(const std::string& text) {
    // Text compaction of the whole string, from 0 to its length, gives the codewords that a text
    // field must produce.
    SegmentEncoder encoder(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                           true);
    encoder.CompactText(0, encoder.length);
    return std::vector<int>(encoder.codewords, encoder.codewords + encoder.count);
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const std::vector<int>& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// 928, segment index 0 (100000 = 111 × 900 + 100), file id F (5 and the pad 29).
const std::vector<int> kHead0 = {928, 111, 100, 179};
// Index 1 changes only the last base-900 digit: 100001 = 111 × 900 + 101.
const std::vector<int> kHead1 = {928, 111, 101, 179};

// A block is ~2, then the bracketed index, file id and total, then optional key:value items split
// by |. Each optional field is 923 and a number (fn 0, sc 1, ts 2, sd 3, ad 4, fs 5, cs 6), and
// fields come out in that order whatever order they are given in. 922 closes only the segment
// whose index is total − 1.
TEST(MacroBlockTest, Blocks) {
    struct Case {
        const char* comment;
        std::string block;
        int status;
        std::vector<int> codewords;
    };
    // clang-format off
    const Case cases[] = {
        {"index 0 of 2 is not the last", "~2[0][F][2]", 0, kHead0},
        {"index 1 of 2 is the last: terminator", "~2[1][F][2]", 0, Join({kHead1, {922}})},
        {"index 0 of 1 is the last", "~2[0][F][1]", 0, Join({kHead0, {922}})},
        {"index 0 of 3", "~2[0][F][3]", 0, kHead0},
        {"index not below the total, after the codewords", "~2[1][F][1]", 6, kHead1},
        {"escape alone", "~2", 4, {}},
        {"two fields", "~2[0][F]", 4, {}},
        {"empty file id vanishes", "~2[0][][2]", 4, {}},
        {"total not digits", "~2[0][F][x]", 6, {}},
        {"space in the index", "~2[ 0][F][2]", 5, {}},
        // 112345 = 124 × 900 + 745
        {"six-digit index keeps its first five", "~2[123456][F][12346]", 0, {928, 124, 745, 179, 922}},
        {"huge total counts as the largest int", "~2[0][F][99999999999999999999]", 0, kHead0},
        {"numeric file id of 13 digits latches 902", "~2[0][1234567890123][2]", 0,
         {928, 111, 100, 902, 17, 110, 836, 811, 223}},
        {"file id of 8 digits alone goes numeric", "~2[0][12345678][2]", 0, {928, 111, 100, 902, 138, 628, 478}},
        {"file id that starts with a letter has no latch", "~2[0][AB][2]", 0, {928, 111, 100, 1}},
        {"tilde inside the block is no escape", "~2[0][~d065][2]", 0, Join({{928, 111, 100}, Text("~d065")})},
        {"NUL ends the block", std::string("~2[0][F][2]\0[fn:a]", 18), 0, kHead0},
        {"file name, long key", "~2[0][F][2][filename:a]", 0, Join({kHead0, {923, 0, 810}})},
        {"file name, upper-case key", "~2[0][F][2][FN:a]", 0, Join({kHead0, {923, 0, 810}})},
        {"mixed-case long key", "~2[0][F][2][FileName:a]", 0, Join({kHead0, {923, 0, 810}})},
        {"key with a byte above 0x7F", "~2[0][F][2][f\xcen:a|\xc6N:a]", 0, kHead0},
        {"space before the key: ignored", "~2[0][F][2][ fn:a]", 0, kHead0},
        {"value is trimmed", "~2[0][F][2][fn: a \t]", 0, Join({kHead0, {923, 0, 810}})},
        {"later empty value removes the field", "~2[0][F][2][fn:a|fn:]", 0, kHead0},
        {"value keeps further colons", "~2[0][F][2][fn:a:b]", 0, Join({kHead0, {923, 0}, Text("a:b")})},
        // 100012 = 111 × 900 + 112
        {"segment count fitted to 5", "~2[0][F][2][sc:12]", 0, Join({kHead0, {923, 1, 111, 112}})},
        {"time stamp cut to 11 digits", "~2[0][F][2][ts:12345678901234]", 0,
         Join({kHead0, {923, 2, 1, 1, 0, 0}})},
        {"file size is not fitted", "~2[0][F][2][fs:0]", 0, Join({kHead0, {923, 5, 10}})},
        {"checksum with a letter", "~2[0][F][2][cs:12a]", 7, kHead0},
        {"unknown keys and items without colon", "~2[0][F][2][xx:1|lone||]", 0, kHead0},
        {"a bracket cuts the optional fields", "~2[0][F][2][fn:a[b]|sc:1]", 0, Join({kHead0, {923, 0, 810}})},
        {"designator order", "~2[1][F][2][cs:1|ad:b|sd:a|fn:c|sc:1]", 0,
         Join({kHead1, {923, 0}, Text("c"), {923, 1, 111, 101}, {923, 3}, Text("a"), {923, 4}, Text("b"),
               {923, 6, 111, 101}, {922}})},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        const Outcome outcome = Encode(c.block);
        EXPECT_EQ(outcome.status, c.status);
        // This case alone is checked by value: the codewords after 923 and 2 are read as base-900
        // digits, starting two past the head to skip those two.
        if (std::string(c.comment) == "time stamp cut to 11 digits") {
            // 1 followed by 12345678901 in base 900: four codewords.
            ASSERT_EQ(outcome.codewords.size(), kHead0.size() + 6);
            long long value = 0;
            for (size_t i = kHead0.size() + 2; i < outcome.codewords.size(); ++i)
                value = value * 900 + outcome.codewords[i];
            EXPECT_EQ(value, 112345678901ll);
            continue;
        }
        EXPECT_EQ(outcome.codewords, c.codewords);
    }
}

// Status 1 wins over a bad total or index once the codewords overflow. Every case, failing or not,
// must leave at most 928 codewords.
TEST(MacroBlockTest, CapacityIsCheckedBeforeOtherFailures) {
    struct Case {
        const char* comment;
        std::string block;
        int status;
    };
    // clang-format off
    const Case cases[] = {
        // 1000 letters take 500 codewords, twice that does not fit 928.
        {"file id and file name together", "~2[0][" + std::string(1000, 'A') + "][2][fn:" + std::string(1000, 'A') + "]",
         1},
        {"file id alone overflows", "~2[0][" + std::string(1900, 'A') + "][2]", 1},
        {"byte file id overflows", "~2[0][" + std::string(2000, '\x80') + "][2]", 1},
        {"text field longer than the work area", "~2[0][F][2][fn:" + std::string(40000, 'a') + "]", 1},
        {"shifted bytes in a huge text field", "~2[0][F][2][sd:" + std::string(5000, '\x01') + "]", 1},
        {"huge numeric field", "~2[0][F][2][fs:" + std::string(30000, '7') + "]", 1},
        {"full array, then a bad total", "~2[0][" + std::string(1852, 'A') + "][1]", 1},
        {"fits, then index not below total", "~2[0][" + std::string(1840, 'A') + "][0]", 6},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // The last case fits and then fails the index check with 6, which shows the capacity check
        // comes first.
        const Outcome outcome = Encode(c.block);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_LE(outcome.codewords.size(), 928u);
    }
}

// Pads on the left with zeros or cuts from the back to reach the width. The index 123456 becomes
// 12345 and the segment count 12 becomes 00012, which with a leading 1 give the 112345 and 100012
// of the Blocks cases.
TEST(MacroBlockTest, FitToWidth) {
    struct Case {
        const char* comment;
        std::string text;
        int width;
        std::string fitted;
    };
    const Case cases[] = {
        {"shorter gets leading zeros", "12", 5, "00012"},
        {"longer keeps the front", "1234567", 5, "12345"},
        {"exact stays", "12345", 5, "12345"},
        {"empty becomes zeros", "", 3, "000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        std::string text = c.text;
        FitToWidth(text, c.width);
        EXPECT_EQ(text, c.fitted);
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
