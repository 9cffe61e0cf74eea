// The barcode string: FormatFontString on module arrays and the two string exports on results.
#include "BarcodeString.h"
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "SymbolLayout.h"
#include "quarrycore4.h"

#include <quarry/AllocationWalk.h>
#include <quarry/BarcodeStringModules.h>
#include <quarry/Decode.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vantrel2::pdf417encode {
namespace {

using quarry::testsupport::BarcodeStringModules;
using quarry::testsupport::ModulesFromBarcodeString;

// A module array from ASCII rows of '1' (dark) and '0'.
std::vector<unsigned char> Modules(const std::vector<std::string>& rows) {
    // Rows are laid end to end, so every row must be as long as the first for the width taken from
    // it to hold; any character other than '1' becomes 0.
    std::vector<unsigned char> modules;
    for (const std::string& row : rows)
        for (char c : row)
            modules.push_back(c == '1' ? 1 : 0);
    return modules;
}

// Runs the two-call protocol: a null buffer asks for the size, which counts the terminating NUL,
// then a buffer of that size plus four '#' guard bytes is filled, after which size holds the
// length without the NUL (needed - 1); the guard byte right after the NUL shows nothing is written
// beyond it.
std::string Format(const std::vector<std::string>& rows, const char* separator) {
    const std::vector<unsigned char> modules = Modules(rows);
    // No rows give width 0, the empty array that formats to the empty string.
    const int width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    const int count = static_cast<int>(rows.size());
    int size = 0;
    EXPECT_EQ(FormatFontString(modules.data(), count, width, nullptr, &size, separator), 0);
    std::string text(static_cast<std::size_t>(size) + 4, '#');
    const int needed = size;
    EXPECT_EQ(FormatFontString(modules.data(), count, width, text.data(), &size, separator), 0);
    EXPECT_EQ(size, needed - 1);
    EXPECT_EQ(text[static_cast<std::size_t>(size)], '\0');
    EXPECT_EQ(text[static_cast<std::size_t>(size) + 1], '#') << "nothing written past the NUL";
    return text.substr(0, static_cast<std::size_t>(size));
}

TEST(BarcodeString, Digits) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* separator;
        const char* expected;
    };
    // Each character is one column of four rows read as a hex digit, top row first: in the
    // every-digit case column 10 holds 1, 0, 1, 0, which is 1010 or A. Rows missing from the last
    // group of four count as light low bits, so five rows give F0 for their first four rows and
    // then 08, the fifth row alone in the top bit.
    const Case cases[] = {
        // All sixteen digits, the top row the most significant bit.
        {"every digit",
         {"0000000011111111", "0000111100001111", "0011001100110011", "0101010101010101"},
         "|",
         "0123456789ABCDEF"},
        // One row: only 0 and 8.
        {"one row", {"0110"}, "|", "0880"},
        // Rows % 4 == 2: 0, 4, 8 and C only.
        {"two rows", {"0011", "0101"}, "|", "048C"},
        // Rows % 4 == 3: even digits only.
        {"three rows", {"00001111", "00110011", "01010101"}, "|", "02468ACE"},
        // Five rows: a full line and a line of the last row alone.
        {"five rows", {"10", "10", "10", "10", "01"}, "\r\n", "F0\r\n08"},
        {"eight rows", {"1", "1", "1", "1", "0", "0", "0", "1"}, "--", "F--1"},
        // Null and empty separators: the lines joined with nothing between them.
        {"null separator", {"1", "0", "0", "0", "1"}, nullptr, "88"},
        {"empty separator", {"1", "0", "0", "0", "1"}, "", "88"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Format(c.rows, c.separator), c.expected);
    }
}

TEST(BarcodeString, OnlyTheLowestBitCounts) {
    // Only bit 0 is read: the low bits 1, 0, 1, 0 of the one column give 1010, which is 'A'.
    const unsigned char modules[4] = {0xFF, 0xFE, 0x03, 0x02};
    char text[8];
    int size = sizeof text;
    ASSERT_EQ(FormatFontString(modules, 4, 1, text, &size, nullptr), 0);
    EXPECT_STREQ(text, "A");
}

TEST(BarcodeString, SizeProtocol) {
    const std::vector<unsigned char> modules = Modules({"101", "010", "111", "000", "110", "011"});
    struct Case {
        const char* name;
        bool nullBuffer;
        bool nullSize;
        int capacity;
        const char* separator;
        int status;
        int sizeAfter;
        const char* text;
    };
    // Two lines of 3 characters: needed = 3 + 2 + 3 + 1 with "\r\n", 7 without a separator.
    const Case cases[] = {
        {"size query", true, false, 0, "\r\n", 0, 9, nullptr},
        {"size query, no separator", true, false, 0, nullptr, 0, 7, nullptr},
        // Columns of rows 0 to 3: 1010, 0110, 1010; of rows 4 and 5: 10, 11, 01.
        {"exact buffer", false, false, 9, "\r\n", 0, 8, "A6A\r\n8C4"},
        {"one byte short", false, false, 8, "\r\n", 12, 8, nullptr},
        {"negative capacity", false, false, -1, "\r\n", 12, -1, nullptr},
        {"null size", false, true, 100, "\r\n", 8, 0, nullptr},
        {"null size and buffer", true, true, 0, "\r\n", 8, 0, nullptr},
    };
    // Status 12 leaves size as the caller passed it (8 and -1 stay) instead of reporting the 9
    // needed; a null size pointer gives status 8 whether or not the buffer is null, and a null
    // buffer with a valid size is a size query returning 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[32];
        // The '#' fill lets a failing call be checked for writing nothing into the buffer.
        std::memset(buffer, '#', sizeof buffer);
        int size = c.capacity;
        const int status = FormatFontString(modules.data(), 6, 3, c.nullBuffer ? nullptr : buffer,
                                            c.nullSize ? nullptr : &size, c.separator);
        EXPECT_EQ(status, c.status);
        if (!c.nullSize) {
            EXPECT_EQ(size, c.sizeAfter);
        }
        if (c.text != nullptr) {
            EXPECT_STREQ(buffer, c.text);
        } else if (!c.nullBuffer) {
            EXPECT_EQ(buffer[0], '#') << "nothing written on failure";
        }
    }
}

TEST(BarcodeString, BadModuleArraysAreRefused) {
    int size = 0;
    // Each refusal returns 8: a null array with rows to read, a negative row count or a negative
    // width.
    EXPECT_EQ(FormatFontString(nullptr, 3, 10, nullptr, &size, nullptr), 8);
    EXPECT_EQ(FormatFontString(nullptr, -1, 10, nullptr, &size, nullptr), 8);
    const unsigned char one = 1;
    EXPECT_EQ(FormatFontString(&one, 1, -1, nullptr, &size, nullptr), 8);
    // An empty array gives the empty string, whatever the separator.
    char text[4] = "xyz";
    size = 4;
    EXPECT_EQ(FormatFontString(nullptr, 0, 0, nullptr, &size, "\r\n"), 0);
    // The size query for the empty array gives 1, the NUL alone: with no line there is nothing for
    // the separator to go between.
    EXPECT_EQ(size, 1);
    EXPECT_EQ(FormatFontString(nullptr, 0, 0, text, &size, "\r\n"), 0);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(text, "");
}

// Codeword 0 is left 0 and the others are (i * 31) % 900, so every value lies in 0..899; for count
// 10 they run 0, 31, 62, ..., 279. The callers assert the result is not null before using it.
IPdf417Result* MakeResult(int count, int cols, int rows, bool compact) {
    int codewords[kMaxCodewords] = {};
    for (int i = 1; i < count; ++i)
        codewords[i] = (i * 31) % 900;
    SymbolLayout layout(9, cols, rows, 0.0, 3.0, compact);
    IPdf417Result* result = nullptr;
    EXPECT_EQ(layout.Build(codewords, count, nullptr, 0, &result), 0);
    return result;
}

TEST(BarcodeString, ExportsRoundTripAndDecode) {
    struct Case {
        const char* name;
        int count, cols, rows;
        bool compact;
        const char* separator;
    };
    const Case cases[] = {
        {"3 rows: one line", 3, 4, 3, false, "\n"},
        {"4 rows", 8, 4, 4, false, "\r\n"},
        {"5 rows", 10, 4, 5, false, "\r\n"},
        {"90 rows, 10 columns, compact", 300, 10, 90, true, "|"},
        {"30 x 30, no separator", 500, 30, 30, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IPdf417Result* result = MakeResult(c.count, c.cols, c.rows, c.compact);
        ASSERT_NE(result, nullptr);
        // PDF417 rows hold 17 modules per data column plus the fixed columns around them, 69
        // modules in the full form and 35 in the compact one: 4 columns give 68 + 69 = 137.
        const int width = 17 * c.cols + (c.compact ? 35 : 69);

        int size = 0;
        ASSERT_EQ(PDF417ResultGetBarcodeString(result, nullptr, &size, c.separator), 0);
        const int lines = (c.rows + 3) / 4;
        // One character per module column in each line of four rows, the separator between lines,
        // then the NUL: 5 rows and 4 columns with a two-character separator give 2 lines and 1 * 2
        // + 2 * 137 + 1 = 277.
        EXPECT_EQ(size, (lines - 1) * static_cast<int>(std::strlen(c.separator)) + lines * width + 1);
        std::vector<char> buffer(static_cast<std::size_t>(size));
        ASSERT_EQ(PDF417ResultGetBarcodeString(result, buffer.data(), &size, c.separator), 0);
        // The text read up to its first NUL has exactly size characters, so the second call
        // reports the length without the NUL and the string holds no NUL of its own.
        const std::string text(buffer.data());
        EXPECT_EQ(static_cast<int>(text.size()), size);

        // The string carries exactly the module array, which the independent decoder reads.
        ModuleBuffer modules;
        int rows = 0;
        int moduleWidth = 0;
        // Only the module buffer is compared; rows and moduleWidth are filled but not checked.
        BuildModuleArray(result, modules, rows, moduleWidth);
        // The string, unfolded back to c.rows by width modules, must equal the result's own module
        // array bit for bit, and the decoder then reads that array as a symbol.
        const BarcodeStringModules unfolded = ModulesFromBarcodeString(text, c.separator, c.rows, width);
        EXPECT_EQ(unfolded.error, "");
        EXPECT_EQ(
            unfolded.modules,
            std::vector<uint8_t>(modules.get(), modules.get() + static_cast<std::size_t>(c.rows) * width));
        EXPECT_TRUE(quarry::testsupport::DecodeModules(unfolded.modules.data(), c.rows, width).ok);

        // The kept string equals the caller's-buffer string.
        const char* kept = PDF417ResultGetBarcodeString2(result, c.separator);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(text, kept);
        DestroyPDF417EncodeResult(result); // frees the kept string too (the sanitizer watches)
    }
}

TEST(BarcodeString, KeptStringIsReplacedAndFreed) {
    IPdf417Result* result = MakeResult(10, 4, 5, false);
    ASSERT_NE(result, nullptr);
    IUserData* userData = nullptr;
    // QueryInterface adds a reference, the one the Release below drops.
    ASSERT_EQ(result->QueryInterface(IID_IUserData, reinterpret_cast<void**>(&userData)), S_OK);
    // Before any string export the user data is null; each call to the kept-string export then
    // stores its string there.
    EXPECT_EQ(userData->GetUserData(), nullptr);

    const char* first = PDF417ResultGetBarcodeString2(result, "\n");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(userData->GetUserData(), first);
    EXPECT_NE(std::strchr(first, '\n'), nullptr);
    const std::string firstCopy = first;

    const char* second = PDF417ResultGetBarcodeString2(result, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(userData->GetUserData(), second);
    std::string expected = firstCopy;
    // Five rows make two lines, so the first string has exactly one '\n'; removing it gives the
    // string with no separator, which is what the null separator produces.
    expected.erase(expected.find('\n'), 1);
    EXPECT_EQ(second, expected);

    // The exports took no lasting reference: the user-data one and the creator's remain.
    EXPECT_EQ(userData->Release(), 1u);
    DestroyPDF417EncodeResult(result);
}

// Memory running out at any allocation, and from it on: no exception leaves the exports; they give
// the whole string or fail with nothing written (PDF417_E_OUTOFMEMORY, or null).
TEST(BarcodeString, ExportsGiveTheWholeStringOrFailWhenMemoryRunsOut) {
    IPdf417Result* result = MakeResult(10, 4, 5, false);
    ASSERT_NE(result, nullptr);
    // The whole string is taken before any allocation is made to fail, and copied, since later
    // calls replace the kept string.
    const std::string whole = PDF417ResultGetBarcodeString2(result, "\n");
    char buffer[1024];
    quarry::testsupport::WalkBothWays(
        [&] {
            // Refilled on every attempt, as an earlier success has written the string into it.
            std::memset(buffer, '#', sizeof buffer);
            int size = sizeof buffer;
            return PDF417ResultGetBarcodeString(result, buffer, &size, "\n");
        },
        [&](int status, bool refused) {
            if (status == 0) {
                // Compares the buffer as a C string, up to its NUL, with the full text.
                EXPECT_EQ(buffer, whole);
            } else {
                EXPECT_TRUE(refused);
                EXPECT_EQ(status, PDF417_E_OUTOFMEMORY);
                // A failure from memory running out must leave all 1024 bytes as the '#' fill.
                EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, '#'));
            }
        });
    quarry::testsupport::WalkBothWays([&] { return PDF417ResultGetBarcodeString2(result, "\n"); },
                                      [&](const char* text, bool refused) {
                                          if (text) {
                                              EXPECT_EQ(text, whole);
                                          } else {
                                              EXPECT_TRUE(refused);
                                          }
                                      });
    DestroyPDF417EncodeResult(result);
}

TEST(BarcodeString, NullHandles) {
    int size = 0;
    EXPECT_EQ(PDF417ResultGetBarcodeString(nullptr, nullptr, &size, nullptr), PDF417_ERR_INVALID_ARG);
    EXPECT_EQ(PDF417ResultGetBarcodeString2(nullptr, nullptr), nullptr);
    IPdf417Result* result = MakeResult(1, 0, 0, false);
    // With a valid result, a null size pointer is refused with the same status as a null result.
    EXPECT_EQ(PDF417ResultGetBarcodeString(result, nullptr, nullptr, nullptr), PDF417_ERR_INVALID_ARG);
    DestroyPDF417EncodeResult(result);
}

} // namespace
} // namespace vantrel2::pdf417encode
