// Whole encodes through PDF417Encode, read back by an independent decoder (zxing-cpp).
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ModuleArray.h"
#include "quarry/Decode.h"
#include "quarry/EncodeRequest.h"
#include "quarrycore4.h"

namespace vantrel2::pdf417encode {
namespace {

using quarry::testsupport::Decoded;

using quarry::testsupport::EncodeRequest;

// Encodes whole inputs through PDF417Encode, copies each result into a Symbol with its reported
// size, level and a flat module array, and hands that array to an independent decoder in the
// testsupport layer. EncodeSymbol and DecodeSymbol are the two halves; EncodeAndDecode and
// ExpectRoundTrip chain them, and their fatal failures stop only the helper, so callers wrap them
// in ASSERT_NO_FATAL_FAILURE. The tests cover escape processing, compaction mixes, sizes and
// levels, ECIs, Macro blocks and compact symbols. Seeded random inputs must either round-trip byte
// for byte or fail with one of the encoder's documented statuses.
struct Symbol {
    int status = -1;
    int rows = 0;
    int cols = 0;
    int level = -1;
    double aspectRatio = 0.0;
    int width = 0;
    std::vector<uint8_t> modules;
};

// Passes the request to PDF417Encode as rows, columns, level, full-symbol flag, aspect ratio and
// height ratio. On a nonzero status the output handle must still be null and the Symbol keeps only
// that status. On success it reads the reported size and level, copies the modules through
// BuildModuleArray, and releases the result, so the returned Symbol owns no encoder object.
Symbol EncodeSymbol(const std::string& input, const EncodeRequest& options = EncodeRequest()) {
    Symbol symbol;
    IPdf417Result* result = nullptr;
    symbol.status = PDF417Encode(input.c_str(), options.rows, options.cols, options.securityLevel,
                                 options.fullSymbol, options.aspectRatio, options.yHeight, &result);
    if (symbol.status != 0) {
        EXPECT_EQ(result, nullptr);
        return symbol;
    }
    symbol.rows = PDF417ResultGetNumRows(result);
    symbol.cols = PDF417ResultGetNumCols(result);
    symbol.level = PDF417ResultGetSecurityLevel(result);
    symbol.aspectRatio = PDF417ResultGetAspectRatio(result);
    ModuleBuffer buffer;
    int moduleRows = 0;
    BuildModuleArray(result, buffer, moduleRows, symbol.width);
    EXPECT_EQ(moduleRows, symbol.rows);
    // Copies exactly rows × width bytes, so Symbol.modules keeps the same row-major layout as the
    // module buffer after that buffer is freed.
    symbol.modules.assign(buffer.get(), buffer.get() + static_cast<size_t>(moduleRows) * symbol.width);
    DestroyPDF417EncodeResult(result);
    return symbol;
}

Decoded DecodeSymbol(const Symbol& symbol) {
    // The decoder takes one byte per module, with 1 meaning dark, row by row.
    return quarry::testsupport::DecodeModules(symbol.modules.data(), symbol.rows, symbol.width);
}

// Encodes `input` and reads the symbol back; a fatal failure when either step fails.
void EncodeAndDecode(const std::string& input, Decoded& decoded,
                     const EncodeRequest& options = EncodeRequest()) {
    const Symbol symbol = EncodeSymbol(input, options);
    ASSERT_EQ(symbol.status, 0);
    decoded = DecodeSymbol(symbol);
    // An ASSERT inside a void helper returns only from the helper, so the decoded output must not
    // be used unless the caller checks for a fatal failure.
    ASSERT_TRUE(decoded.ok) << decoded.error;
}

// Encodes and expects the decoder to hand back `expected`.
void ExpectRoundTrip(const std::string& input, const std::string& expected,
                     const EncodeRequest& options = EncodeRequest()) {
    Decoded decoded;
    // Stops this helper when EncodeAndDecode failed, so a failed encode or decode is not followed
    // by a meaningless comparison of bytes.
    ASSERT_NO_FATAL_FAILURE(EncodeAndDecode(input, decoded, options));
    EXPECT_EQ(decoded.bytes, expected);
}

// The input that makes `bytes` after escape processing: '~' doubled, NUL as "~@".
std::string Escaped(const std::string& bytes) {
    std::string input;
    for (char byte : bytes) {
        if (byte == '~')
            input += "~~";
        else if (byte == '\0')
            input += "~@";
        else
            input += byte;
    }
    return input;
}

struct Case {
    const char* comment;
    std::string input;
    std::string expected;
};

// The expectations pin down the escape rules. "~dNNN" with a value up to 255 writes one byte, "~@"
// writes NUL, "~A" to "~Z" write codes 1 to 26, and "~~" writes a tilde. A tilde before any other
// character, "~d256" and "~d06" all stay as literal text.
TEST(RoundTripTest, CompactionModesAndTheirMixes) {
    // clang-format off
    const Case cases[] = {
        {"upper case", "HELLO WORLD", "HELLO WORLD"},
        {"all text sub-modes", "Hello, World! #1 (test) {x}; a=b & c", "Hello, World! #1 (test) {x}; a=b & c"},
        {"upper case inside lower", "abcDefGHIjk", "abcDefGHIjk"},
        {"punctuation runs", "A!!!B!!C?'\"|", "A!!!B!!C?'\"|"},
        {"tab, carriage return and line feed", "a\tb\r\nc", "a\tb\r\nc"},
        {"long digits", "123456789012345678901234567890123456789012345678901234567890",
         "123456789012345678901234567890123456789012345678901234567890"},
        {"digits alone go numeric", "0012345678", "0012345678"},
        {"digits between text", "Order 12345678901234 shipped", "Order 12345678901234 shipped"},
        {"bytes", "~d128~d129~d130~d131~d132~d133~d134", "\x80\x81\x82\x83\x84\x85\x86"},
        {"twelve bytes", "~d200~d201~d202~d203~d204~d205~d206~d207~d208~d209~d210~d211",
         "\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf\xd0\xd1\xd2\xd3"},
        {"byte shift inside text", "ABC~d233DEF", "ABC\xe9" "DEF"},
        {"byte shift after an odd count", "AB~d233C", "AB\xe9" "C"},
        {"byte shift in punctuation", "A;;;~d128;;", "A;;;\x80;;"},
        {"NUL and control escapes", "A~@B~AC~ZD", std::string("A\0B\x01" "C\x1a" "D", 7)},
        {"text, bytes, digits, bytes, text", "Name:~d196~d214~d220 1234567890123456~d255~d254 end",
         "Name:\xc4\xd6\xdc 1234567890123456\xff\xfe end"},
        {"short text inside bytes", "~d128~d129AB~d130~d131", "\x80\x81" "AB\x82\x83"},
        {"tildes", "~~a~b~", "~a~b~"},
        {"byte escapes left as text", "~d256~d06", "~d256~d06"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        ExpectRoundTrip(c.input, c.expected);
    }
}

// EncodeRequest is filled in the same order that EncodeSymbol passes to PDF417Encode. Expected
// rows and columns of 0 and a level of -1 skip that check, because the encoder chooses those
// values.
TEST(RoundTripTest, LevelsSizesAndAspectRatios) {
    struct SizeCase {
        const char* comment;
        EncodeRequest options;
        int rows;  // expected, 0: not checked
        int cols;  // expected, 0: not checked
        int level; // expected, -1: not checked
    };
    const std::string data = "PDF417 round trip, 0123456789012345, ~d200~d201~d202 and more text.";
    std::vector<SizeCase> cases;
    for (int level = 0; level <= 8; ++level)
        cases.push_back(SizeCase{"each level", EncodeRequest{0, 0, level, 1, 0.0, 3.0}, 0, 0, level});
    const SizeCase more[] = {
        {"fixed rows and columns", EncodeRequest{20, 6, 9, 1, 0.0, 3.0}, 20, 6, -1},
        {"fixed columns", EncodeRequest{0, 3, 9, 1, 0.0, 3.0}, 0, 3, -1},
        {"fixed rows", EncodeRequest{10, 0, 9, 1, 0.0, 3.0}, 10, 0, -1},
        {"one column", EncodeRequest{0, 1, 2, 1, 0.0, 3.0}, 0, 1, -1},
        {"thirty columns", EncodeRequest{3, 30, 9, 1, 0.0, 3.0}, 3, 30, -1},
        {"tall aspect ratio", EncodeRequest{0, 0, 9, 1, 2.0, 3.0}, 0, 0, -1},
        {"wide aspect ratio", EncodeRequest{0, 0, 9, 1, 0.2, 3.0}, 0, 0, -1},
        {"module height ratio 4", EncodeRequest{0, 0, 9, 1, 0.5, 4.0}, 0, 0, -1},
        {"rows 1 encode as 3", EncodeRequest{1, 0, 9, 1, 0.0, 3.0}, 0, 0, -1},
        {"level -1 is raised", EncodeRequest{0, 0, -1, 1, 0.0, 3.0}, 0, 0, -1},
        {"negative full symbol flag is a full symbol", EncodeRequest{0, 0, 9, -1, 0.0, 3.0}, 0, 0, -1},
    };
    cases.insert(cases.end(), std::begin(more), std::end(more));
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.comment) + " level " + std::to_string(c.options.securityLevel));
        // Escaped("") adds nothing, so the data goes through the escape parser as written and its
        // three "~d" escapes become bytes 200 to 202.
        const Symbol symbol = EncodeSymbol(Escaped("") + data, c.options);
        ASSERT_EQ(symbol.status, 0);
        if (c.rows) {
            EXPECT_EQ(symbol.rows, c.rows);
        }
        if (c.cols) {
            EXPECT_EQ(symbol.cols, c.cols);
        }
        if (c.level >= 0) {
            // Checked with GE rather than EQ, because the result may report a level above the one
            // that was requested.
            EXPECT_GE(symbol.level, c.level);
        }
        // Every case here asks for a full symbol, so the width follows the standard 17 × columns +
        // 69 form.
        EXPECT_EQ(symbol.width, 17 * symbol.cols + 69);
        const Decoded decoded = DecodeSymbol(symbol);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.bytes, "PDF417 round trip, 0123456789012345, \xc8\xc9\xca and more text.");
        // The level that the decoder reads from the symbol must equal the level the result object
        // reports.
        EXPECT_EQ(decoded.ecLevel, std::to_string(symbol.level));
    }
}

TEST(RoundTripTest, ExportArguments) {
    // Empty input still encodes, into the smallest 3 × 3 symbol at level 2.
    Symbol empty = EncodeSymbol("");
    ASSERT_EQ(empty.status, 0);
    EXPECT_EQ(empty.rows, 3);
    EXPECT_EQ(empty.cols, 3);
    EXPECT_EQ(empty.level, 2);

    // Out-of-range rows (2), columns (31), level (10), a negative aspect ratio and a height ratio
    // of 0 are all accepted. Rows are raised to 3 and columns are capped at 30.
    const Symbol clamped = EncodeSymbol("ABC", EncodeRequest{2, 31, 10, 1, -1.0, 0.0});
    ASSERT_EQ(clamped.status, 0);
    EXPECT_EQ(clamped.rows, 3);
    EXPECT_EQ(clamped.cols, 30);

    const std::string tooLong(2000, 'A');
    IPdf417Result* result = nullptr;
    // On failure the output handle stays null. PDF417Encode2 returns null in place of a status.
    EXPECT_EQ(PDF417Encode(tooLong.c_str(), 0, 0, 9, 1, 0.0, 3.0, &result), PDF417_E_CAPACITY);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(PDF417Encode2(tooLong.c_str(), 0, 0, 9, 1, 0.0, 3.0), nullptr);
    IPdf417Result* made = PDF417Encode2("ABC", 0, 0, 9, 1, 0.0, 3.0);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(PDF417ResultGetNumRows(made), 3);
    DestroyPDF417EncodeResult(made);

    EXPECT_EQ(PDF417Encode(nullptr, 0, 0, 9, 1, 0.0, 3.0, &result), PDF417_E_INVALIDARG);
    EXPECT_EQ(PDF417Encode("A", 0, 0, 9, 1, 0.0, 3.0, nullptr), PDF417_E_INVALIDARG);
    EXPECT_EQ(PDF417Encode2(nullptr, 0, 0, 9, 1, 0.0, 3.0), nullptr);
    // A Macro block with only its index and file id is rejected with its own status.
    EXPECT_EQ(PDF417Encode("AB~2[0][F]", 0, 0, 9, 1, 0.0, 3.0, &result), PDF417_E_MACRO_MISSING_FIELDS);
    // A fixed 3 × 1 symbol at level 9 cannot hold "AB", and the encoder rejects it instead of
    // resizing.
    EXPECT_EQ(PDF417Encode("AB", 3, 1, 9, 1, 0.0, 3.0, &result), PDF417_E_SIZE_TOO_SMALL);
}

// ECIs between runs: the decoder must read each run the way it was sent, and see the ECI where
// it was written. zxing-cpp reports the ECI protocol form with a leading default ECI.
TEST(RoundTripTest, EciEscapesBetweenRuns) {
    struct EciCase {
        const char* comment;
        std::string input;
        std::string bytes;
        std::string eciForm; // ECI protocol form; empty: not reported
    };
    // Six bytes fill the cases named for whole groups, and five or fewer fill the cases named for
    // a short tail, so both ends of a byte run meet an ECI.
    const std::string five = "~d128~d129~d130~d131~d132";
    const std::string six = five + "~d133";
    // clang-format off
    const EciCase cases[] = {
        {"text to text", "AB~7000026xy", "ABxy", "AB\\000026xy"},
        {"odd count in alpha before the ECI", "A~7000026B", "AB", "A\\000026B"},
        {"lower case before upper case", "ab~7000026CD", "abCD", "ab\\000026CD"},
        {"lower case before lower case", "abc~7000026de", "abcde", "abc\\000026de"},
        {"mixed before text", "A1~7000026B2", "A1B2", "A1\\000026B2"},
        {"punctuation before text", "A!!!~7000026B", "A!!!B", "A!!!\\000026B"},
        {"byte shift at the end of text", "ab~d233~7000026CD", "ab\xe9" "CD", "ab\xe9\\000026CD"},
        // The decoder keeps only the second of two ECIs in a row.
        {"two ECIs in a row", "ab~7000004~7000026CD", "abCD", "ab\\000026CD"},
        // The decoder reads general-purpose and user ECIs but does not report them.
        {"general-purpose ECI", "ab~7123456CD", "abCD", ""},
        {"user ECI", "ab~7811799CD", "abCD", ""},
        {"byte to byte, short tail", "~d128~d129~7000026~d130~d131~d132~d133~d134",
         "\x80\x81\x82\x83\x84\x85\x86", "\x80\x81\\000026\x82\x83\x84\x85\x86"},
        {"byte to byte, five single bytes", five + "~7000026" + five, "\x80\x81\x82\x83\x84\x80\x81\x82\x83\x84",
         "\x80\x81\x82\x83\x84\\000026\x80\x81\x82\x83\x84"},
        {"byte to byte, group and tail", six + "~d134~7000026" + five,
         "\x80\x81\x82\x83\x84\x85\x86\x80\x81\x82\x83\x84", "\x80\x81\x82\x83\x84\x85\x86\\000026\x80\x81\x82\x83\x84"},
        {"byte to byte, whole groups", six + "~7000026" + six, "\x80\x81\x82\x83\x84\x85\x80\x81\x82\x83\x84\x85",
         "\x80\x81\x82\x83\x84\x85\\000026\x80\x81\x82\x83\x84\x85"},
        {"bytes to text", five + "~7000026AB", "\x80\x81\x82\x83\x84" "AB", "\x80\x81\x82\x83\x84\\000026AB"},
        {"text to bytes", "AB~7000026" + five, "AB\x80\x81\x82\x83\x84", "AB\\000026\x80\x81\x82\x83\x84"},
        {"digits to digits", "1234567890123~70000261234567890123", "12345678901231234567890123",
         "1234567890123\\0000261234567890123"},
        {"digits to text", "1234567890123~7000026ab", "1234567890123ab", "1234567890123\\000026ab"},
    };
    // clang-format on
    for (const EciCase& c : cases) {
        SCOPED_TRACE(c.comment);
        Decoded decoded;
        ASSERT_NO_FATAL_FAILURE(EncodeAndDecode(c.input, decoded));
        EXPECT_EQ(decoded.bytes, c.bytes);
        // An empty eciForm marks the ECIs that the decoder reads but does not report, so only the
        // bytes are checked for them.
        if (c.eciForm.empty())
            continue;
        ASSERT_TRUE(decoded.hasEci);
        // Symbology identifier and the default ECI first.
        EXPECT_EQ(decoded.bytesEci, "]L1\\000003" + c.eciForm);
    }
    // A value beyond the ECI range writes no ECI: its digits are data.
    ExpectRoundTrip("ab~7811800CD", "ab~7811800CD");
    // Six digits after "~7" form the ECI number. When that number is out of range, the whole
    // escape is kept as literal text.
    ExpectRoundTrip("A~7999999", "A~7999999");
}

// The input takes the form ~2[index][file id][segment count] with optional fields after it. The
// expected size is nonzero only when the index is the last segment or an "sc:" field is present,
// which is what the decoder reports.
TEST(RoundTripTest, MacroBlocks) {
    struct MacroCase {
        const char* comment;
        std::string input;
        std::string bytes;
        int index;
        int size;           // as the decoder reports it
        std::string fileId; // the decoder shows the file id's codewords as three digits each
    };
    const MacroCase cases[] = {
        {"first of two", "DATA~2[0][F][2]", "DATA", 0, 0, "179"},
        {"last of two", "DATA~2[1][F][2]", "DATA", 1, 2, "179"},
        {"only segment", "~2[0][F][1]", "", 0, 1, "179"},
        {"segment count field", "X~2[1][F][3][sc:3|fn:x.txt]", "X", 1, 3, "179"},
        // "AB" is one text codeword, 1
        {"other file id", "abc~2[4][AB][9]", "abc", 4, 0, "001"},
        {"escapes inside the block are text", "Z~2[7][F][8][fn:~d065]", "Z", 7, 8, "179"},
        {"data ending in lower case", "abc~2[3][F][5]", "abc", 3, 0, "179"},
    };
    for (const MacroCase& c : cases) {
        SCOPED_TRACE(c.comment);
        Decoded decoded;
        ASSERT_NO_FATAL_FAILURE(EncodeAndDecode(c.input, decoded));
        EXPECT_EQ(decoded.bytes, c.bytes);
        EXPECT_EQ(decoded.sequenceIndex, c.index);
        EXPECT_EQ(decoded.sequenceSize, c.size);
        EXPECT_EQ(decoded.sequenceId, c.fileId);
    }
}

// zxing-cpp 1.4 reads compact symbols unreliably, so a compact symbol is checked against the full
// symbol of the same size: the same modules up to the right row indicator, then one dark module;
// and the full symbol must decode.
TEST(RoundTripTest, CompactSymbolsMatchTheFullSymbol) {
    // Reuses Case. The expected text is unused here, because the compact symbol is compared with
    // the full one rather than decoded.
    const Case cases[] = {
        {"text", "Compact PDF417 text", ""},
        {"mixed modes", "abc~d200~d201 12345678901234567 XYZ", ""},
        {"with a Macro block", "DATA~2[1][F][2]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // Both encodes use fixed rows and columns so the two symbols line up cell for cell. They
        // differ only in the full-symbol flag: 1 for full, 0 for compact.
        const Symbol full = EncodeSymbol(c.input, EncodeRequest{12, 4, 9, 1, 0.0, 3.0});
        const Symbol compact = EncodeSymbol(c.input, EncodeRequest{12, 4, 9, 0, 0.0, 3.0});
        ASSERT_EQ(full.status, 0);
        ASSERT_EQ(compact.status, 0);
        // A compact row of 4 columns is 17 × 4 + 35 = 103 modules.
        ASSERT_EQ(compact.width, 17 * 4 + 35);
        ASSERT_EQ(compact.rows, full.rows);
        EXPECT_EQ(compact.level, full.level);
        for (int row = 0; row < full.rows; ++row) {
            const uint8_t* f = &full.modules[static_cast<size_t>(row) * full.width];
            const uint8_t* k = &compact.modules[static_cast<size_t>(row) * compact.width];
            // The first 102 modules of each compact row must equal the first 102 modules of the
            // full row, which covers everything before the compact row's final module.
            EXPECT_TRUE(std::equal(f, f + compact.width - 1, k)) << "row " << row;
            EXPECT_EQ(k[compact.width - 1], 1) << "row " << row;
        }
        EXPECT_TRUE(DecodeSymbol(full).ok);
    }
}

TEST(RoundTripTest, RandomByteStrings) {
    // A fixed seed makes every run build the same 300 inputs, so a failing trial can be
    // reproduced.
    std::mt19937 random(20261216);
    const std::string alphabets[] = {
        "0123456789",
        "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
        "Aa0 !#$%&'()*+,-./:;<=>?@[\\]^_`{|}~\t\r\n",
    };
    int decodedCount = 0;
    for (int trial = 0; trial < 300; ++trial) {
        const int kind = trial % 5;
        // Kinds 0 and 1 are digits and letters, up to 2700 and 1800 characters. Kind 2 is any
        // byte, up to 1100. Kinds 3 and 4 mix stretches, up to 1000.
        const int maxLength = kind == 0 ? 2700 : kind == 1 ? 1800 : kind == 2 ? 1100 : 1000;
        const int length = static_cast<int>(random() % static_cast<unsigned>(maxLength + 1));
        std::string bytes;
        for (int i = 0; i < length; ++i) {
            // The condition is true only for kinds 0 and 1, so kinds 0 and 1 each use their own
            // alphabet.
            if (kind < 3 && kind != 2) {
                const std::string& alphabet = alphabets[kind];
                bytes += alphabet[random() % alphabet.size()];
            } else if (kind == 2) {
                bytes += static_cast<char>(random() % 256);
            } else {
                // Stretches of one kind each, of random lengths.
                const std::string& alphabet = alphabets[random() % 3];
                const int stretch = 1 + static_cast<int>(random() % 20);
                const bool binary = random() % 4 == 0;
                for (int j = 0; j < stretch && i < length; ++j, ++i)
                    bytes +=
                        binary ? static_cast<char>(random() % 256) : alphabet[random() % alphabet.size()];
            }
        }
        SCOPED_TRACE("trial " + std::to_string(trial) + " length " + std::to_string(bytes.size()));
        EncodeRequest options;
        // Every eleventh trial asks for a random level from 0 to 8, and the rest ask for level 9.
        options.securityLevel = trial % 11 == 0 ? static_cast<int>(random() % 9) : 9;
        // Every third trial leaves the aspect ratio at 0.0. The others choose from 0.2 to 2.1 in
        // steps of 0.1.
        options.aspectRatio = trial % 3 == 0 ? 0.0 : 0.2 + 0.1 * static_cast<double>(random() % 20);
        // Escaping lets tildes and NUL bytes in the random data reach the encoder as themselves.
        const Symbol symbol = EncodeSymbol(Escaped(bytes), options);
        if (symbol.status != 0) {
            // The longest inputs may not fit, so a failure is allowed only with these two
            // statuses.
            EXPECT_TRUE(symbol.status == PDF417_E_CAPACITY || symbol.status == PDF417_E_INVALIDARG)
                << symbol.status;
            continue;
        }
        const Decoded decoded = DecodeSymbol(symbol);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.bytes, bytes);
        ++decodedCount;
    }
    // Requires that more than 200 of the 300 trials encode, which keeps the capacity failures from
    // hiding a test that checks almost nothing.
    EXPECT_GT(decodedCount, 200);
}

// Runs of every kind and length, cut by ECIs: each run must be read the way it was sent, whatever
// sub-mode, shift or byte tail the run before it left behind.
TEST(RoundTripTest, RandomRunsBetweenEcis) {
    std::mt19937 random(15438);
    // The five alphabets are upper case, lower case, the mixed set of digits and signs,
    // punctuation, and a blend that includes '~'. Together they force switches between text
    // sub-modes.
    const std::string texts[] = {"ABCXYZ ", "abcxyz ", "0123456789&,:#-.$/+%*=^", ";<>@[]_`!\"|()?{}'",
                                 "aB1;~"};
    // Each value is written with six digits. All of them lie inside the range that the ECI test
    // above accepts.
    const int ecis[] = {3, 4, 20, 26, 899, 900, 810900};
    for (int trial = 0; trial < 200; ++trial) {
        std::string input;
        std::string bytes;
        const int runs = 1 + static_cast<int>(random() % 6);
        for (int run = 0; run < runs; ++run) {
            if (run > 0) {
                char eci[9];
                // For example, 3 gives "~7000003". Eight characters and the terminator fill the
                // 9-byte buffer exactly.
                std::snprintf(eci, sizeof eci, "~7%06d", ecis[random() % 7]);
                input += eci;
            }
            const int length = 1 + static_cast<int>(random() % 20);
            std::string piece;
            switch (random() % 4) {
            case 0: // text of one or more sub-modes
                for (int i = 0; i < length; ++i) {
                    const std::string& alphabet = texts[random() % 5];
                    piece += alphabet[random() % alphabet.size()];
                }
                break;
            case 1: // digits, numeric from 13 on
                // Adding 8 gives runs of 9 to 28 digits, so some runs fall below 13 digits and
                // some reach it or more.
                for (int i = 0; i < length + 8; ++i)
                    piece += static_cast<char>('0' + random() % 10);
                break;
            case 2: // bytes
                for (int i = 0; i < length; ++i)
                    piece += static_cast<char>(0x80 + random() % 128);
                break;
            default: // text with a byte shifted in
                piece = "ab";
                piece += static_cast<char>(0x80 + random() % 128);
                // Adds 0 to 3 characters after the high byte, so the run ends at different
                // distances from the byte shift.
                piece += texts[random() % 5].substr(0, static_cast<size_t>(length % 4));
                break;
            }
            // Only the input is escaped, while the expected bytes keep the raw piece, so a '~'
            // from the fifth alphabet must come back as a single tilde.
            input += Escaped(piece);
            bytes += piece;
        }
        SCOPED_TRACE(testing::PrintToString(input));
        ASSERT_NO_FATAL_FAILURE(ExpectRoundTrip(input, bytes));
    }
}

// Whatever the input, the encoder returns a result or one of its statuses.
TEST(RoundTripTest, BadInputNeverCrashes) {
    // clang-format off
    std::vector<std::string> inputs = {
        "~", "~7", "~70000", "~d", "~d2", "~2", "~2[", "~2[]]]", "~2[0][F][2][fn:" + std::string(50000, 'x') + "]",
        "~2[0][F][2][fs:" + std::string(50000, '1') + "]", "~2[0][" + std::string(10000, '\x81') + "][2]",
        "~2[99999][" + std::string(5000, '9') + "][100000]", std::string(2702, 'A'), std::string(2701, 'A'),
        std::string(2701, '7'), std::string(5000, '\x90'), "~7999999~7999999~7999999",
    };
    // clang-format on
    std::string eciChain;
    // Four hundred ECIs in a row with no data between them.
    for (int i = 0; i < 400; ++i)
        eciChain += "~7000003";
    inputs.push_back(eciChain);
    std::mt19937 random(7);
    // The alphabet repeats tildes and holds the escape letters, digits, brackets and '|', so the
    // random strings often form partial escapes and Macro fields.
    const char pieces[] = "~~~~27d@AZ0123456789[]|:\x80\x01 aZ";
    for (int i = 0; i < 200; ++i) {
        std::string input;
        const int length = static_cast<int>(random() % 60);
        for (int j = 0; j < length; ++j)
            input += pieces[random() % (sizeof(pieces) - 1)];
        inputs.push_back(input);
    }
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.substr(0, 40));
        // Each input is tried both as a compact symbol (0) and as a full symbol (1).
        for (int full = 0; full <= 1; ++full) {
            IPdf417Result* result = nullptr;
            const int status = PDF417Encode(input.c_str(), 0, 0, 9, full, 0.0, 3.0, &result);
            if (status == 0) {
                ASSERT_NE(result, nullptr);
                DestroyPDF417EncodeResult(result);
            } else {
                // A failure must carry the encoder's fixed upper 16 bits and a lower code from 1
                // to 8, so any other value counts as a crash-like failure.
                EXPECT_EQ(static_cast<unsigned>(status) & 0xFFFF0000u, 0x80500000u);
                EXPECT_GE(status & 0xFFFF, 1);
                EXPECT_LE(status & 0xFFFF, 8);
            }
        }
    }
}

} // namespace
} // namespace vantrel2::pdf417encode
