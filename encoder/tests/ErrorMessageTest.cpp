// Status texts and the result readers and destroyer.
#include "Pdf417Result.h"
#include "SymbolLayout.h"
#include "quarrycore4.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

namespace {

// The cases show the text picked by the number in the low 16 bits together with 0x050 in bits 16
// to 28: numbers 1 to 8 have texts of their own whatever bits 29 to 31 hold, while success,
// numbers 0, 9 and above and any other facility get the catch-all text.
TEST(ErrorMessage, Texts) {
    struct Case {
        const char* name;
        // Kept unsigned so that the hexadecimal literals with bit 31 set fit; the cast at the call
        // gives the int status with the same bits, a negative value when bit 31 is set.
        unsigned code;
        const char* text;
    };
    const Case cases[] = {
        {"capacity", 0x80500001u, "The data encoded exceeds the max capacity of a PDF417 symbol."},
        {"invalid argument", 0x80500002u, "invalid parameter."},
        {"too small", 0x80500003u, "size parameter is too small."},
        {"missing fields", 0x80500004u, "Missing fields in Macro PDF417 block."},
        {"segment count", 0x80500005u, "Invalid `SegCount' in Macro PDF417 block."},
        {"total", 0x80500006u, "Invalid `Total' in Macro PDF417 block."},
        {"optional field", 0x80500007u, "One of optional fields is invalid in Macro PDF417 block."},
        {"size combination", 0x80500008u, "Invalid size combination."},
        // Bits 29 to 31 are ignored.
        {"without the failure bit", 0x00500008u, "Invalid size combination."},
        {"bits 29 to 31 set", 0xE0500008u, "Invalid size combination."},
        {"without the failure bit, 3", 0x00500003u, "size parameter is too small."},
        // Everything else.
        {"success", 0u, "Unspecified error."},
        {"number 9", 0x80500009u, "Unspecified error."},
        {"number 0", 0x80500000u, "Unspecified error."},
        {"other facility", 0x80510001u, "Unspecified error."},
        {"number 0xFFFF", 0x8050FFFFu, "Unspecified error."},
        {"number above 16 bits", 0x80500101u, "Unspecified error."},
        {"all ones", 0xFFFFFFFFu, "Unspecified error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* text = PDF417GetErrorMessage(static_cast<int>(c.code));
        // Stops the case before a null text reaches the std::string constructor below.
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text), c.text);
    }
    // Constant strings: the same pointer every time.
    EXPECT_EQ(PDF417GetErrorMessage(PDF417_E_CAPACITY), PDF417GetErrorMessage(PDF417_E_CAPACITY));
}

TEST(ResultReaders, ReadTheResult) {
    int codewords[vantrel2::pdf417encode::kMaxCodewords] = {};
    // Slot 0 stays 0 and slots 1 to 19 hold 1 to 19, the 20 codewords passed to Build.
    for (int i = 1; i < 20; ++i)
        codewords[i] = i;
    // The readers below expect level 3, whose 16 error-correction codewords added to the 20 passed
    // make 36, exactly 12 rows of 3 columns.
    vantrel2::pdf417encode::SymbolLayout layout(9, 0, 0, 0.33, 3.1, false);
    IPdf417Result* result = nullptr;
    ASSERT_EQ(layout.Build(codewords, 20, nullptr, 0, &result), 0);
    EXPECT_EQ(PDF417ResultGetNumRows(result), 12);
    EXPECT_EQ(PDF417ResultGetNumCols(result), 3);
    EXPECT_EQ(PDF417ResultGetSecurityLevel(result), 3);
    EXPECT_DOUBLE_EQ(PDF417ResultGetAspectRatio(result), 0.31);
    DestroyPDF417EncodeResult(result);
}

// Each reader answers 0 for a null handle and destroy does nothing with it, so the null result of
// a failed encode can be passed on as it is.
TEST(ResultReaders, NullHandles) {
    EXPECT_EQ(PDF417ResultGetNumRows(nullptr), 0);
    EXPECT_EQ(PDF417ResultGetNumCols(nullptr), 0);
    EXPECT_EQ(PDF417ResultGetSecurityLevel(nullptr), 0);
    EXPECT_EQ(PDF417ResultGetAspectRatio(nullptr), 0.0);
    DestroyPDF417EncodeResult(nullptr);
}

TEST(ResultReaders, DestroyDropsOnlyTheCallersReference) {
    int codewords[vantrel2::pdf417encode::kMaxCodewords] = {};
    vantrel2::pdf417encode::SymbolLayout layout(9, 0, 0, 0.0, 3.0, false);
    IPdf417Result* result = nullptr;
    ASSERT_EQ(layout.Build(codewords, 1, nullptr, 0, &result), 0);
    // Someone else holds a reference: destroy frees the attached string but keeps the object.
    EXPECT_EQ(result->AddRef(), 2u);
    vantrel2::IUserData* userData = nullptr;
    // QueryInterface takes one more reference on the same count: 3 after it, 2 after destroy, then
    // 1 and 0 from the two releases below, which shows destroy dropped exactly one.
    ASSERT_EQ(result->QueryInterface(vantrel2::IID_IUserData, reinterpret_cast<void**>(&userData)), 0);
    userData->SetUserData(new char[5]);
    DestroyPDF417EncodeResult(result);
    EXPECT_EQ(userData->GetUserData(), nullptr);
    EXPECT_EQ(userData->Release(), 1u);
    EXPECT_EQ(result->Release(), 0u);
}

// The shared library exports the readers, the destroyer, the error text and the string exports
// by their plain names.
TEST(ResultReaders, ExportedByName) {
    // Without QUARRY_BIN_DIR the library is looked for in the current directory.
    const char* binDir = std::getenv("QUARRY_BIN_DIR");
    const std::string path = std::string(binDir != nullptr ? binDir : ".") + "/libquarrycore4_x64.so";
    // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here rather
    // than at a later call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const char* const names[] = {
        "PDF417ResultGetNumRows",     "PDF417ResultGetNumCols",       "PDF417ResultGetSecurityLevel",
        "PDF417ResultGetAspectRatio", "PDF417ResultGetBarcodeString", "PDF417ResultGetBarcodeString2",
        "DestroyPDF417EncodeResult",  "PDF417GetErrorMessage",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(dlsym(library, name), nullptr);
    }
    // Nothing of the C++ inside is visible.
    EXPECT_EQ(dlsym(library, "_ZN8vantrel222InternalQueryInterfaceEPvPKNS_17InterfaceMapEntryERK4GUIDPS0_"),
              nullptr);
    using MessageFunction = const char* (*)(int);
    // Calling through the looked-up pointer checks that the export answers, not only that the name
    // exists.
    auto message = reinterpret_cast<MessageFunction>(dlsym(library, "PDF417GetErrorMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_STREQ(message(PDF417_E_SIZE_TOO_SMALL), "size parameter is too small.");
    // Closed only after the last call through message, whose pointer may not stay valid once the
    // library is unloaded.
    dlclose(library);
}

} // namespace
