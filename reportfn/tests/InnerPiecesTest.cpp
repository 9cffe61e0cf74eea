// The library's inner pieces, called directly: parameter access, number conversion, the piece
// reader over strings of any length, and the per-thread buffer.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <thread>

#include "ParameterList.h"
#include "PerThreadBuffer.h"
#include "ReportErrorMessages.h"
#include "SetGetProtocol.h"

using namespace vantrel2::reportfn;

namespace {

struct FreeDeleter {
    void operator()(void* memory) const { std::free(memory); }
};
using BufferPointer = std::unique_ptr<PerThreadBuffer, FreeDeleter>;

BufferPointer FreshBuffer() {
    return BufferPointer(static_cast<PerThreadBuffer*>(std::calloc(1, sizeof(PerThreadBuffer))));
}

// A text of `length` characters that shows where every piece was cut.
std::string NumberedText(int length) {
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>('!' + i % 90);
    return text;
}

void* FailingAllocator(std::size_t, std::size_t) {
    return nullptr;
}

} // namespace

TEST(ReportParameterList, ElementsCountFromOne) {
    HostParameter elements[3] = {};
    elements[0].next = &elements[1];
    elements[1].next = &elements[2];
    HostParameterBlock block = {};
    block.parameters = elements;
    struct Case {
        uint16_t n;
        const HostParameter* expected;
    };
    const Case cases[] = {
        {1, &elements[0]}, // the first element
        {2, &elements[1]}, // one step along
        {3, &elements[2]}, // the last element
        {4, nullptr},      // one past the end
        {6, nullptr},      // the list is shorter
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(GetParameter(&block, c.n), c.expected);
    }
    block.parameters = nullptr;
    EXPECT_EQ(GetParameter(&block, 1), nullptr);
}

TEST(ReportParameterList, HundredthsCutTowardZero) {
    struct Case {
        double hundredths;
        int expected;
    };
    const Case cases[] = {
        {300.0, 3},                                         // whole
        {250.0, 2},                                         // half cut down
        {299.0, 2},                                         // just below the next
        {-250.0, -2},                                       // toward zero, not down
        {99.0, 0},                                          // below one
        {0.0, 0},                                           // zero
        {1e300, INT_MAX},                                   // far past the int range
        {-1e300, INT_MIN},                                  // far below it
        {std::numeric_limits<double>::infinity(), INT_MAX}, // infinity
        {std::nan(""), 0},                                  // not a number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hundredths);
        EXPECT_EQ(HundredthsToInteger(c.hundredths), c.expected);
    }
}

TEST(ReportSetGetProtocol, PiecesAreCutByCountAlone) {
    struct Case {
        int length;
        std::vector<int> pieces;
    };
    const Case cases[] = {
        {600, {254, 254, 92}},   // three pieces
        {254, {254}},            // exactly one piece
        {255, {254, 1}},         // one character more
        {508, {254, 254}},       // exactly two
        {1, {1}},                // a single character
        {kTextAreaSize - 1, {}}, // the fullest text area: 31 full pieces and 221
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<int> expected = c.pieces;
        if (expected.empty()) {
            expected.assign(31, 254);
            expected.push_back(221);
        }
        EXPECT_EQ(PieceCount(c.length), static_cast<int>(expected.size()));
        BufferPointer buffer = FreshBuffer();
        const std::string text = NumberedText(c.length);
        std::memcpy(buffer->text, text.c_str(), text.size() + 1);
        buffer->readOffset = kFirstTextOffset;
        std::string joined;
        for (int length : expected) {
            char piece[kMaxPieceLength + 1];
            std::memset(piece, 'Z', sizeof piece);
            ASSERT_EQ(ReadNextPiece(*buffer, piece), kErrorNone);
            EXPECT_EQ(std::strlen(piece), static_cast<size_t>(length));
            joined += piece;
        }
        EXPECT_EQ(joined, text);
        for (int extra = 0; extra < 2; ++extra) {
            char piece[kMaxPieceLength + 1] = "marker";
            EXPECT_EQ(ReadNextPiece(*buffer, piece), kErrorNone);
            EXPECT_STREQ(piece, "");
        }
        EXPECT_EQ(buffer->readOffset, kFirstTextOffset + c.length);
    }
}

TEST(ReportSetGetProtocol, CrLfMaySplitBetweenPieces) {
    BufferPointer buffer = FreshBuffer();
    const std::string text = std::string(253, 'A') + "\r\n" + std::string(10, 'B');
    std::memcpy(buffer->text, text.c_str(), text.size() + 1);
    buffer->readOffset = kFirstTextOffset;
    char piece[kMaxPieceLength + 1];
    ASSERT_EQ(ReadNextPiece(*buffer, piece), kErrorNone);
    EXPECT_EQ(std::string(piece), std::string(253, 'A') + "\r");
    ASSERT_EQ(ReadNextPiece(*buffer, piece), kErrorNone);
    EXPECT_EQ(std::string(piece), "\n" + std::string(10, 'B'));
}

TEST(ReportSetGetProtocol, OffsetsOutsideTheTextAreOutOfSequence) {
    struct Case {
        int32_t offset;
        int expected;
    };
    const Case cases[] = {
        {0, kErrorOutOfSequence},    // a fresh buffer
        {3, kErrorOutOfSequence},    // inside the offset field
        {-7, kErrorOutOfSequence},   // negative
        {8100, kErrorOutOfSequence}, // past the buffer
        {4, kErrorNone},             // the first character
        {8099, kErrorNone},          // the last byte of the buffer: nothing left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        BufferPointer buffer = FreshBuffer();
        std::memcpy(buffer->text, "stored", 7);
        buffer->readOffset = c.offset;
        char piece[kMaxPieceLength + 1] = "untouched";
        EXPECT_EQ(ReadNextPiece(*buffer, piece), c.expected);
        if (c.expected != kErrorNone) {
            EXPECT_STREQ(piece, "untouched");
            EXPECT_EQ(buffer->readOffset, c.offset);
        }
    }
}

TEST(ReportPerThreadBuffer, MadeZeroFilledOnceForEachThread) {
    PerThreadBuffer* mine = CurrentThreadBuffer();
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(CurrentThreadBuffer(), mine);
    std::thread([mine] {
        // A thread whose buffer cannot be had has none; a later call may still get one.
        EXPECT_EQ(CurrentThreadBuffer(FailingAllocator), nullptr);
        PerThreadBuffer* other = CurrentThreadBuffer();
        ASSERT_NE(other, nullptr);
        EXPECT_NE(other, mine);
        EXPECT_EQ(other->readOffset, 0);
        const char zeros[kTextAreaSize] = {};
        EXPECT_EQ(std::memcmp(other->text, zeros, sizeof zeros), 0);
        // Once made, the buffer is kept whatever the allocator.
        EXPECT_EQ(CurrentThreadBuffer(FailingAllocator), other);
    }).join();
}

TEST(ReportPerThreadBuffer, ThreadWithoutBufferGetsStatusOne) {
    std::thread([] {
        std::string text = "no buffer";
        HostParameter element = {};
        element.value.text = text.c_str();
        struct Case {
            const char* comment;
            HostParameter* parameters;
            int expected;
        };
        const Case cases[] = {
            {"Set with its text", &element, UF_STATUS_NO_BUFFER},
            {"Set without text: the missing text is told first", nullptr, UF_STATUS_MISSING_TEXT},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.comment);
            for (int fullSymbol : {1, 0}) {
                HostParameterBlock block = {};
                block.parameters = c.parameters;
                block.returnValue.errorNumber = 77;
                EXPECT_EQ(EncodeSetCommon(&block, fullSymbol, FailingAllocator), c.expected);
                EXPECT_EQ(static_cast<int32_t>(block.returnValue.errorNumber), 77); // no error number
            }
        }
        char piece[kMaxPieceLength + 1] = "untouched";
        HostParameterBlock block = {};
        block.returnValue.text = piece;
        EXPECT_EQ(GetNextPiece(&block, FailingAllocator), UF_STATUS_NO_BUFFER);
        EXPECT_STREQ(piece, "untouched");
        // Once a buffer can be had, the thread works as any other.
        block.parameters = &element;
        EXPECT_EQ(EncodeSetCommon(&block, 1), UF_STATUS_OK);
        EXPECT_EQ(static_cast<double>(block.returnValue.number), 100.0);
    }).join();
}

TEST(ReportErrorMessages, TextsByNumber) {
    struct Case {
        int number;
        const char* text;
    };
    const Case cases[] = {
        {kErrorNone, "no error"},
        {kErrorDataInvalid, "Data is invalid, or Data is too long"},
        {kErrorOutOfSequence, "Get/Set call is out of sequence"},
        {kErrorBadAllocation, "bad allocation"},
        {4, "unknown error"},  // past the table
        {-1, "unknown error"}, // before it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_STREQ(ErrorMessageText(c.number), c.text);
    }
}
