// Per-thread error information.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

using quarry::comtest::FromBstr;

namespace {

// {F6FC2671-7888-4DDB-8DAF-A6544C205546}
constexpr IID kSomeInterface = {0xF6FC2671, 0x7888, 0x4DDB, {0x8D, 0xAF, 0xA6, 0x54, 0x4C, 0x20, 0x55, 0x46}};

// Builds an error object with kSomeInterface, a source and a description, and makes it the calling
// thread's error. A failed ASSERT here returns only from this helper, so the caller keeps running.
void SetThreadError(const char16_t* source, const char16_t* description) {
    ComPtr<ICreateErrorInfo> create;
    ASSERT_EQ(CreateErrorInfo(create.Receive()), S_OK);
    create->SetGUID(kSomeInterface);
    create->SetSource(const_cast<LPOLESTR>(source));
    create->SetDescription(const_cast<LPOLESTR>(description));
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid()), S_OK);
    ASSERT_EQ(SetErrorInfo(0, info.Get()), S_OK);
}

TEST(ComErrorInfo, IsHandedOverOnceAndKeptPerThread) {
    SetThreadError(u"Zentrik.PDF417Control.1", u"size parameter is too small.");

    std::u16string otherThreadSaw = u"unset";
    std::thread other([&] {
        ComPtr<IErrorInfo> info;
        // The new thread must find its own slot empty. S_FALSE together with a null pointer counts
        // as "nothing"; any other outcome counts as "something".
        otherThreadSaw = GetErrorInfo(0, info.Receive()) == S_FALSE && !info ? u"nothing" : u"something";
        SetThreadError(u"other", u"other thread's error"); // released when the thread ends
    });
    other.join();
    EXPECT_EQ(otherThreadSaw, u"nothing");

    ComPtr<IErrorInfo> info;
    // The other thread set its own error before this point, yet the main thread still gets its
    // first error back. This shows each thread keeps its own slot.
    ASSERT_EQ(GetErrorInfo(0, info.Receive()), S_OK);
    ASSERT_TRUE(info);
    GUID guid;
    info->GetGUID(&guid);
    EXPECT_EQ(guid, kSomeInterface);
    BSTR source = nullptr;
    BSTR description = nullptr;
    BSTR helpFile = nullptr;
    info->GetSource(&source);
    info->GetDescription(&description);
    info->GetHelpFile(&helpFile);
    EXPECT_EQ(FromBstr(source), u"Zentrik.PDF417Control.1");
    EXPECT_EQ(FromBstr(description), u"size parameter is too small.");
    EXPECT_EQ(FromBstr(helpFile), u"");
    // The caller owns the texts the getters return, so each one is freed here, the empty help file
    // text included.
    SysFreeString(source);
    SysFreeString(description);
    SysFreeString(helpFile);

    ComPtr<IErrorInfo> again;
    EXPECT_EQ(GetErrorInfo(0, again.Receive()), S_FALSE) << "GetErrorInfo empties the slot";
    EXPECT_FALSE(again);

    SetThreadError(u"a", u"b");
    // Sets an error and clears it at once, so the next GetErrorInfo finds nothing.
    EXPECT_EQ(SetErrorInfo(0, nullptr), S_OK);
    EXPECT_EQ(GetErrorInfo(0, again.Receive()), S_FALSE) << "SetErrorInfo(null) clears";
}

} // namespace
