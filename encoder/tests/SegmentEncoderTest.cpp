// Segmentation of runs, the merge passes and the latches between segments.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "SegmentEncoder.h"

namespace vantrel2::pdf417encode {
namespace {

// Reinterprets the string's characters as unsigned bytes, so values above 0x7F read as 128 to 255;
// the pointer is only valid while the string lives and is unchanged.
const unsigned char* Bytes(const std::string& text) {
    return reinterpret_cast<const unsigned char*>(text.data());
}

// "T0-2 N2-15 T15-17"
std::string Describe(const std::vector<Segment>& segments) {
    // Builds the compact form shown above, one "kind start-end" entry per segment with end
    // exclusive; an empty list gives an empty string, which the empty-run cases expect.
    std::string text;
    for (const Segment& s : segments) {
        if (!text.empty())
            text += ' ';
        text += s.kind + std::to_string(s.start) + '-' + std::to_string(s.end);
    }
    return text;
}

std::string Segmented(const std::string& run) {
    // The segments are read straight after construction, with no call to Encode, so these tests
    // rely on the constructor alone producing `segments`.
    SegmentEncoder encoder(Bytes(run), static_cast<int>(run.size()), false);
    return Describe(encoder.segments);
}

TEST(SegmentEncoderTest, SegmentsOfKnownRuns) {
    struct Case {
        const char* comment;
        std::string run;
        std::string segments;
    };
    // clang-format off
    const Case cases[] = {
        {"13 digits between letters go numeric", "AB1234567890123CD", "T0-2 N2-15 T15-17"},
        {"12 digits between letters stay text", "AB123456789012CD", "T0-16"},
        {"8 digits alone go numeric", "12345678", "N0-8"},
        {"12 digits alone go numeric", "123456789012", "N0-12"},
        {"7 digits alone stay text", "1234567", "T0-7"},
        {"10 digits and a letter stay text", "1234567890A", "T0-11"},
        {"lone byte between texts of 3 joins them", "AB\x80" "C", "T0-4"},
        {"lone byte between texts of 2 absorbs them", "A\x80" "C", "B0-3"},
        {"two bytes are not taken by long text", "ABCDEFG\x80\x81HI", "T0-7 B7-11"},
        {"lone byte after seven letters joins", "ABCDEFG\x80HI", "T0-10"},
        {"long text takes a lone byte at its end", "ABCDE\x80", "T0-6"},
        {"long text takes a lone byte at its start", "\x80" "ABCDE", "T0-6"},
        {"short text between bytes is absorbed", "\x80\x81" "AB\x82\x83", "B0-6"},
        {"bytes only", "\x80\x81\x82", "B0-3"},
        {"numeric between bytes", "\x80" "1234567890123\x81", "B0-1 N1-14 B14-15"},
        {"two numeric runs", "1234567890123A1234567890123", "N0-13 T13-14 N14-27"},
        {"empty run", "", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Every case shares one assertion, so the trace names the failing case.
        SCOPED_TRACE(c.comment);
        EXPECT_EQ(Segmented(c.run), c.segments);
    }
}

TEST(SegmentEncoderTest, CodewordsAndLatches) {
    struct Case {
        const char* comment;
        std::string run;
        int modeBefore;
        std::vector<int> codewords;
        int modeAfter;
    };
    // clang-format off
    const Case cases[] = {
        {"text, numeric, text from text mode", "AB1234567890123CD", 900,
         {1, 902, 17, 110, 836, 811, 223, 900, 63}, 900},
        {"text from byte mode latches", "AB", 901, {900, 1}, 900},
        {"six bytes latch 924", "\x80\x80\x80\x80\x80\x80", 900, {924, 215, 312, 558, 104, 768}, 924},
        {"five bytes latch 901", "\x80\x81\x82\x83\x84", 900, {901, 128, 129, 130, 131, 132}, 901},
        {"seven bytes latch 901", "\x80\x81\x82\x83\x84\x85\x86", 900, {901, 215, 318, 502, 193, 33, 134}, 901},
        {"bytes in the mode in force need no latch", "\x80\x81\x82\x83\x84", 901, {128, 129, 130, 131, 132}, 901},
        {"924 and 901 differ", "\x80\x81\x82\x83\x84", 924, {901, 128, 129, 130, 131, 132}, 901},
        {"digits alone", "12345678", 900, {902, 138, 628, 478}, 902},
        {"lone byte merged into text", "AB\x80" "C", 900, {1, 913, 128, 89}, 900},
        {"empty run", "", 924, {}, 924},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // The mode is passed in and out through a pointer. Example: "AB" entered in mode 901 gives
        // the latch 900, then 1 (A = 0, B = 1, 30 * 0 + 1), and leaves the mode at 900.
        SegmentEncoder encoder(Bytes(c.run), static_cast<int>(c.run.size()), false);
        int mode = c.modeBefore;
        ASSERT_EQ(encoder.Encode(&mode), 0);
        // Only the first `count` entries of `codewords` are filled, so the copy stops there.
        std::vector<int> codewords(encoder.codewords, encoder.codewords + encoder.count);
        EXPECT_EQ(codewords, c.codewords);
        EXPECT_EQ(mode, c.modeAfter);
    }
}

TEST(SegmentEncoderTest, OverflowStopsAfterTheSegment) {
    // 1853 letters need 927 codewords.
    const std::string run = std::string(1853, 'A');
    SegmentEncoder encoder(Bytes(run), static_cast<int>(run.size()), false);
    int mode = 901;
    // 927 text codewords plus the 900 latch out of mode 901 exceed what a symbol can take, and
    // Encode reports 1.
    EXPECT_EQ(encoder.Encode(&mode), 1);
    // The latch written before the oversized segment is kept, so `count` stays 1 after the
    // failure.
    EXPECT_EQ(encoder.count, 1); // the latch stays
    EXPECT_EQ(encoder.codewords[0], 900);
}

// The merge passes as the rule states them: after every merge the pass starts again from the
// first segment. Independent of the encoder's own pass code.
std::vector<Segment> LiteralSegments(const std::string& run) {
    // Tab, line feed, carriage return and printable ASCII count as text; every other byte is a
    // byte. Digits are text here until a long enough run of them becomes numeric.
    auto isText = [](unsigned char b) { return b == 9 || b == 10 || b == 13 || (b >= 0x20 && b <= 0x7E); };
    auto isDigit = [](unsigned char b) { return b >= '0' && b <= '9'; };
    auto len = [](const Segment& s) { return s.end - s.start; };
    const int n = static_cast<int>(run.size());
    const unsigned char* d = Bytes(run);
    std::vector<Segment> list;
    // Cuts [from, to) into maximal stretches that are all text or all non-text, each pushed in
    // order.
    auto textAndBytes = [&](int from, int to) {
        for (int i = from; i < to;) {
            int j = i;
            while (j < to && isText(d[j]) == isText(d[i]))
                ++j;
            list.push_back(Segment{isText(d[i]) ? 'T' : 'B', i, j});
            i = j;
        }
    };
    // `placed` marks where the previous numeric segment ended, so the text and bytes before each
    // numeric run are emitted first.
    int placed = 0;
    for (int i = 0; i < n;) {
        if (!isDigit(d[i])) {
            ++i;
            continue;
        }
        int j = i;
        while (j < n && isDigit(d[j]))
            ++j;
        // Only 13 or more digits in a row become numeric. In "AB1234567890123CD" the digits span 2
        // to 15, giving T0-2 N2-15 T15-17; 12 digits stay inside the text.
        if (j - i >= 13) {
            textAndBytes(placed, i);
            list.push_back(Segment{'N', i, j});
            placed = j;
        }
        i = j;
    }
    textAndBytes(placed, n);

    // After a successful merge `k` is reset to 0, so a merge that makes a new neighbour eligible
    // is seen again. The loop ends because each merge removes at least one segment.
    auto pass = [&](auto mergeAt) {
        for (size_t k = 0; k < list.size();) {
            if (mergeAt(k))
                k = 0;
            else
                ++k;
        }
    };
    pass([&](size_t k) {
        if (k == 0 || k + 1 >= list.size())
            return false;
        Segment &p = list[k - 1], &c = list[k], &x = list[k + 1];
        // A single byte between two texts joins them only if the texts hold at least 3 bytes
        // together. "AB\x80C" has 2 + 1 = 3 and becomes T0-4, while "A\x80C" has 2 and stays three
        // segments for the later passes.
        if (c.kind != 'B' || len(c) != 1 || p.kind != 'T' || x.kind != 'T' || len(p) + len(x) < 3)
            return false;
        p.end = x.end;
        // Removes the byte and the right text; `p` already spans all three.
        list.erase(list.begin() + static_cast<long>(k), list.begin() + static_cast<long>(k) + 2);
        return true;
    });
    auto absorbPass = [&](auto absorbs, auto absorbable) {
        pass([&](size_t k) {
            if (!absorbs(list[k]))
                return false;
            bool merged = false;
            if (k > 0 && absorbable(list[k - 1])) {
                list[k].start = list[k - 1].start;
                list.erase(list.begin() + static_cast<long>(k) - 1);
                // After the left neighbour is erased, the absorbing segment sits one index lower,
                // so `k` follows it before the right side is checked.
                --k;
                merged = true;
            }
            if (k + 1 < list.size() && absorbable(list[k + 1])) {
                list[k].end = list[k + 1].end;
                list.erase(list.begin() + static_cast<long>(k) + 1);
                merged = true;
            }
            return merged;
        });
    };
    // Text of 5 or more bytes swallows adjacent text and lone bytes. "ABCDEFG\x80HI" becomes
    // T0-10, but the two bytes in "ABCDEFG\x80\x81HI" are not taken.
    absorbPass([&](const Segment& s) { return s.kind == 'T' && len(s) >= 5; },
               [&](const Segment& s) { return s.kind == 'T' || (s.kind == 'B' && len(s) == 1); });
    // Byte segments then swallow other bytes and texts of at most 4 bytes. In the two-byte
    // example, B7-9 takes "HI", giving T0-7 B7-11.
    absorbPass([&](const Segment& s) { return s.kind == 'B'; },
               [&](const Segment& s) { return s.kind == 'B' || (s.kind == 'T' && len(s) <= 4); });
    // A run made only of digits that ends as one text of 8 or more bytes is numeric. This case
    // arises only for 8 to 12 digits, because 13 or more were already made numeric. So "12345678"
    // gives N0-8 and "1234567" gives T0-7.
    if (list.size() == 1 && list[0].kind == 'T' && len(list[0]) >= 8) {
        bool digits = true;
        for (int i = 0; i < n; ++i)
            digits = digits && isDigit(d[i]);
        if (digits)
            list[0].kind = 'N';
    }
    return list;
}

TEST(SegmentEncoderTest, MergePassesMatchTheRestartingRuleOnRandomRuns) {
    // Alphabets that make many short segments of every kind, so that merges cascade.
    // clang-format off
    const std::string alphabets[] = {
        std::string("Ab\x80", 3),
        std::string("AB\x80\x81" "0", 5),
        std::string("a1\x80", 3),
        std::string("aaaaa\x80\x81\x82\x00" "1111", 13),
        std::string("Ab c1234567890\xff\x01", 17),
    };
    // clang-format on
    std::mt19937 random(4171);
    for (const std::string& alphabet : alphabets) {
        // `Describe({})` is the empty string, so the trace reads just "alphabet of N".
        SCOPED_TRACE(Describe({}) + "alphabet of " + std::to_string(alphabet.size()));
        for (int trial = 0; trial < 400; ++trial) {
            // The fixed seed makes every run reproducible; each run has up to 119 picks.
            const int length = static_cast<int>(random() % 120);
            std::string run;
            for (int i = 0; i < length; ++i) {
                // Repeat bytes now and then to make longer stretches.
                const char byte = alphabet[random() % alphabet.size()];
                // One pick in four is repeated, giving 1 to 14 copies of the byte in a row;
                // otherwise it appears once.
                run.append(1 + (random() % 4 == 0 ? random() % 14 : 0), byte);
            }
            // The run is printed in the trace, so a mismatch shows the exact input.
            SCOPED_TRACE(testing::PrintToString(run));
            EXPECT_EQ(Segmented(run), Describe(LiteralSegments(run)));
        }
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
