// Memory running out inside PDF417Encode: the encode either gives the result that a run without
// failure gives, or fails with the memory status and makes no result.
#include "quarrycore4.h"

#include <quarry/AllocationWalk.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string BarcodeString(IPdf417Result* result) {
    int size = 0;
    if (PDF417ResultGetBarcodeString(result, nullptr, &size, "\n") != 0)
        return {};
    std::string text(static_cast<size_t>(size), '\0');
    if (PDF417ResultGetBarcodeString(result, text.data(), &size, "\n") != 0)
        return {};
    text.resize(static_cast<size_t>(size));
    return text;
}

struct Outcome {
    int status;
    IPdf417Result* result;
};

TEST(EncodeMemory, GivesTheWholeResultOrTheMemoryStatus) {
    struct Case {
        const char* name;
        const char* data;
    };
    const Case cases[] = {
        // Text, numeric and byte runs: each segment is a list element of its own.
        {"mixed runs", "Quarry 0123456789012345 \xE9\xE8\xEA ~d200 text again"},
        // The Macro PDF417 fields are copied out of the data.
        {"macro block", "data~2[0][F][2][fn:name.txt|sd:Quarry]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IPdf417Result* expected = nullptr;
        ASSERT_EQ(PDF417Encode(c.data, 0, 0, 9, 1, 0.0, 3.0, &expected), 0);
        const std::string expectedString = BarcodeString(expected);
        DestroyPDF417EncodeResult(expected);
        const auto encode = [&] {
            Outcome outcome{-1, nullptr};
            outcome.status = PDF417Encode(c.data, 0, 0, 9, 1, 0.0, 3.0, &outcome.result);
            return outcome;
        };
        const auto check = [&](const Outcome& outcome, bool refused) {
            if (outcome.status == 0) {
                ASSERT_NE(outcome.result, nullptr);
                EXPECT_EQ(BarcodeString(outcome.result), expectedString);
                DestroyPDF417EncodeResult(outcome.result);
                return;
            }
            EXPECT_TRUE(refused);
            EXPECT_EQ(outcome.status, PDF417_E_OUTOFMEMORY);
            EXPECT_EQ(outcome.result, nullptr);
        };
        quarry::testsupport::WalkBothWays(encode, check);
    }
    EXPECT_STREQ(PDF417GetErrorMessage(PDF417_E_OUTOFMEMORY),
                 "There is not enough memory to encode the data.");
}

} // namespace
