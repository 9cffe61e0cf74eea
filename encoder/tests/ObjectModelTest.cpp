// The in-house object model: the table-driven query and the reference count.
#include "Pdf417Result.h"
#include "minicom-helper.h"

#include <gtest/gtest.h>

namespace vantrel2::pdf417encode {
namespace {

// {11111111-2222-3333-4444-555555555555}: in no map.
constexpr IID kForeignIid = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

// Builds a fresh object from a fixed list of nine codewords and returns the raw pointer. The tests
// below show that its count starts at zero, so the first successful query takes the only reference
// and the last Release deletes the object.
Pdf417Result* NewResult() {
    static const int kCodewords[9] = {1, 379, 428, 653, 646, 284, 436, 308, 237};
    auto* result = new Pdf417Result(2, 3, 3, 0.07, false, 3.0);
    result->BuildModuleMatrix(kCodewords);
    return result;
}

TEST(ObjectModel, QueriesAnswerEachInterface) {
    Pdf417Result* object = NewResult();
    IPdf417Result* handle = nullptr;
    // This query takes the reference the test holds throughout, so the count is 1 from here on.
    ASSERT_EQ(object->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&handle)), S_OK);

    struct Case {
        const char* name;
        const IID* iid;
        void* expected;
    };
    const Case cases[] = {
        // IUnknown is the first interface of the map.
        {"IUnknown", &IID_IUnknown, static_cast<I2DBitPattern*>(object)},
        {"I2DBitPattern", &IID_I2DBitPattern, static_cast<I2DBitPattern*>(object)},
        {"IPdf417Result", &IID_IPdf417Result, static_cast<IPdf417Result*>(object)},
        {"IUserData", &IID_IUserData, static_cast<IUserData*>(object)},
    };
    // Tracks the expected reference count: each successful query below adds one, so after the four
    // cases the count is 5.
    ULONG count = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* found = nullptr;
        // Queried through the second interface: the query works on the whole object.
        ASSERT_EQ(handle->QueryInterface(*c.iid, &found), S_OK);
        EXPECT_EQ(found, c.expected);
        ++count;
        // AddRef and Release both return the count they leave, so a matched pair reads one above
        // the current count and then the current count again.
        EXPECT_EQ(handle->AddRef(), count + 1);
        EXPECT_EQ(handle->Release(), count);
    }
    // The four pointers found above are released one by one, taking the count from 5 down to 1.
    // The cast relies on every interface pointer starting with the IObjectBase methods.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Releases through each interface reach the same count.
        EXPECT_EQ(static_cast<IObjectBase*>(c.expected)->Release(), --count);
    }
    EXPECT_EQ(count, 1u);
    // The held reference is the last one, so the object is deleted here.
    EXPECT_EQ(handle->Release(), 0u);
}

TEST(ObjectModel, FailedQueriesLeaveTheReceiverAlone) {
    Pdf417Result* object = NewResult();
    IPdf417Result* handle = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&handle)), S_OK);
    // Any non-null address serves as a marker: a failed query that wrote to the receiver would
    // change it.
    void* sentinel = &handle;
    void* receiver = sentinel;

    struct Case {
        const char* name;
        void* pThis;
        const InterfaceMapEntry* map;
        const IID* iid;
        void** out;
        HRESULT expected;
    };
    // Using the object's own map means only the argument under test differs from a valid call.
    const InterfaceMapEntry* map = object->InterfaceMap();
    const Case cases[] = {
        {"unknown identifier", object, map, &kForeignIid, &receiver, E_NOINTERFACE},
        {"null receiver", object, map, &IID_IPdf417Result, nullptr, E_POINTER},
        {"null object", nullptr, map, &IID_IPdf417Result, &receiver, E_INVALIDARG},
        {"null map", object, nullptr, &IID_IPdf417Result, &receiver, E_INVALIDARG},
        // The object and map test comes before the receiver test.
        {"null object and receiver", nullptr, map, &IID_IPdf417Result, nullptr, E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case must fail with its own code and leave the receiver untouched.
        EXPECT_EQ(InternalQueryInterface(c.pThis, c.map, *c.iid, c.out), c.expected);
        EXPECT_EQ(receiver, sentinel);
    }
    // The same rules hold for the member query on a live handle.
    EXPECT_EQ(handle->QueryInterface(kForeignIid, &receiver), E_NOINTERFACE);
    EXPECT_EQ(receiver, sentinel);
    // A null receiver is refused even for an identifier the object supports.
    EXPECT_EQ(handle->QueryInterface(IID_IUserData, nullptr), E_POINTER);
    // No failed query added a reference.
    EXPECT_EQ(handle->Release(), 0u);
}

// Each entry pairs an identifier with the byte offset of that interface inside the object. For
// example, entry 0's offset is the distance from the object's start to its I2DBitPattern base.
TEST(ObjectModel, MapLayout) {
    Pdf417Result* object = NewResult();
    const InterfaceMapEntry* map = object->InterfaceMap();
    const char* start = reinterpret_cast<const char*>(object);
    EXPECT_EQ(*map[0].piid, IID_I2DBitPattern);
    EXPECT_EQ(map[0].offset, reinterpret_cast<const char*>(static_cast<I2DBitPattern*>(object)) - start);
    EXPECT_EQ(*map[1].piid, IID_IPdf417Result);
    EXPECT_EQ(map[1].offset, reinterpret_cast<const char*>(static_cast<IPdf417Result*>(object)) - start);
    EXPECT_EQ(*map[2].piid, IID_IUserData);
    EXPECT_EQ(map[2].offset, reinterpret_cast<const char*>(static_cast<IUserData*>(object)) - start);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(map[i].pFunc, PlainInterfaceEntry());
    // After the three plain entries comes the closing entry, whose pFunc is null.
    EXPECT_EQ(map[3].pFunc, nullptr);
    // No reference was taken in this test, so one AddRef and Release takes the count from 0 to 1
    // and back, which deletes the object.
    object->AddRef();
    object->Release();
}

// A map entry with a query function: it answers only when it returns 0.
int g_functionCalls = 0;
// Counts its call and refuses, so the walk has to move on to the next entry.
HRESULT DecliningQuery(void*, REFIID, void**, intptr_t) {
    ++g_functionCalls;
    return E_NOINTERFACE;
}
// Acts as an answering entry: it finds the interface at pThis plus the entry's offset, takes a
// reference on it and writes it out, as a successful query must.
HRESULT AnsweringQuery(void* pThis, REFIID, void** object, intptr_t offset) {
    ++g_functionCalls;
    auto* found = reinterpret_cast<IObjectBase*>(static_cast<char*>(pThis) + offset);
    found->AddRef();
    *object = found;
    return S_OK;
}

TEST(ObjectModel, QueryFunctionsInTheMap) {
    Pdf417Result* object = NewResult();
    // Byte offset of the IUserData base within the object, which AnsweringQuery adds back to the
    // object's address.
    const intptr_t userDataOffset =
        reinterpret_cast<char*>(static_cast<IUserData*>(object)) - reinterpret_cast<char*>(object);
    // Both function entries carry the foreign identifier, so a lookup for it passes entry 0 and
    // reaches the declining function before the answering one.
    const InterfaceMapEntry map[] = {
        {&IID_I2DBitPattern, 0, PlainInterfaceEntry()},
        {&kForeignIid, userDataOffset, &DecliningQuery},
        {&kForeignIid, userDataOffset, &AnsweringQuery},
        {nullptr, 0, nullptr},
    };
    // The counter is global, so it is reset before this walk.
    g_functionCalls = 0;
    void* found = nullptr;
    ASSERT_EQ(InternalQueryInterface(object, map, kForeignIid, &found), S_OK);
    EXPECT_EQ(g_functionCalls, 2); // the declining function let the walk go on
    EXPECT_EQ(found, static_cast<IUserData*>(object));
    // The answering function's AddRef is the only reference, so this Release returns 0 and deletes
    // the object.
    EXPECT_EQ(static_cast<IUserData*>(found)->Release(), 0u);
}

TEST(ObjectModel, CountsFromTheCreatorsReference) {
    Pdf417Result* object = NewResult();
    IPdf417Result* handle = nullptr;
    // The handle from the first query holds the creator's reference and makes the count 1. The two
    // queries after it raise the count to 3.
    ASSERT_EQ(object->QueryInterface(IID_IPdf417Result, reinterpret_cast<void**>(&handle)), S_OK);
    IUserData* first = nullptr;
    I2DBitPattern* second = nullptr;
    ASSERT_EQ(handle->QueryInterface(IID_IUserData, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(handle->QueryInterface(IID_I2DBitPattern, reinterpret_cast<void**>(&second)), S_OK);
    // Releasing one reference takes 3 to 2, then `second` leaves 1, and the handle's release takes
    // the count to 0.
    EXPECT_EQ(first->Release(), 2u);
    EXPECT_EQ(second->Release(), 1u);
    EXPECT_EQ(handle->Release(), 0u); // deleted here; the sanitizer build sees any leak or reuse
}

TEST(ObjectModel, UserDataSlot) {
    Pdf417Result* object = NewResult();
    IUserData* userData = nullptr;
    ASSERT_EQ(object->QueryInterface(IID_IUserData, reinterpret_cast<void**>(&userData)), S_OK);
    // A new object's slot starts empty.
    EXPECT_EQ(userData->GetUserData(), nullptr);
    int a = 0;
    int b = 0;
    userData->SetUserData(&a);
    userData->SetUserData(&b); // replaced, the first is not freed
    EXPECT_EQ(userData->GetUserData(), &b);
    // Cleared before the last reference goes, so the slot no longer points at the local variables.
    userData->SetUserData(nullptr);
    EXPECT_EQ(userData->Release(), 0u);
}

} // namespace
} // namespace vantrel2::pdf417encode
