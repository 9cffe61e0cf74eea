// The component-category manager.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using quarry::comtest::ClassesKeyExists;
using quarry::comtest::ReadClassesString;
using quarry::comtest::TemporaryRegistry;

namespace {

// {89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}
constexpr CLSID kClass = {0x89C50E31, 0xCBFE, 0x4AF3, {0xB3, 0x6F, 0xDF, 0xD8, 0xFE, 0x60, 0xAC, 0xD0}};
// The key under HKEY_CLASSES_ROOT that holds one subkey per category the class implements. The
// per-CATID checks build on it, and after unregistering it must be gone.
const char* const kImplemented = "CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}\\Implemented Categories";

// The steps share one temporary registry and run in order: register seven categories, check the
// keys, query through ICatInformation, describe one category, then unregister.
TEST(ComCategories, RegistersAndRemovesImplementedCategoriesOfAClass) {
    TemporaryRegistry registry;
    ComPtr<ICatRegister> categories;
    ASSERT_EQ(CoCreateInstance(CLSID_StdComponentCategoriesMgr, nullptr, CLSCTX_INPROC_SERVER,
                               IID_ICatRegister, categories.ReceiveVoid()),
              S_OK);
    CATID seven[] = {CATID_PersistsToStreamInit, CATID_PersistsToStorage, CATID_Programmable,
                     CATID_Insertable,           CATID_Control,           CATID_SafeForScripting,
                     CATID_SafeForInitializing};
    // The count must match the array's seven entries, because only that many CATIDs are read from
    // it.
    ASSERT_EQ(categories->RegisterClassImplCategories(kClass, 7, seven), S_OK);

    struct Case {
        const char* catid;
        bool registered;
    };
    // The last GUID differs from the seventh only in the last digit of its first field. It was
    // never passed in, so its key must stay absent, which shows that only the given CATIDs are
    // written.
    const Case cases[] = {
        {"{0DE86A53-2BAA-11CF-A229-00AA003D7352}", true}, // persists to stream init
        {"{0DE86A52-2BAA-11CF-A229-00AA003D7352}", true}, // persists to storage
        {"{40FC6ED5-2438-11CF-A3DB-080036F12502}", true}, // programmable
        {"{40FC6ED3-2438-11CF-A3DB-080036F12502}", true}, // insertable
        {"{40FC6ED4-2438-11CF-A3DB-080036F12502}", true}, // control
        {"{7DD95801-9882-11CF-9FA9-00AA006C42C4}", true}, // safe for scripting
        {"{7DD95802-9882-11CF-9FA9-00AA006C42C4}", true}, // safe for initializing
        {"{7DD95803-9882-11CF-9FA9-00AA006C42C4}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.catid);
        EXPECT_EQ(ClassesKeyExists(std::string(kImplemented) + "\\" + c.catid), c.registered);
    }

    ComPtr<ICatInformation> information;
    // The same manager object answers ICatInformation, so no second CoCreateInstance is needed.
    ASSERT_EQ(categories->QueryInterface(IID_ICatInformation, information.ReceiveVoid()), S_OK);
    CATID control[] = {CATID_Control};
    EXPECT_EQ(information->IsClassOfCategories(kClass, 1, control, 0, nullptr), S_OK);
    ComPtr<IEnumGUID> enumerator;
    ASSERT_EQ(information->EnumImplCategoriesOfClass(kClass, enumerator.Receive()), S_OK);
    // Ten slots are asked for but only seven categories exist, so Next reports S_FALSE for the
    // short batch and fetched tells how many are real.
    std::vector<GUID> listed(10);
    ULONG fetched = 0;
    EXPECT_EQ(enumerator->Next(10, listed.data(), &fetched), S_FALSE);
    EXPECT_EQ(fetched, 7u);

    // The LCID becomes the value's name in hex digits ("409") under Component Categories\{CATID},
    // which is what the read below expects.
    CATEGORYINFO info = {CATID_Control, 0x409, {}};
    const std::u16string description = u"Controls";
    // The copy writes no terminator; the zero-filled szDescription from the braces keeps the text
    // terminated.
    std::copy(description.begin(), description.end(), info.szDescription);
    ASSERT_EQ(categories->RegisterCategories(1, &info), S_OK);
    EXPECT_EQ(ReadClassesString("Component Categories\\{40FC6ED4-2438-11CF-A3DB-080036F12502}", "409"),
              "Controls");
    LPWSTR text = nullptr;
    ASSERT_EQ(information->GetCategoryDesc(CATID_Control, 0x409, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"Controls");
    // GetCategoryDesc hands back task-allocator memory, so CoTaskMemFree releases it.
    CoTaskMemFree(text);

    ASSERT_EQ(categories->UnRegisterClassImplCategories(kClass, 7, seven), S_OK);
    // The emptied Implemented Categories key is removed, but the class's own key above it must
    // survive.
    EXPECT_FALSE(ClassesKeyExists(kImplemented)) << "the emptied key goes too";
    EXPECT_TRUE(ClassesKeyExists("CLSID\\{89C50E31-CBFE-4AF3-B36F-DFD8FE60ACD0}"));
    // With nothing registered, the query answers S_FALSE ("not of these categories") rather than
    // an error.
    EXPECT_EQ(information->IsClassOfCategories(kClass, 1, control, 0, nullptr), S_FALSE);
}

} // namespace
