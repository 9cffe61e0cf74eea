// The escape scanner: what reaches the runs, the ECI codewords, cuts and the Macro block, as
// codewords before the symbol layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EscapeScanner.h"
#include "MacroBlock.h"
#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {
namespace {

// What one scan gives: the status, the main codewords without slot 0, and the Macro PDF417
// codewords kept apart.
struct Scan {
    int status;
    std::vector<int> codewords; // slots 1 to count - 1
    std::vector<int> macro;
};

Scan ScanText(const std::string& input) {
    int codewords[kMaxCodewords];
    int macro[kMaxCodewords];
    int count = 0;
    // Starts at -1; any count not above 0 gives an empty Macro vector, so a scan without a Macro
    // block yields an empty list.
    int macroCount = -1;
    const int status = ScanInput(reinterpret_cast<const unsigned char*>(input.c_str()),
                                 static_cast<int>(input.size()), codewords, count, macro, macroCount);
    // The scanner is expected to reserve slot 0, so even empty input gives a count of at least 1,
    // and both counts must stay inside the arrays the vectors are built from.
    EXPECT_GE(count, 1);
    EXPECT_LE(count, kMaxCodewords);
    EXPECT_LE(macroCount, kMaxCodewords);
    return Scan{status, std::vector<int>(codewords + 1, codewords + count),
                std::vector<int>(macro, macro + (macroCount > 0 ? macroCount : 0))};
}

// One piece of the expected stream: the plain bytes of a run, or codewords as they are.
struct Piece {
    // When run is not empty, codewords is not read.
    std::string run;
    std::vector<int> codewords;
};
Piece Plain(const std::string& bytes) {
    return Piece{bytes, {}};
}
Piece Codewords(std::vector<int> codewords) {
    return Piece{"", std::move(codewords)};
}
// A single codeword of 900 or above, which Expected then takes as the mode the next run starts in.
Piece Latch(int latch) {
    return Piece{"", {latch}};
}

// The codewords of the pieces, each run segmented and compacted with the mode carried over.
std::vector<int> Expected(const std::vector<Piece>& pieces) {
    std::vector<int> all;
    // Starts in text compaction, the mode a PDF417 decoder assumes at the start, so a first text
    // run needs no latch.
    int mode = kLatchText;
    for (const Piece& piece : pieces) {
        if (piece.run.empty()) {
            all.insert(all.end(), piece.codewords.begin(), piece.codewords.end());
            // A lone latch codeword (900 or above) sets the mode the next run starts in, so the
            // encoder does not write it again; 913 only shifts one byte and leaves the mode, and
            // ECI pieces of two or more codewords leave it as the last run did.
            if (piece.codewords.size() == 1 && piece.codewords[0] >= 900 && piece.codewords[0] != 913)
                mode = piece.codewords[0];
            continue;
        }
        SegmentEncoder encoder(reinterpret_cast<const unsigned char*>(piece.run.data()),
                               static_cast<int>(piece.run.size()), false);
        // Encode starts from the mode it is given and leaves the mode it ended in, which the next
        // run then carries on from.
        EXPECT_EQ(encoder.Encode(&mode), 0);
        all.insert(all.end(), encoder.codewords, encoder.codewords + encoder.count);
    }
    return all;
}

// An input that scans without error into the codewords of its pieces.
struct ScanCase {
    const char* comment;
    std::string input;
    std::vector<Piece> pieces;
};

// Takes the array by reference, so N is deduced and each table is passed as it stands.
template <size_t N> void ExpectScans(const ScanCase (&cases)[N]) {
    for (const ScanCase& c : cases) {
        SCOPED_TRACE(c.comment);
        const Scan scan = ScanText(c.input);
        EXPECT_EQ(scan.status, 0);
        EXPECT_EQ(scan.codewords, Expected(c.pieces));
    }
}

TEST(EscapeTest, EscapesAndRuns) {
    using Case = ScanCase;
    // Per the ECI cases, a value below 900 becomes 927 and the value; up to 810899 it becomes 926,
    // value / 900 - 1 and value % 900, so 810899 = 900 × 900 + 899 gives 899, 899; up to 811799 it
    // becomes 925 and value - 810900. A ~d escape needs exactly three digits 000 to 255 and a ~7
    // escape exactly six, else the text stays plain bytes.
    const Case cases[] = {
        {"control-character escapes", "~@~A~Z", {Plain(std::string("\0\x01\x1a", 3))}},
        {"doubled tilde", "~~", {Plain("~")}},
        {"tilde before a lower-case letter", "~a", {Plain("~a")}},
        {"tilde at the end", "AB~", {Plain("AB~")}},
        {"byte escape", "~d065", {Plain("A")}},
        {"upper-case D is a control escape",
         "~D065",
         {Plain("\x04"
                "065")}},
        {"byte escape above 255", "~d256", {Plain("~d256")}},
        {"byte escape cut off", "~d06", {Plain("~d06")}},
        {"byte escape with a letter", "~d0a5", {Plain("~d0a5")}},
        {"tilde before digits other than 2 and 7", "~1~9", {Plain("~1~9")}},
        {"high byte escape", "x~d255y", {Plain("x\xffy")}},
        {"ECI below 900", "~7000003", {Codewords({927, 3})}},
        {"ECI 900", "~7000900", {Codewords({926, 0, 0})}},
        {"ECI 810899", "~7810899", {Codewords({926, 899, 899})}},
        {"ECI 810900", "~7810900", {Codewords({925, 0})}},
        {"ECI 811799", "~7811799", {Codewords({925, 899})}},
        {"ECI value too large: plain bytes of a new run", "~7811800", {Plain("~7811800")}},
        {"ECI with five digits at the end", "~712345", {Plain("~712345")}},
        {"ECI with a letter among the digits", "~70000x3", {Plain("~70000x3")}},
        {"ECI then text", "~7000026AB", {Codewords({927, 26}), Plain("AB")}},
        {"two ECIs in a row",
         "A~7000003~7000026B",
         {Plain("A"), Codewords({927, 3, 927, 26}), Latch(900), Plain("B")}},
        {"digits on both sides of an ECI",
         "1234567890123~70000031234567890123",
         {Plain("1234567890123"), Codewords({927, 3}), Plain("1234567890123")}},
        {"data before the Macro block", "ABC~2[0][F][2]", {Plain("ABC")}},
        {"no escape after the Macro escape", "ABC~2[0][~7000003][2]", {Plain("ABC")}},
        {"empty input", "", {}},
    };
    ExpectScans(cases);
}

// Text compaction starts every stretch in alpha, while a decoder carries the sub-mode and a pending
// shift across an ECI: text that left the decoder elsewhere is followed by the latch 900.
TEST(EscapeTest, TextAfterACutStartsFromAlpha) {
    using Case = ScanCase;
    // clang-format off
    const Case cases[] = {
        {"even count in alpha: no latch", "AB~7000026xy", {Plain("AB"), Codewords({927, 26}), Plain("xy")}},
        {"odd count in alpha leaves a pending shift", "A~7000003B", {Plain("A"), Codewords({927, 3}), Latch(900), Plain("B")}},
        {"ending in lower", "ab~7000003CD", {Plain("ab"), Codewords({927, 3}), Latch(900), Plain("CD")}},
        {"ending in mixed", "A1~7000003B", {Plain("A1"), Codewords({927, 3}), Latch(900), Plain("B")}},
        {"even count in punctuation", "A!!!~7000003B", {Plain("A!!!"), Codewords({927, 3}), Latch(900), Plain("B")}},
        {"odd count in punctuation: the pad latches to alpha", "A!!!!~7000003B",
         {Plain("A!!!!"), Codewords({927, 3}), Plain("B")}},
        {"cut without ECI", "ab~7811800", {Plain("ab"), Latch(900), Plain("~7811800")}},
        {"bytes after open text latch anyway", "ab~7000003~d128", {Plain("ab"), Codewords({927, 3}), Plain("\x80")}},
        {"text ending in a byte shift", "ab\x80~7000003" "CD", {Plain("ab\x80"), Codewords({927, 3}), Latch(900), Plain("CD")}},
    };
    // clang-format on
    ExpectScans(cases);
}

// In byte compaction 901 a decoder tells the single bytes at the end of a stretch from a group of
// five codewords by the stretch's end, which an ECI in between hides.
TEST(EscapeTest, BytesAroundAnEci) {
    using Case = ScanCase;
    // Six bytes pack into one group of five codewords while fewer are written one codeword each,
    // so five and six sit on either side of a whole group.
    const std::string five = "~d128~d129~d130~d131~d132";
    const std::string six = five + "~d133";
    // clang-format off
    const Case cases[] = {
        {"a short tail: the next byte run latches anew", "~d128~d129~7000003~d130",
         {Plain("\x80\x81"), Codewords({927, 3}), Latch(901), Plain("\x82")}},
        {"a group and a tail", six + "~d134~7000003" + five,
         {Plain("\x80\x81\x82\x83\x84\x85\x86"), Codewords({927, 3}), Latch(901), Plain("\x80\x81\x82\x83\x84")}},
        {"five single bytes are closed before the ECI", five + "~7000003" + five,
         {Plain("\x80\x81\x82\x83\x84"), Codewords({901, 927, 3}), Plain("\x80\x81\x82\x83\x84")}},
        {"five single bytes before text", five + "~7000003AB",
         {Plain("\x80\x81\x82\x83\x84"), Codewords({901, 927, 3}), Plain("AB")}},
        {"whole groups on both sides keep 924", six + "~7000003" + six,
         {Plain("\x80\x81\x82\x83\x84\x85"), Codewords({927, 3}), Plain("\x80\x81\x82\x83\x84\x85")}},
        {"a short tail before text", "~d128~7000003AB", {Plain("\x80"), Codewords({927, 3}), Plain("AB")}},
        {"no ECI written: the tilde starts text", five + "~7811800",
         {Plain("\x80\x81\x82\x83\x84"), Plain("~7811800")}},
    };
    // clang-format on
    ExpectScans(cases);
}

TEST(EscapeTest, MacroBlockGoesToItsOwnArray) {
    struct Case {
        const char* comment;
        std::string input;
        int status;
        std::string block;
    };
    // Each block string is the input from ~2 on: data before it goes to the main codewords, and
    // escapes inside stay as written.
    const Case cases[] = {
        {"block after data", "ABC~2[0][F][2]", 0, "~2[0][F][2]"},
        {"escapes inside the block stay", "~2[0][~d065][2][fn:~7000003]", 0, "~2[0][~d065][2][fn:~7000003]"},
        {"missing fields", "AB~2[0][F]", 4, "~2[0][F]"},
        {"bad index", "AB~2[x][F][2]", 5, "~2[x][F][2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        const Scan scan = ScanText(c.input);
        EXPECT_EQ(scan.status, c.status);
        int macro[kMaxCodewords];
        int macroCount = 0;
        // The block is encoded on its own for every case, but the arrays are compared only when
        // the scan succeeded, since a failed scan's Macro codewords are not checked.
        EncodeMacroBlock(c.block, macro, &macroCount);
        if (c.status == 0) {
            EXPECT_EQ(scan.macro, std::vector<int>(macro, macro + macroCount));
        }
    }
}

// ~d053 writes the byte 53, the digit 5, so the escape keeps the run all digits and counts as one
// byte toward 2701.
TEST(EscapeTest, Limits) {
    struct Case {
        const char* comment;
        std::string input;
        int status;
    };
    // In the ECI overflow cases 1850 letters pack two to a codeword into 925, which with slot 0
    // makes 926; one ECI's two codewords end at slot 928, and a second would need 930.
    const Case cases[] = {
        // 2701 digits compact into 921 codewords after the latch 902.
        {"run of 2701 bytes is accepted", std::string(2701, '5'), 0},
        {"run of 2702 bytes is refused", std::string(2702, '5'), 1},
        {"escapes count as one byte each", std::string(2700, '5') + "~d053", 0},
        {"escapes past 2701 are refused", std::string(2700, '5') + "~d053~d053", 1},
        {"an ECI starts a new run, whose codewords then overflow",
         std::string(2000, '5') + "~7000003" + std::string(2000, '5'), 1},
        {"text codewords overflow", std::string(2000, 'A'), 1},
        {"ECI codewords beyond 928", std::string(1850, 'A') + "~7000003~7000003", 1},
        {"the 928th slot still takes an ECI codeword", std::string(1850, 'A') + "~7000003", 0},
        {"escape cut off at the end", "AB~", 0},
        {"ECI cut off at the end", "AB~7", 0},
        {"Macro escape at the end", "AB~2", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(ScanText(c.input).status, c.status);
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
