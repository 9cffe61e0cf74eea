// The function library as the report host sees it: loaded by file name, its lists read, its
// formula functions called with host-built parameter blocks.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include <quarry/AllocationWalk.h>
#include <quarry/system/VersionResource.h>

#include <string>
#include <vector>

#include "ReportHost.h"

using namespace reportfn_test;

namespace {

// Export names of the formula functions, checked both as symbols and against the definition list.
const char kEncodeSet[] = "Zentrik_PDF417Encode_Set";
const char kCompactSet[] = "Zentrik_PDF417CompactEncode_Set";
const char kGet[] = "Zentrik_PDF417_Get";
// These must equal the texts UFErrorRecovery returns for error numbers 1 and 2.
const char kDataInvalid[] = "Data is invalid, or Data is too long";
const char kOutOfSequence[] = "Get/Set call is out of sequence";

// Runs `body` on a thread of its own, which starts without any stored string.
template <typename Body> void OnFreshThread(Body body) {
    // A new thread has no buffer until its first call, so a string stored by earlier tests on the
    // main thread cannot reach the body.
    std::thread thread(body);
    thread.join();
}

// All pieces of the stored string, Get after Get until the first empty piece; the lengths of the
// pieces land in `lengths`.
std::string ReadAllPieces(std::vector<int>& lengths) {
    std::string joined;
    // The 40-call cap bounds the loop. The 8096-byte text area holds at most 8095 characters,
    // which need 32 pieces of 254 plus the closing empty one.
    for (int call = 0; call < 40; ++call) {
        const GetOutcome get = CallGet();
        EXPECT_EQ(get.status, UF_STATUS_OK);
        EXPECT_TRUE(get.pieceTerminated);
        // An empty piece marks the exhausted string. A failed Get also stops the loop, so an
        // out-of-sequence thread cannot spin here.
        if (get.status != UF_STATUS_OK || get.piece.empty())
            break;
        lengths.push_back(static_cast<int>(get.piece.size()));
        joined += get.piece;
    }
    return joined;
}

} // namespace

TEST(ReportHost, LibraryLoadsByFileName) {
    ASSERT_TRUE(FunctionLibrary().loaded()) << FunctionLibrary().error();
    ASSERT_TRUE(EncoderLibrary().loaded()) << EncoderLibrary().error();
}

// The library carries the version block a file manager shows for it.
TEST(ReportHost, CarriesItsVersionBlock) {
    const char* folder = std::getenv("QUARRY_BIN_DIR");
    // QUARRY_BIN_DIR locates the built library; without it the current directory is used.
    const std::string path = std::string(folder != nullptr ? folder : ".") + "/libU25quarrycore4.so";
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoA(path.c_str(), handle, size, block.data()));
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", &value, &length));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    // Each dword holds two 16-bit version parts, the first in the high half, as
    // VersionBlockBuilder's Build packs them.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00040001u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000E67u); // 0.3687
    EXPECT_EQ(fixed->dwFileType, VFT_DLL);
    // The table key 040904B0 is language 0x0409 followed by code page 0x04B0 in hex, as Build
    // derives it.
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\StringFileInfo\\040904B0\\ProductName", &value, &length));
    EXPECT_STREQ(static_cast<const char*>(value), "PDF417 Typerune");
}

TEST(ReportHost, ExportsOnlyTheHostEntryPoints) {
    struct Case {
        const char* name;
        bool exported;
    };
    // Exported means the dynamic symbol lookup finds the name. The encoder functions are linked in
    // but must stay hidden, and load and unload run through the constructor and destructor in
    // LibraryEntry.cpp.
    const Case cases[] = {
        {"UF5Initialize", true},            // the host's entry points
        {"UFGetVersion", true},             //
        {"UF5GetFunctionDefStrings", true}, //
        {"UFGetFunctionTemplates", true},   //
        {"UFGetFunctionExamples", true},    //
        {"UFErrorRecovery", true},          //
        {"UFStartJob", true},               //
        {"UFEndJob", true},                 //
        {"UFTerminate", true},              //
        {kEncodeSet, true},                 // the formula functions
        {kCompactSet, true},                //
        {kGet, true},                       //
        {"PDF417Encode", false},            // the compiled-in encoder stays inside
        {"PDF417ResultGetBarcodeString", false},
        {"DestroyPDF417EncodeResult", false},
        {"PDF417GetErrorMessage", false},
        {"DllMain", false}, // load and unload are constructor and destructor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FunctionLibrary().Symbol(c.name) != nullptr, c.exported);
    }
}

TEST(ReportHost, InitializeAcceptsInterfaceVersionFiveAndLater) {
    const auto initialize =
        reinterpret_cast<UF5InitializeFunction>(FunctionLibrary().Symbol("UF5Initialize"));
    // A missing symbol fails here rather than crashing on the call below.
    ASSERT_NE(initialize, nullptr);
    struct Case {
        int32_t version;
        int expected;
    };
    // The version is compared as a signed number, so -1 falls below 0x500 and is refused.
    const Case cases[] = {
        {0x4FF, -1}, // just below version 5
        {0x500, 0},  // version 5
        {0x600, 0},  // a later host
        {0, -1},     // no version
        {-1, -1},    // not a version at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(initialize(c.version), c.expected);
    }
}

TEST(ReportHost, VersionJobsAndTerminate) {
    const auto version = reinterpret_cast<UFGetVersionFunction>(FunctionLibrary().Symbol("UFGetVersion"));
    const auto startJob = reinterpret_cast<UFJobFunction>(FunctionLibrary().Symbol("UFStartJob"));
    const auto endJob = reinterpret_cast<UFJobFunction>(FunctionLibrary().Symbol("UFEndJob"));
    const auto terminate = reinterpret_cast<UFTerminateFunction>(FunctionLibrary().Symbol("UFTerminate"));
    ASSERT_TRUE(version && startJob && endJob && terminate);
    // 0x500 is UF_INTERFACE_VERSION, the same value UF5Initialize requires of the host.
    EXPECT_EQ(version(), 0x500);
    // One body serves both job calls.
    EXPECT_EQ(reinterpret_cast<void*>(startJob), reinterpret_cast<void*>(endJob));
    // Jobs and terminate keep the stored string: the pieces go on where they were.
    ASSERT_EQ(CallSet(Formula(kEncodeSet), std::string("jobs"), {300.0, 600.0}).status, UF_STATUS_OK);
    // 300.0 and 600.0 arrive as 3 rows and 6 columns. The rest of the request is the defaults the
    // library fills in: level 9, full symbol, no aspect preference and height 3.1.
    const std::string expected = ReferenceString("jobs", {3, 6, 9, 1, 0.0, 3.1});
    // The job arguments are not read, so any value serves.
    startJob(0);
    endJob(7);
    EXPECT_EQ(terminate(), 0);
    const GetOutcome get = CallGet();
    EXPECT_EQ(get.status, UF_STATUS_OK);
    // The first Get after the Set hands out the first 254 characters, which shows that none of the
    // three calls moved the read offset.
    EXPECT_EQ(get.piece, expected.substr(0, 254));
}

TEST(ReportHost, ListsNameTheFormulaFunctions) {
    using GetList = UFGetListFunction;
    const auto definitions =
        reinterpret_cast<GetList>(FunctionLibrary().Symbol("UF5GetFunctionDefStrings"))();
    const auto templates = reinterpret_cast<GetList>(FunctionLibrary().Symbol("UFGetFunctionTemplates"))();
    const auto examples = reinterpret_cast<GetList>(FunctionLibrary().Symbol("UFGetFunctionExamples"))();
    ASSERT_TRUE(definitions && templates && examples);
    struct Case {
        const char* definition;
        const char* exportName;
        const char* templateText;
        const char* example;
    };
    // clang-format off
    const Case cases[] = {
        // the full-symbol Set
        {"Number Zentrik_PDF417Encode_Set (String, Number, Number, Number, Number, Number)", kEncodeSet,
         "Zentrik_PDF417Encode_Set (!, , , , , )",
         "\tZentrik_PDF417Encode_Set (DataToEncode, numRows, numCols, securityLevel, aspectRatio, yHeight)"},
        // the compact Set
        {"Number Zentrik_PDF417CompactEncode_Set (String, Number, Number, Number, Number, Number)", kCompactSet,
         "Zentrik_PDF417CompactEncode_Set (!, , , , , )",
         "\tZentrik_PDF417CompactEncode_Set (DataToEncode, numRows, numCols, securityLevel, aspectRatio, yHeight)"},
        // the Get
        {"String Zentrik_PDF417_Get", kGet, "Zentrik_PDF417_Get ()", "\tZentrik_PDF417_Get"},
    };
    // clang-format on
    for (const FunctionDefinitionList* list : {definitions, templates, examples})
        EXPECT_EQ(list->headerSize, sizeof(FunctionDefinitionList));
    // count is 3, the number of formula functions; the terminating entries sit at that index.
    const int count = sizeof(cases) / sizeof(cases[0]);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(cases[i].exportName);
        // All three lists are read with the same index, which holds only because their entries
        // keep one order.
        const FunctionDefinition& entry = definitions->first.definitions[i];
        EXPECT_STREQ(entry.definition, cases[i].definition);
        EXPECT_EQ(reinterpret_cast<void*>(entry.function), FunctionLibrary().Symbol(cases[i].exportName));
        EXPECT_EQ(entry.reserved1, 0u);
        EXPECT_EQ(entry.reserved2, 0u);
        EXPECT_STREQ(templates->first.texts[i], cases[i].templateText);
        EXPECT_STREQ(examples->first.texts[i], cases[i].example);
    }
    // The definition list ends in an entry whose fields are all zero or null; the template and
    // example lists end in a null pointer.
    const FunctionDefinition& end = definitions->first.definitions[count];
    EXPECT_EQ(end.definition, nullptr);
    EXPECT_EQ(end.function, nullptr);
    EXPECT_EQ(end.reserved1, 0u);
    EXPECT_EQ(end.reserved2, 0u);
    EXPECT_EQ(templates->first.texts[count], nullptr);
    EXPECT_EQ(examples->first.texts[count], nullptr);
}

TEST(ReportHost, PiecesJoinToTheEncoderString) {
    struct Case {
        const char* text;
        double rows;
        double columns;
        int fullSymbol;
        std::vector<int> pieceLengths;
    };
    // clang-format off
    const Case cases[] = {
        {"PDF417", 500.0, 300.0, 1, {242}},                     // one line of 120 and one of 120, CR LF between
        {"Quarry report line", 300.0, 1100.0, 1, {254, 2}},     // one line of 256: the second piece holds 2
        {"Pieces of 254", 1700.0, 300.0, 1, {254, 254, 100}},   // 5 lines, 608 characters
        {"compact pieces", 1700.0, 500.0, 0, {254, 254, 100}},  // compact lines of 120
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // fullSymbol chooses between the two exports, which differ only in the flag they pass to
        // the encoder.
        const FormulaFunction set = Formula(c.fullSymbol ? kEncodeSet : kCompactSet);
        const SetOutcome outcome = CallSet(set, std::string(c.text), {c.rows, c.columns});
        ASSERT_EQ(outcome.status, UF_STATUS_OK);
        // The Set result is the piece count times 100. For 608 characters, (608 + 253) / 254 is 3,
        // returned as 300.0.
        EXPECT_EQ(StoredNumber(outcome.block), 100.0 * c.pieceLengths.size());
        std::vector<int> lengths;
        const std::string joined = ReadAllPieces(lengths);
        // Piece lengths follow from the string length: 608 gives 254, 254, 100; 256 gives 254, 2;
        // and 242 fits in a single piece.
        EXPECT_EQ(lengths, c.pieceLengths);
        const std::string expected =
            ReferenceString(c.text, {static_cast<int>(c.rows / 100), static_cast<int>(c.columns / 100), 9,
                                     c.fullSymbol, 0.0, 3.1});
        EXPECT_EQ(joined, expected);
        // An exhausted string keeps giving the empty piece.
        for (int extra = 0; extra < 2; ++extra) {
            // Once the read offset reaches the string's end, each further Get copies nothing and
            // returns an empty, terminated piece with status OK.
            const GetOutcome get = CallGet();
            EXPECT_EQ(get.status, UF_STATUS_OK);
            EXPECT_TRUE(get.pieceTerminated);
            EXPECT_EQ(get.piece, "");
        }
        // Only full symbols are decoded; the compact case is checked against the reference string
        // alone.
        if (c.fullSymbol) {
            EXPECT_EQ(DecodeBarcodeString(joined), c.text);
        }
    }
}

TEST(ReportHost, NumbersArriveInHundredths) {
    const char* const kShort = "Hundredths 42";
    const char* const kLong = "Aspect ratios steer the size of the symbol 1234567890";
    struct Case {
        const char* comment;
        const char* text;
        std::vector<double> numbers; // rows, columns, level, aspect ratio, module height ratio
        EncodeRequest request;
    };
    const Case cases[] = {
        {"rows 300.0 is 3", kShort, {300.0, 800.0}, {3, 8, 9, 1, 0.0, 3.1}},
        {"rows 250.0 is 2", kShort, {250.0, 800.0}, {2, 8, 9, 1, 0.0, 3.1}},
        {"rows 299.0 is 2", kShort, {299.0, 800.0}, {2, 8, 9, 1, 0.0, 3.1}},
        {"rows 799.0 is 7, not 8", kShort, {799.0, 400.0}, {7, 4, 9, 1, 0.0, 3.1}},
        {"rows 800.0 is 8", kShort, {800.0, 400.0}, {8, 4, 9, 1, 0.0, 3.1}},
        {"columns 490.0 is 4", kShort, {0.0, 490.0}, {0, 4, 9, 1, 0.0, 3.1}},
        {"level 399.0 is 3", kShort, {0.0, 0.0, 399.0}, {0, 0, 3, 1, 0.0, 3.1}},
        {"level 500.0 is 5", kShort, {0.0, 0.0, 500.0}, {0, 0, 5, 1, 0.0, 3.1}},
        {"aspect ratio 50.0 is 0.5", kLong, {0.0, 0.0, 900.0, 50.0}, {0, 0, 9, 1, 0.5, 3.1}},
        {"aspect ratio 100.0 is 1", kLong, {0.0, 0.0, 900.0, 100.0}, {0, 0, 9, 1, 1.0, 3.1}},
        {"module height ratio 310.0 is 3.1", kShort, {0.0, 0.0, 900.0, 0.0, 310.0}, {0, 0, 9, 1, 0.0, 3.1}},
        {"negative rows cut toward zero", kShort, {-250.0, 300.0}, {-2, 3, 9, 1, 0.0, 3.1}},
        {"numbers past the int range saturate", kShort, {1e300, -1e300}, {90, 0, 9, 1, 0.0, 3.1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // Only the listed numbers are passed, so later parameters fall back to their defaults.
        const SetOutcome outcome = CallSet(Formula(kEncodeSet), c.text, c.numbers);
        ASSERT_EQ(outcome.status, UF_STATUS_OK);
        std::vector<int> lengths;
        const std::string joined = ReadAllPieces(lengths);
        const std::string expected = ReferenceString(c.text, c.request);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(joined, expected);
        // Decoding back to the text shows the symbol is readable, beyond matching the reference.
        EXPECT_EQ(DecodeBarcodeString(joined), c.text);
    }
    // The cases above are told apart by the strings themselves.
    EXPECT_NE(ReferenceString(kShort, {7, 4, 9, 1, 0.0, 3.1}),
              ReferenceString(kShort, {8, 4, 9, 1, 0.0, 3.1}));
    EXPECT_NE(ReferenceString(kShort, {0, 0, 3, 1, 0.0, 3.1}),
              ReferenceString(kShort, {0, 0, 5, 1, 0.0, 3.1}));
    // 50.0 is the value an undivided aspect-ratio parameter would reach the encoder as. Because
    // the two strings differ, a missing division would fail the aspect-ratio cases.
    EXPECT_NE(ReferenceString(kLong, {0, 0, 9, 1, 0.5, 3.1}),
              ReferenceString(kLong, {0, 0, 9, 1, 50.0, 3.1}));
    EXPECT_NE(ReferenceString(kLong, {0, 0, 9, 1, 1.0, 3.1}),
              ReferenceString(kLong, {0, 0, 9, 1, 100.0, 3.1}));
}

TEST(ReportHost, MissingParametersTakeDefaults) {
    struct Case {
        const char* comment;
        std::vector<double> numbers;
        EncodeRequest request;
    };
    const Case cases[] = {
        {"only the text", {}, {0, 0, 9, 1, 0.0, 3.1}},
        {"text and rows", {1000.0}, {10, 0, 9, 1, 0.0, 3.1}},
        {"all but the module height ratio", {1000.0, 400.0, 300.0, 150.0}, {10, 4, 3, 1, 1.5, 3.1}},
    };
    // In the last case 150.0 arrives as aspect ratio 1.5, while the height, which is not passed,
    // stays 3.1.
    const std::string text = "Defaults stand in for missing numbers";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // With n numbers given, parameters n + 2 onward are absent from the list. GetParameter
        // returns null for them, so the defaults in SetArguments stand.
        ASSERT_EQ(CallSet(Formula(kEncodeSet), text, c.numbers).status, UF_STATUS_OK);
        std::vector<int> lengths;
        EXPECT_EQ(ReadAllPieces(lengths), ReferenceString(text, c.request));
    }
}

TEST(ReportHost, MissingTextReturnsSixWithoutErrorNumber) {
    for (const char* name : {kEncodeSet, kCompactSet}) {
        SCOPED_TRACE(name);
        // No parameter at all.
        SetOutcome none = CallSet(Formula(name), std::nullopt, {});
        // Status 6 comes back before any buffer is fetched.
        EXPECT_EQ(none.status, UF_STATUS_MISSING_TEXT);
        // A block made with no parameters serves as the reference; matching bytes show that the
        // Set wrote nothing into the return value field.
        const HostParameterBlock untouched = MakeBlock(nullptr);
        EXPECT_EQ(std::memcmp(&none.block.returnValue, &untouched.returnValue, sizeof untouched.returnValue),
                  0);
        // A text element whose pointer is null is no text either.
        HostParameters parameters;
        // The null text comes first and a number follows it, so the check rests on the pointer,
        // not on the list length.
        parameters.AddNullText();
        parameters.AddNumber(300.0);
        HostParameterBlock block = MakeBlock(parameters.first());
        EXPECT_EQ(Formula(name)(&block), UF_STATUS_MISSING_TEXT);
        EXPECT_EQ(std::memcmp(&block.returnValue, &untouched.returnValue, sizeof untouched.returnValue), 0);
    }
}

TEST(ReportHost, GetBeforeSetIsOutOfSequence) {
    OnFreshThread([] {
        // On a fresh thread, Get makes a zero-filled buffer whose read offset 0 is below 4, so
        // ReadNextPiece reports the call as out of sequence.
        GetOutcome get = CallGet();
        EXPECT_EQ(get.status, UF_STATUS_FAILED);
        // The failed Get leaves error number 2 in the return value field for UFErrorRecovery.
        EXPECT_EQ(StoredError(get.block), 2);
        EXPECT_EQ(ErrorRecoveryText(get.block), kOutOfSequence);
        // A failed Set does not make a later Get legal.
        const SetOutcome set = CallSet(Formula(kEncodeSet), std::string(3000, 'x'), {});
        // 3000 characters exceed a symbol's capacity, so the Set fails and the read offset stays
        // 0.
        EXPECT_EQ(set.status, UF_STATUS_FAILED);
        // The Get still fails, because only a Set that stores a string moves the offset to 4.
        EXPECT_EQ(CallGet().status, UF_STATUS_FAILED);
    });
}

TEST(ReportHost, FailedSetKeepsTheEarlierString) {
    OnFreshThread([] {
        const std::string text = "kept across a failure";
        ASSERT_EQ(CallSet(Formula(kEncodeSet), text, {1700.0, 300.0}).status, UF_STATUS_OK);
        const std::string expected = ReferenceString(text, {17, 3, 9, 1, 0.0, 3.1});
        // 608 characters give three pieces: 254, 254, and the last 100 starting at offset 508.
        ASSERT_EQ(expected.size(), 608u);
        // One piece is read before the failures, so the offset they must preserve is 258, not the
        // start.
        EXPECT_EQ(CallGet().piece, expected.substr(0, 254));
        struct Case {
            const char* comment;
            std::string text;
            std::vector<double> numbers;
        };
        // Whether the encoder refuses the data or the formatted string does not fit, the buffer's
        // text and read offset are left alone, and the error number is 1.
        const Case cases[] = {
            {"beyond a symbol's capacity", std::string(3000, '7'), {}},
            {"too big for the given size", std::string(200, 'A'), {300.0, 100.0}},
            {"rows times columns above 928", "x", {9000.0, 3000.0}},
            {"a bad Macro PDF417 block", "data~2", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.comment);
            for (const char* name : {kEncodeSet, kCompactSet}) {
                // Both Set functions are tried, since they share EncodeSetCommon and its failure
                // handling.
                SetOutcome failed = CallSet(Formula(name), c.text, c.numbers);
                EXPECT_EQ(failed.status, UF_STATUS_FAILED);
                EXPECT_EQ(StoredError(failed.block), 1);
                EXPECT_EQ(ErrorRecoveryText(failed.block), kDataInvalid);
            }
        }
        // Reading goes on where it was.
        EXPECT_EQ(CallGet().piece, expected.substr(254, 254));
        // substr(508) takes the last 100 characters.
        EXPECT_EQ(CallGet().piece, expected.substr(508));
        // The string is exhausted; the offset sits at its end.
        EXPECT_EQ(CallGet().piece, "");
    });
}

// Memory running out inside a Set function: the call stores the string that a run without failure
// stores, or fails with the memory error and keeps the string stored before.
TEST(ReportHost, SetGivesTheWholeStringOrTheMemoryError) {
    OnFreshThread([] {
        const std::string kept = "kept";
        const std::string text = "Quarry 0123456789012345 text";
        const std::string expected = ReferenceString(text, {0, 0, 9, 1, 0.0, 3.1});
        const std::string expectedKept = ReferenceString(kept, {0, 0, 9, 1, 0.0, 3.1});
        ASSERT_FALSE(expected.empty());
        const FormulaFunction set = Formula(kEncodeSet);
        HostParameters parameters;
        parameters.AddText(text);
        // Each call builds a fresh block over the same parameter list, so every run of the walk
        // starts from identical input.
        const auto call = [&] {
            SetOutcome outcome;
            outcome.block = MakeBlock(parameters.first());
            outcome.status = set(&outcome.block);
            return outcome;
        };
        // A failure is accepted only when refused is true. It must carry error 3, with the string
        // stored before still readable in full.
        const auto check = [&](const SetOutcome& outcome, bool refused) {
            std::vector<int> lengths;
            if (outcome.status == UF_STATUS_OK) {
                EXPECT_EQ(ReadAllPieces(lengths), expected);
            } else {
                EXPECT_TRUE(refused);
                EXPECT_EQ(outcome.status, UF_STATUS_FAILED);
                EXPECT_EQ(StoredError(outcome.block), 3);
                EXPECT_EQ(ReadAllPieces(lengths), expectedKept);
            }
            // Storing the kept string again restores the state every run expects, whatever the
            // previous run left behind.
            ASSERT_EQ(CallSet(Formula(kEncodeSet), kept, {}).status, UF_STATUS_OK);
        };
        // This stores the first kept string, which the first run's failure branch reads.
        ASSERT_EQ(CallSet(set, kept, {}).status, UF_STATUS_OK);
        quarry::testsupport::WalkBothWays(call, check);
    });
}

// A thread's first Set with memory running out anywhere in it, the library's per-thread data and the
// thread's buffer included: the host goes on, and the call stores the string, finds no buffer, or
// fails with the memory error.
TEST(ReportHost, AThreadsFirstSetStoresTheStringOrFails) {
    const FormulaFunction set = Formula(kEncodeSet);
    HostParameters parameters;
    parameters.AddText("Quarry 0123456789012345 text");
    // There is no Set beforehand, because the failure may land in making the thread's buffer,
    // which only a thread's first call does.
    quarry::testsupport::WalkBothWays(
        [&] {
            SetOutcome outcome;
            outcome.block = MakeBlock(parameters.first());
            outcome.status = set(&outcome.block);
            return outcome;
        },
        [&](const SetOutcome& outcome, bool refused) {
            // A success needs no further check; this test is about the failures.
            if (outcome.status == UF_STATUS_OK)
                return;
            EXPECT_TRUE(refused);
            // NO_BUFFER is the answer when CurrentThreadBuffer returns null; any other failure
            // must carry error 3.
            EXPECT_TRUE(outcome.status == UF_STATUS_NO_BUFFER ||
                        (outcome.status == UF_STATUS_FAILED && StoredError(outcome.block) == 3))
                << outcome.status;
        },
        quarry::testsupport::RunThread::Fresh);
}

TEST(ReportHost, EachSetStartsReadingAgain) {
    const std::string first = "first text";
    const std::string second = "second text";
    ASSERT_EQ(CallSet(Formula(kEncodeSet), first, {1700.0, 300.0}).status, UF_STATUS_OK);
    EXPECT_EQ(CallGet().piece, ReferenceString(first, {17, 3, 9, 1, 0.0, 3.1}).substr(0, 254));
    // The first string was read only in part, yet the second Set puts the offset back at 4, so
    // reading starts at the second string's beginning.
    ASSERT_EQ(CallSet(Formula(kEncodeSet), second, {1700.0, 300.0}).status, UF_STATUS_OK);
    std::vector<int> lengths;
    EXPECT_EQ(ReadAllPieces(lengths), ReferenceString(second, {17, 3, 9, 1, 0.0, 3.1}));
}

TEST(ReportHost, CompactSetDropsTheRightRowIndicators) {
    const FunctionDefinitionList* definitions =
        reinterpret_cast<UFGetListFunction>(FunctionLibrary().Symbol("UF5GetFunctionDefStrings"))();
    ASSERT_NE(definitions, nullptr);
    struct Case {
        const char* comment;
        int entry;      // the definition entry whose function is called
        int fullSymbol; // what the encoder is asked for the reference
        size_t width;   // modules in a row with 3 data columns
    };
    const Case cases[] = {
        {"full symbol: 17 x 3 + 69 modules", 0, 1, 120},
        {"compact symbol: 17 x 3 + 35 modules", 1, 0, 86},
    };
    const std::string text = "Compact or full";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.comment);
        // The function is taken from the definition list rather than by symbol, so the list's
        // function pointers are what get exercised.
        const SetOutcome outcome =
            CallSet(definitions->first.definitions[c.entry].function, text, {600.0, 300.0});
        ASSERT_EQ(outcome.status, UF_STATUS_OK);
        std::vector<int> lengths;
        const std::string joined = ReadAllPieces(lengths);
        EXPECT_EQ(joined, ReferenceString(text, {6, 3, 9, c.fullSymbol, 0.0, 3.1}));
        // Every line of the symbol has the same width: 120 modules for the full symbol, and 86
        // once the right row indicators are gone.
        for (const std::string& line : SplitLines(joined))
            EXPECT_EQ(line.size(), c.width);
        if (c.fullSymbol) {
            EXPECT_EQ(DecodeBarcodeString(joined), text);
        }
    }
}

TEST(ReportHost, ErrorRecoveryTexts) {
    struct Case {
        int32_t stored; // what a failed call left in the return value field
        const char* text;
    };
    const Case cases[] = {
        {0, "no error"},              // nothing failed
        {1, kDataInvalid},            // Set
        {2, kOutOfSequence},          // Get
        {3, "bad allocation"},        // memory ran out
        {0x7FFF0002, kOutOfSequence}, // only the low 16 bits count
        {4, "unknown error"},         // not a number this library uses
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The block has no parameters; UFErrorRecovery reads only its return value field.
        HostParameterBlock block = MakeBlock(nullptr);
        // Only the low 16 bits select the text: 0x7FFF0002 masks to 2, and 4 lies past the
        // four-entry table.
        block.returnValue.errorNumber = c.stored;
        EXPECT_EQ(ErrorRecoveryText(block), c.text);
    }
}

TEST(ReportHost, ThreadsReadOnlyTheirOwnPieces) {
    // Both threads Set, wait for each other, then read; so each reads while the other's string
    // is stored too.
    std::mutex mutex;
    std::condition_variable changed;
    int arrived = 0;
    // A two-thread barrier. meet(k) returns once both threads together have made 2k calls, because
    // each call adds one to arrived and waits for 2k arrivals.
    auto meet = [&](int round) {
        std::unique_lock<std::mutex> lock(mutex);
        ++arrived;
        changed.notify_all();
        changed.wait(lock, [&] { return arrived >= 2 * round; });
    };
    struct Case {
        const char* text;
        double rows;
        double columns;
    };
    const Case cases[] = {
        {"thread one's text", 1700.0, 300.0},      // three pieces
        {"thread two: other data", 300.0, 1100.0}, // two pieces
    };
    std::string joined[2];
    std::atomic<int> failures{0};
    auto work = [&](int which) {
        const Case& c = cases[which];
        // Odd meetings follow both Sets and even ones follow both readings. In every round each
        // thread reads while the other's string is stored, and neither calls Set again until both
        // have read.
        for (int round = 1; round <= 10; ++round) {
            if (CallSet(Formula(kEncodeSet), std::string(c.text), {c.rows, c.columns}).status != UF_STATUS_OK)
                ++failures;
            meet(2 * round - 1);
            std::vector<int> lengths;
            // Only the last round's string is kept for the comparison below.
            joined[which] = ReadAllPieces(lengths);
            meet(2 * round);
        }
    };
    std::thread one(work, 0);
    std::thread two(work, 1);
    one.join();
    two.join();
    // Failures inside the threads are counted rather than asserted, then checked here after both
    // threads have joined.
    EXPECT_EQ(failures.load(), 0);
    for (int which = 0; which < 2; ++which) {
        SCOPED_TRACE(cases[which].text);
        // Each thread must read exactly its own string; a shared buffer would mix the two texts or
        // their piece counts.
        EXPECT_EQ(joined[which],
                  ReferenceString(cases[which].text,
                                  {static_cast<int>(cases[which].rows / 100),
                                   static_cast<int>(cases[which].columns / 100), 9, 1, 0.0, 3.1}));
    }
}
