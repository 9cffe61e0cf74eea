// The control when memory runs out, set up as a container sets it up (a new control, InitNew, a
// view sink and a data sink): every setter, text getter, image export, picture, Save and Load walked
// with the n-th allocation refused, once with every one after it refused too and once alone, each
// run on a thread that has never called the control before. A call that succeeds gives what a run
// with memory to spare gives; one that fails says E_OUTOFMEMORY (STG_E_MEDIUMFULL where the stream
// says so), and leaves the control, the clipboard and an existing raster file as they were.
#include "TestHost.h"

#include <quarry/AllocationWalk.h>
#include <quarry/ClipboardTestHelpers.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/gdi/WinMetaFile.h>

#include <functional>
#include <new>

namespace quarrywidget_test {
namespace {

using quarry::testsupport::ReadFileBytes;
using quarry::testsupport::WriteFileBytes;

// Walks `call` both ways (see quarry::testsupport::WalkBothWays), each run on a thread of its own, as
// a host's new thread calls the control: the control's first report of a failure on a thread meets
// memory running out as well. The error information that the run left on its thread is handed to
// the walking thread before `check(result, refused, restServed)` runs, so that TakeErrorInfo reads it.
template <class Call, class Check> void WalkOnFreshThreads(Call call, Check check) {
    ComPtr<IErrorInfo> left;
    quarry::testsupport::WalkBothWays(
        [&] {
            auto result = call();
            GetErrorInfo(0, left.Receive());
            return result;
        },
        [&](auto& result, bool refused, bool restServed) {
            SetErrorInfo(0, left.Get());
            left.Reset();
            check(result, refused, restServed);
        },
        quarry::testsupport::RunThread::Fresh);
}

const char16_t kMemoryText[] = u"There is not enough memory to complete the operation.";

// A failed call: E_OUTOFMEMORY (or `alsoAllowed`) after a refused allocation. With memory to spare
// after it, the error information says that memory ran out.
void ExpectMemoryFailure(HRESULT hr, bool refused, bool restServed, HRESULT alsoAllowed = E_OUTOFMEMORY) {
    EXPECT_TRUE(refused);
    EXPECT_TRUE(hr == E_OUTOFMEMORY || hr == alsoAllowed) << std::hex << hr;
    const ErrorInfoSeen error = TakeErrorInfo();
    if (restServed && hr == E_OUTOFMEMORY) {
        EXPECT_TRUE(error.present);
        EXPECT_EQ(error.description, kMemoryText);
        EXPECT_EQ(error.iid, IID_IPDF417Control);
    }
}

class MemoryTest : public ControlHostTest {
protected:
    void SetUp() override {
        ControlHostTest::SetUp();
        m_control = ComPtr<IPDF417Control>(CreateControl());
        ASSERT_NE(m_control.Get(), nullptr);
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(m_control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
        ASSERT_EQ(persist->InitNew(), S_OK);
        ComPtr<IViewObject> view;
        ASSERT_EQ(m_control->QueryInterface(IID_IViewObject, view.ReceiveVoid()), S_OK);
        ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &m_sink), S_OK);
        ASSERT_EQ(m_control->QueryInterface(IID_IDataObject, m_data.ReceiveVoid()), S_OK);
        FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
        ASSERT_EQ(m_data->DAdvise(&format, 0, &m_sink, &m_dataCookie), S_OK);
        // A short text keeps every walk short.
        Bstr text(u"A");
        ASSERT_EQ(m_control->put_Text(text.get()), S_OK);
    }
    void TearDown() override {
        if (m_data)
            m_data->DUnadvise(m_dataCookie);
        m_data.Reset();
        ComPtr<IViewObject> view;
        if (m_control && SUCCEEDED(m_control->QueryInterface(IID_IViewObject, view.ReceiveVoid())))
            view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
        m_control.Reset();
        ControlHostTest::TearDown();
    }

    ComPtr<IPDF417Control> m_control;
    ComPtr<IDataObject> m_data;
    CountingAdviseSink m_sink;
    DWORD m_dataCookie = 0;
};

// Every setter: S_OK with the new state, or E_OUTOFMEMORY with the whole state as it was. The
// text is longer than a string holds without a block of its own, so that its conversion allocates.
TEST_F(MemoryTest, SettersSetTheWholeValueOrNothing) {
    // The texts are made before the walk: a BSTR made inside it would meet the refusals itself.
    static const Bstr text(u"Set while memory runs out");
    static const Bstr moduleWidth(u"15 mils");
    struct Case {
        const char* what;
        HRESULT (*put)(IPDF417Control*);
    } const cases[] = {
        {"Text", [](IPDF417Control* c) { return c->put_Text(text.get()); }},
        {"ModuleWidth", [](IPDF417Control* c) { return c->put_ModuleWidth(moduleWidth.get()); }},
        {"Cols", [](IPDF417Control* c) { return c->put_Cols(3); }},
        {"Rows", [](IPDF417Control* c) { return c->put_Rows(8); }},
        {"SecurityLevel", [](IPDF417Control* c) { return c->put_SecurityLevel(1); }},
        {"YHeight", [](IPDF417Control* c) { return c->put_YHeight(5.5); }},
        {"AspectRatio", [](IPDF417Control* c) { return c->put_AspectRatio(0.5); }},
        {"CompactPDF", [](IPDF417Control* c) { return c->put_CompactPDF(VARIANT_TRUE); }},
        {"TargetDPI", [](IPDF417Control* c) { return c->put_TargetDPI(300); }},
        {"ForeColor", [](IPDF417Control* c) { return c->put_ForeColor(0x0000FF); }},
        {"BackColor", [](IPDF417Control* c) { return c->put_BackColor(0x00FF00); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<unsigned char> before = SaveControl(m_control.Get(), FALSE);
        ASSERT_EQ(c.put(m_control.Get()), S_OK);
        const std::vector<unsigned char> after = SaveControl(m_control.Get(), FALSE);
        ASSERT_NE(after, before);
        ASSERT_EQ(LoadControl(m_control.Get(), before), S_OK);
        WalkOnFreshThreads([&] { return c.put(m_control.Get()); },
                           [&](HRESULT hr, bool refused, bool restServed) {
                               if (hr == S_OK) {
                                   EXPECT_EQ(SaveControl(m_control.Get(), FALSE), after);
                                   ASSERT_EQ(LoadControl(m_control.Get(), before), S_OK);
                                   return;
                               }
                               ExpectMemoryFailure(hr, refused, restServed);
                               EXPECT_EQ(SaveControl(m_control.Get(), FALSE), before);
                           });
    }
}

// The getters that hand out a text: the whole text, or E_OUTOFMEMORY and none.
TEST_F(MemoryTest, TextGettersGiveTheWholeTextOrNone) {
    struct Case {
        const char* what;
        HRESULT (STDMETHODCALLTYPE IPDF417Control::*get)(BSTR*);
    } const cases[] = {
        {"Text", &IPDF417Control::get_Text},
        {"ModuleWidth", &IPDF417Control::get_ModuleWidth},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bstr whole;
        ASSERT_EQ((m_control.Get()->*c.get)(whole.out()), S_OK);
        ASSERT_FALSE(whole.str().empty());
        Bstr text;
        WalkOnFreshThreads([&] { return (m_control.Get()->*c.get)(text.out()); },
                           [&](HRESULT hr, bool refused, bool restServed) {
                               if (hr == S_OK) {
                                   EXPECT_EQ(text.str(), whole.str());
                                   return;
                               }
                               ExpectMemoryFailure(hr, refused, restServed);
                               EXPECT_EQ(text.get(), nullptr);
                           });
    }
}

// Image files onto an existing file: the bytes of a run with memory to spare, or E_OUTOFMEMORY
// with a raster file's old bytes kept.
TEST_F(MemoryTest, ExportsWriteTheWholeImageOrFail) {
    struct Case {
        const char* what;
        bool raster;
        LONG imageType;
    } const cases[] = {
        {"PNG", true, 0}, {"BMP", true, 1}, {"SVG", false, 1}, {"EMF", false, 2}, {"EPS", false, 3},
    };
    const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto exportTo = [&](BSTR name) {
            return c.raster ? m_control->ExportImageRaster(name, 1, c.imageType)
                            : m_control->ExportImageVector(name, c.imageType);
        };
        const std::string expectedPath = m_folder.File("expected.img");
        ASSERT_EQ(exportTo(Bstr(Wide(expectedPath).c_str()).get()), S_OK);
        const std::vector<unsigned char> expected = ReadFileBytes(expectedPath);
        const std::string path = m_folder.File("existing-file-of-a-long-name.img");
        WriteFileBytes(path, kept);
        const Bstr name(Wide(path).c_str());
        WalkOnFreshThreads([&] { return exportTo(name.get()); },
                           [&](HRESULT hr, bool refused, bool restServed) {
                               if (hr == S_OK) {
                                   EXPECT_EQ(ReadFileBytes(path), expected);
                               } else {
                                   ExpectMemoryFailure(hr, refused, restServed);
                                   if (c.raster) {
                                       EXPECT_EQ(ReadFileBytes(path), kept);
                                   }
                               }
                               WriteFileBytes(path, kept);
                           });
    }
}

// The WMF bytes of the data object's picture; empty when it gave none.
std::vector<unsigned char> DataPictureBytes(const STGMEDIUM& medium) {
    std::vector<unsigned char> bytes;
    if (!medium.hMetaFilePict)
        return bytes;
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    bytes.resize(GetMetaFileBitsEx(picture->hMF, 0, nullptr));
    GetMetaFileBitsEx(picture->hMF, static_cast<UINT>(bytes.size()), bytes.data());
    GlobalUnlock(medium.hMetaFilePict);
    return bytes;
}

// Frees the data object's picture, if it gave one.
void FreeDataPicture(STGMEDIUM& medium) {
    if (!medium.hMetaFilePict)
        return;
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    DeleteMetaFile(picture->hMF);
    GlobalUnlock(medium.hMetaFilePict);
    GlobalFree(medium.hMetaFilePict);
    medium.hMetaFilePict = nullptr;
}

// The WMF bytes of the data object's picture, with its medium freed; empty when it gave none.
std::vector<unsigned char> TakeDataPicture(STGMEDIUM& medium) {
    std::vector<unsigned char> bytes = DataPictureBytes(medium);
    FreeDataPicture(medium);
    return bytes;
}

// The EMF bytes on the clipboard, which is emptied.
std::vector<unsigned char> TakeClipboardPicture() {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(OpenClipboard(nullptr));
    if (IsClipboardFormatAvailable(CF_ENHMETAFILE))
        bytes = EnhMetaFileBytes(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)));
    EmptyClipboard();
    CloseClipboard();
    return bytes;
}

// The pictures the control hands out (the clipboard's, the Picture property's and the data
// object's) and draws into a host's metafile: every record of a run with memory to spare, or
// E_OUTOFMEMORY and no picture handed out.
TEST_F(MemoryTest, PicturesHoldEveryRecordOrFail) {
    ComPtr<IPictureDisp> picture;
    STGMEDIUM medium{};
    ComPtr<IViewObject> view;
    ASSERT_EQ(m_control->QueryInterface(IID_IViewObject, view.ReceiveVoid()), S_OK);
    HDC host = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    struct Case {
        const char* what;
        std::function<HRESULT()> make;
        std::function<std::vector<unsigned char>()> take; // the picture made, given back
        bool handedOut; // false: the host's own metafile, which keeps what was drawn
    } const cases[] = {
        {"clipboard", [&] { return m_control->CopyToClipboard(); }, [] { return TakeClipboardPicture(); },
         true},
        {"Picture property", [&] { return m_control->get_Picture(picture.Receive()); },
         [&] {
             std::vector<unsigned char> bytes;
             ComPtr<IPicture> readable;
             OLE_HANDLE handle = 0;
             if (picture && SUCCEEDED(picture->QueryInterface(IID_IPicture, readable.ReceiveVoid())) &&
                 SUCCEEDED(readable->get_Handle(&handle)))
                 bytes = EnhMetaFileBytes(reinterpret_cast<HENHMETAFILE>(handle));
             picture.Reset();
             return bytes;
         },
         true},
        {"data object",
         [&] {
             FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
             return m_data->GetData(&format, &medium);
         },
         [&] { return TakeDataPicture(medium); }, true},
        {"drawn into a host's metafile",
         [&] {
             const RECTL bounds{0, 0, 4000, -2000};
             return view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, host, &bounds, nullptr,
                               nullptr, 0);
         },
         [&] {
             HENHMETAFILE drawn = CloseEnhMetaFile(host);
             std::vector<unsigned char> bytes = EnhMetaFileBytes(drawn);
             DeleteEnhMetaFile(drawn);
             host = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
             return bytes;
         },
         false},
    };
    TakeClipboardPicture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.make(), S_OK);
        const std::vector<unsigned char> expected = c.take();
        ASSERT_FALSE(expected.empty());
        WalkOnFreshThreads(c.make, [&](HRESULT hr, bool refused, bool restServed) {
            const std::vector<unsigned char> made = c.take();
            if (hr == S_OK) {
                EXPECT_EQ(made, expected);
                return;
            }
            ExpectMemoryFailure(hr, refused, restServed);
            if (c.handedOut) {
                EXPECT_TRUE(made.empty());
            }
        });
    }
    DeleteEnhMetaFile(CloseEnhMetaFile(host));
}

// With a desktop clipboard behind the process's one, as in the desktop program, S_OK means that the
// desktop got the whole picture (see DesktopPictureHook).
TEST_F(MemoryTest, CopyToClipboardSucceedsOnlyWhenTheDesktopHasThePicture) {
    TakeClipboardPicture();
    ASSERT_EQ(m_control->CopyToClipboard(), S_OK);
    const std::vector<unsigned char> expected = TakeClipboardPicture();
    ASSERT_FALSE(expected.empty());
    std::vector<unsigned char> desktop;
    desktop.reserve(expected.size());
    quarry::SetClipboardForwardHook(quarry::testsupport::DesktopPictureHook(desktop));
    WalkOnFreshThreads(
        [&] {
            desktop.clear();
            return m_control->CopyToClipboard();
        },
        [&](HRESULT hr, bool refused, bool restServed) {
            if (hr == S_OK) {
                EXPECT_EQ(desktop, expected);
            } else {
                ExpectMemoryFailure(hr, refused, restServed);
                EXPECT_TRUE(desktop.empty());
            }
            TakeClipboardPicture();
        });
    quarry::SetClipboardForwardHook(nullptr);
}

// Where a container keeps the control's state: a stream of its own, or the "Contents" stream of
// a storage.
struct Medium {
    ComPtr<IStream> stream;
    ComPtr<IStorage> storage;

    // A new empty medium of the kind.
    static Medium Make(bool inStorage) {
        Medium medium;
        if (inStorage)
            EXPECT_EQ(CreateMemoryStorage(medium.storage.Receive()), S_OK);
        else
            EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, medium.stream.Receive()), S_OK);
        return medium;
    }
    // A medium that holds `bytes`.
    static Medium Holding(bool inStorage, const std::vector<unsigned char>& bytes) {
        Medium medium = Make(inStorage);
        ComPtr<IStream> stream;
        if (inStorage)
            EXPECT_EQ(medium.storage->CreateStream(u"Contents", STGM_CREATE, 0, 0, stream.Receive()), S_OK);
        else
            stream = medium.stream;
        EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr), S_OK);
        LARGE_INTEGER start{};
        EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
        return medium;
    }
    std::vector<unsigned char> Bytes() const {
        if (!storage)
            return StreamBytes(stream.Get());
        ComPtr<IStream> contents;
        if (FAILED(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, contents.Receive())))
            return {};
        return StreamBytes(contents.Get());
    }
};

HRESULT SaveTo(IPDF417Control* control, const Medium& medium) {
    if (medium.storage) {
        ComPtr<IPersistStorage> persist;
        EXPECT_EQ(control->QueryInterface(IID_IPersistStorage, persist.ReceiveVoid()), S_OK);
        return persist->Save(medium.storage.Get(), TRUE);
    }
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    return persist->Save(medium.stream.Get(), TRUE);
}

HRESULT LoadFrom(IPDF417Control* control, const Medium& medium) {
    if (medium.storage) {
        ComPtr<IPersistStorage> persist;
        EXPECT_EQ(control->QueryInterface(IID_IPersistStorage, persist.ReceiveVoid()), S_OK);
        return persist->Load(medium.storage.Get());
    }
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    return persist->Load(medium.stream.Get());
}

// Save: S_OK with the bytes of a save with memory to spare and the control clean, or
// E_OUTOFMEMORY (STG_E_MEDIUMFULL from the stream) with the control still dirty.
TEST_F(MemoryTest, SaveWritesTheWholeStateOrFails) {
    ASSERT_EQ(m_control->put_Text(Bstr(u"Saved while memory runs out").get()), S_OK);
    ASSERT_EQ(m_control->put_Cols(2), S_OK);
    const std::vector<unsigned char> expected = SaveControl(m_control.Get(), FALSE);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(m_control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    for (const bool inStorage : {false, true}) {
        SCOPED_TRACE(inStorage ? "into a storage" : "into a stream");
        Medium medium = Medium::Make(inStorage);
        ASSERT_EQ(m_control->put_Cols(3), S_OK);
        ASSERT_EQ(m_control->put_Cols(2), S_OK); // dirty
        WalkOnFreshThreads([&] { return SaveTo(m_control.Get(), medium); },
                           [&](HRESULT hr, bool refused, bool restServed) {
                               if (hr == S_OK) {
                                   EXPECT_EQ(medium.Bytes(), expected);
                                   EXPECT_EQ(persist->IsDirty(), S_FALSE);
                                   ASSERT_EQ(m_control->put_Cols(3), S_OK);
                                   ASSERT_EQ(m_control->put_Cols(2), S_OK); // dirty again
                               } else {
                                   ExpectMemoryFailure(hr, refused, restServed, STG_E_MEDIUMFULL);
                                   EXPECT_EQ(persist->IsDirty(), S_OK);
                               }
                               medium = Medium::Make(inStorage);
                           });
    }
}

// A data sink that keeps the picture, as a container's presentation cache does: told of a change,
// it fetches the data object's picture at once, and holds none (is stale) when the fetch fails.
// It keeps the medium it got, so that keeping it allocates nothing while memory runs out.
class CachingAdviseSink final : public CountingAdviseSink {
public:
    explicit CachingAdviseSink(IDataObject* data) : m_data(data) {}
    ~CachingAdviseSink() { FreeDataPicture(m_picture); }
    void STDMETHODCALLTYPE OnDataChange(FORMATETC* format, STGMEDIUM* medium) override {
        CountingAdviseSink::OnDataChange(format, medium);
        FreeDataPicture(m_picture);
        m_picture = STGMEDIUM{};
        FORMATETC wanted{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
        if (FAILED(m_data->GetData(&wanted, &m_picture)))
            m_picture = STGMEDIUM{};
    }
    bool Stale() const { return !m_picture.hMetaFilePict; }
    std::vector<unsigned char> Picture() const { return DataPictureBytes(m_picture); }

private:
    IDataObject* m_data; // the control's, which outlives the advise
    STGMEDIUM m_picture{};
};

// Load: S_OK with the whole loaded state, or E_OUTOFMEMORY with the whole state the control had.
// Its sinks hear of it once, when it has taken the whole state, and of a load that is undone not
// at all: a cache then holds the control's picture, not one of a state half loaded, and a sink
// advised for one change is not used up by a change that did not happen.
TEST_F(MemoryTest, LoadTakesTheWholeStateOrNothing) {
    const std::vector<unsigned char> kept = SaveControl(m_control.Get(), FALSE);
    ASSERT_EQ(m_control->put_Text(Bstr(u"Loaded while memory runs out").get()), S_OK);
    ASSERT_EQ(m_control->put_ModuleWidth(Bstr(u"30 mils").get()), S_OK);
    ASSERT_EQ(m_control->put_Rows(9), S_OK);
    ASSERT_EQ(m_control->put_ForeColor(0x0000FF), S_OK);
    const std::vector<unsigned char> loaded = SaveControl(m_control.Get(), FALSE);
    ASSERT_EQ(LoadControl(m_control.Get(), kept), S_OK);
    const auto controlPicture = [&] {
        FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
        STGMEDIUM medium{};
        EXPECT_EQ(m_data->GetData(&format, &medium), S_OK);
        return TakeDataPicture(medium);
    };
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    CachingAdviseSink cache(m_data.Get());
    DWORD cacheCookie = 0;
    ASSERT_EQ(m_data->DAdvise(&format, ADVF_PRIMEFIRST, &cache, &cacheCookie), S_OK);
    EXPECT_EQ(cache.Picture(), controlPicture());
    CountingAdviseSink once;
    DWORD onceCookie = 0;
    // The counts start again, and the sink for one change, which a load uses up, is advised again.
    const auto startCounting = [&] {
        m_sink.viewChanges = 0;
        m_sink.dataChanges = 0;
        once.dataChanges = 0;
        EXPECT_EQ(m_data->DAdvise(&format, ADVF_ONLYONCE, &once, &onceCookie), S_OK);
    };
    startCounting();
    // The fixture's sink, told of views and data, and the sink for one change: once or not at all.
    const auto expectTold = [&](int times) {
        EXPECT_EQ(m_sink.viewChanges, times);
        EXPECT_EQ(m_sink.dataChanges, times);
        EXPECT_EQ(once.dataChanges, times);
    };
    for (const bool inStorage : {false, true}) {
        SCOPED_TRACE(inStorage ? "from a storage" : "from a stream");
        Medium medium = Medium::Holding(inStorage, loaded);
        WalkOnFreshThreads([&] { return LoadFrom(m_control.Get(), medium); },
                           [&](HRESULT hr, bool refused, bool restServed) {
                               if (!cache.Stale()) {
                                   EXPECT_EQ(cache.Picture(), controlPicture());
                               }
                               if (hr == S_OK) {
                                   expectTold(1);
                                   EXPECT_EQ(SaveControl(m_control.Get(), FALSE), loaded);
                                   ASSERT_EQ(LoadControl(m_control.Get(), kept), S_OK);
                                   startCounting();
                               } else {
                                   expectTold(0);
                                   ExpectMemoryFailure(hr, refused, restServed);
                                   EXPECT_EQ(SaveControl(m_control.Get(), FALSE), kept);
                               }
                               medium = Medium::Holding(inStorage, loaded);
                           });
    }
    // No load undone used up the sink for one change: the next change reaches it.
    EXPECT_EQ(m_control->put_ForeColor(0x00FF00), S_OK);
    EXPECT_EQ(once.dataChanges, 1);
    EXPECT_EQ(m_data->DUnadvise(onceCookie), OLE_E_NOCONNECTION);
    EXPECT_EQ(m_data->DUnadvise(cacheCookie), S_OK);
}

// The type information behind IDispatch is made on the first call that needs it. Memory that runs
// out then fails that call alone: the next call with memory to spare makes it. (Run in a process
// of its own, as the test runner runs each test, this walk meets that first call; the control is
// made through the library's class object, so that no registration makes it first.)
TEST(MemoryFirstUseTest, TypeInformationThatCouldNotBeMadeIsMadeNextTime) {
    const quarry::testsupport::TempFolder folder("quarrywidget-first-use");
    setenv("QUARRY_REGISTRY_FILE", folder.File("registry.dat").c_str(), 1);
    const WidgetLibrary& library = LoadWidgetLibrary();
    ASSERT_NE(library.DllGetClassObject, nullptr);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(library.DllGetClassObject(CLSID_PDF417Control, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    ComPtr<IDispatch> control;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, control.ReceiveVoid()), S_OK);
    const auto typeInfo = [&] {
        ComPtr<ITypeInfo> info;
        return control->GetTypeInfo(0, 0, info.Receive());
    };
    WalkOnFreshThreads(typeInfo, [&](HRESULT hr, bool refused, bool) {
        if (hr != S_OK) {
            EXPECT_TRUE(refused);
            EXPECT_EQ(hr, E_OUTOFMEMORY);
        }
        EXPECT_EQ(typeInfo(), S_OK);
    });
    SetErrorInfo(0, nullptr);
}

} // namespace
} // namespace quarrywidget_test
