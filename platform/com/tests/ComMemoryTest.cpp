// The COM runtime's calls when memory runs out: walked with the n-th allocation refused, once with
// every one after it refused too and once alone, none lets an exception out; each gives what it
// gives with memory to spare, or fails as its header says and leaves what it was to make as it was.
#include "ComTestSupport.h"

#include <quarry/AllocationWalk.h>
#include <quarry/com/OleControl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace quarry::comtest {
namespace {

// An advise sink that counts what it is told.
class CountingSink final : public IAdviseSink {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
        if (riid != IID_IUnknown && riid != IID_IAdviseSink) {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        *ppv = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    void STDMETHODCALLTYPE OnDataChange(FORMATETC*, STGMEDIUM*) override { ++calls; }
    void STDMETHODCALLTYPE OnViewChange(DWORD, LONG) override {}
    void STDMETHODCALLTYPE OnRename(IMoniker*) override {}
    void STDMETHODCALLTYPE OnSave() override {}
    void STDMETHODCALLTYPE OnClose() override { ++calls; }
    int calls = 0;
};

TEST(ComMemoryTest, NoCallLetsAnExceptionOut) {
    const char16_t kLongText[] = u"A text far longer than any string holds in place";
    const std::string kLongNarrow = Narrow(kLongText);
    const GUID kGuid = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
    const char16_t kGuidText[] = u"{12345678-9ABC-DEF0-0123-456789ABCDEF}";

    char narrow[128] = {};
    char16_t wide[128] = {};
    LPOLESTR taskText = nullptr;
    GUID guid{};
    VARIANT source;
    VARIANT converted;
    VariantInit(&source);
    VariantInit(&converted);
    // Made before the walk: a text made inside it would meet the refusals itself.
    source.vt = VT_BSTR;
    source.bstrVal = SysAllocString(u"   12345678901234567890.5   ");
    ASSERT_NE(source.bstrVal, nullptr);
    CountingSink sink;
    ComPtr<IDataAdviseHolder> dataHolder;
    ASSERT_EQ(CreateDataAdviseHolder(dataHolder.Receive()), S_OK);
    ComPtr<IOleAdviseHolder> oleHolder;
    ASSERT_EQ(CreateOleAdviseHolder(oleHolder.Receive()), S_OK);
    DWORD cookie = 0;
    FORMATETC format{};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(dataHolder->Advise(nullptr, &format, 0, &sink, &cookie), S_OK);
        ASSERT_EQ(oleHolder->Advise(&sink, &cookie), S_OK);
    }
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.Receive()), S_OK);
    ComPtr<IStream> stream;
    // The stream's bytes read from the storage again, put back to "old" for the next call.
    const auto streamText = [&] {
        stream.Reset();
        EXPECT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READWRITE, 0, stream.Receive()), S_OK);
        char bytes[8] = {};
        ULONG count = 0;
        stream->Read(bytes, sizeof bytes - 1, &count);
        EXPECT_EQ(storage->CreateStream(u"Contents", STGM_CREATE, 0, 0, stream.Receive()), S_OK);
        EXPECT_EQ(stream->Write("old", 3, nullptr), S_OK);
        stream.Reset();
        return std::string(bytes);
    };
    ASSERT_EQ(storage->CreateStream(u"Contents", 0, 0, 0, stream.Receive()), S_OK);
    streamText();
    // A data object is only passed on to the sinks.
    IDataObject* anyDataObject = reinterpret_cast<IDataObject*>(&sink);

    struct Case {
        const char* what;
        std::function<long()> call;          // returns the call's result
        long failure;                        // what it returns when memory ran out
        std::function<std::string()> output; // what it made, taken back; read with memory to spare
        const char* failedOutput;            // the output after a failure: what was there before
    } const cases[] = {
        {"WideCharToMultiByte",
         [&] {
             std::memset(narrow, 0, sizeof narrow);
             return WideCharToMultiByte(CP_ACP, 0, kLongText, -1, narrow, 128, nullptr, nullptr);
         },
         0, [&] { return std::string(narrow); }, ""},
        {"MultiByteToWideChar to UTF-16 from UTF-8",
         [&] {
             std::memset(wide, 0, sizeof wide);
             return MultiByteToWideChar(CP_UTF8, 0, kLongNarrow.c_str(), -1, wide, 128);
         },
         0, [&] { return Narrow(wide); }, ""},
        {"StringFromCLSID", [&] { return StringFromCLSID(kGuid, &taskText); }, E_OUTOFMEMORY,
         [&] {
             const std::string text = taskText ? Narrow(taskText) : "null";
             CoTaskMemFree(taskText);
             taskText = nullptr;
             return text;
         },
         "null"},
        {"CLSIDFromString",
         [&] {
             guid = GUID_NULL;
             return CLSIDFromString(kGuidText, &guid);
         },
         E_OUTOFMEMORY, [&] { return std::string(guid == kGuid ? "same" : "other"); }, "other"},
        {"IIDFromString",
         [&] {
             guid = GUID_NULL;
             return IIDFromString(kGuidText, &guid);
         },
         E_OUTOFMEMORY, [&] { return std::string(guid == kGuid ? "same" : "other"); }, "other"},
        {"VariantChangeType from a long text",
         [&] { return VariantChangeType(&converted, &source, 0, VT_R8); }, E_OUTOFMEMORY,
         [&] {
             const std::string text = Describe(converted);
             VariantClear(&converted);
             return text;
         },
         "empty"},
        {"IStorage::OpenStream",
         [&] { return storage->OpenStream(u"Contents", nullptr, STGM_READWRITE, 0, stream.Receive()); },
         STG_E_INSUFFICIENTMEMORY, streamText, "old"},
        {"IStorage::CreateStream replacing a stream",
         [&] { return storage->CreateStream(u"Contents", STGM_CREATE, 0, 0, stream.Receive()); },
         STG_E_INSUFFICIENTMEMORY, streamText, "old"},
        {"SendOnDataChange", [&] { return dataHolder->SendOnDataChange(anyDataObject, 0, 0); }, E_OUTOFMEMORY,
         [&] { return std::to_string(std::exchange(sink.calls, 0)); }, "0"},
        {"SendOnClose", [&] { return oleHolder->SendOnClose(); }, E_OUTOFMEMORY,
         [&] { return std::to_string(std::exchange(sink.calls, 0)); }, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const long expected = c.call();
        const std::string expectedOutput = c.output();
        ASSERT_NE(expected, c.failure);
        bool failed = false;
        quarry::testsupport::WalkBothWays(c.call, [&](long result, bool refused) {
            const std::string output = c.output();
            if (result == c.failure) {
                failed = true;
                EXPECT_TRUE(refused);
                EXPECT_EQ(output, c.failedOutput);
                return;
            }
            EXPECT_EQ(result, expected);
            EXPECT_EQ(output, expectedOutput);
        });
        EXPECT_TRUE(failed) << "the walk never reached an allocation of the call";
        sink.calls = 0;
    }
    VariantClear(&source);
    VariantClear(&converted);
}

} // namespace
} // namespace quarry::comtest
