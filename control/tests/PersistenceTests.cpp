// The persisted property stream: its bytes for a new control, loading it back, and streams that a
// control must refuse (a newer version, a wrong variant type, a string length that lies).
#include "TestHost.h"

#include <quarry/TestFiles.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/gdi/WinMetaFile.h>

#include <climits>
#include <cstring>

namespace quarrywidget_test {
namespace {

using PersistenceTest = ControlHostTest;

// Builds a stream the way the format lays it out, independently of the control's writer.
class StreamBuilder {
public:
    // Appends the value least significant byte first, so 0x800 becomes the four bytes 00 08 00 00;
    // every multi-byte field in the stream is laid out this way.
    StreamBuilder& Dword(uint32_t value) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
        return *this;
    }
    // Two bytes, low byte first; used both for the variant type word in front of each property and
    // for each UTF-16 code unit of a string.
    StreamBuilder& Word(uint16_t value) {
        bytes.push_back(static_cast<unsigned char>(value));
        bytes.push_back(static_cast<unsigned char>(value >> 8));
        return *this;
    }
    // A typed entry is a two-byte VT_ type word followed by its payload; UI4 and I4 carry four
    // bytes, so each such entry takes six bytes.
    StreamBuilder& UI4(uint32_t value) { return Word(VT_UI4).Dword(value); }
    StreamBuilder& I4(int32_t value) { return Word(VT_I4).Dword(static_cast<uint32_t>(value)); }
    // True is written as all ones, 0xFFFF, and false as zero, giving a four-byte entry.
    StreamBuilder& Bool(bool value) { return Word(VT_BOOL).Word(value ? 0xFFFF : 0); }
    // memcpy copies the double's bits into an integer without reading one type through the other,
    // and they are then written low byte first, so an R8 entry takes ten bytes.
    StreamBuilder& R8(double value) {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        Word(VT_R8);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<unsigned char>(bits >> (8 * i)));
        return *this;
    }
    // The length dword counts bytes including the terminating zero unit: "AB" gets 6, then A, B
    // and 0 as two-byte units, twelve bytes in all. An empty string still gets count 2 and a lone
    // terminator.
    StreamBuilder& Text(const std::u16string& text) {
        Word(VT_BSTR).Dword(static_cast<uint32_t>((text.size() + 1) * 2));
        for (char16_t c : text)
            Word(c);
        return Word(0);
    }
    // The stream so far; each helper returns the builder so that calls chain in stream order.
    std::vector<unsigned char> bytes;
};

// The defaults are the values a new control saves, as the first test checks; each test copies them
// and changes only the fields its case needs.
struct StreamValues {
    // Version word; the loader refuses a larger one, loads a smaller one and saves it back as this
    // value.
    uint32_t version = 0x800;
    // The extent comes right after the version as two raw dwords without type words; a value at or
    // above 0x80000000 reads back as a negative LONG.
    uint32_t cx = 5080;
    uint32_t cy = 5080;
    uint32_t backColor = 0xFFFFFF;
    uint32_t foreColor = 0;
    std::u16string text = u"Zentrik PDF417 Control";
    double aspectRatio = 0.0;
    int32_t cols = 0;
    bool compact = false;
    std::u16string moduleWidth = u"20 mils";
    int32_t rows = 0;
    int32_t securityLevel = 9;
    int32_t targetDpi = 600;
    double yHeight = 3.1;
};

// Orders the entries as the control writes them: three untyped dwords, then typed entries from
// BackColor to YHeight. With the defaults that is 12 + 6 + 6 + 52 (a 22-character text, 46 bytes)
// + 10 + 6 + 4 + 22 + 6 + 6 + 6 + 10 = 146 bytes.
std::vector<unsigned char> BuildStream(const StreamValues& v) {
    StreamBuilder b;
    b.Dword(v.version).Dword(v.cx).Dword(v.cy);
    b.UI4(v.backColor).UI4(v.foreColor).Text(v.text).R8(v.aspectRatio).I4(v.cols).Bool(v.compact);
    b.Text(v.moduleWidth).I4(v.rows).I4(v.securityLevel).I4(v.targetDpi).R8(v.yHeight);
    return b.bytes;
}

TEST_F(PersistenceTest, NewControlSavesTheDocumentedBytes) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    const std::vector<unsigned char> saved = SaveControl(control.Get());
    // Checking the size first points at a field added or dropped before the byte comparison shows
    // where.
    EXPECT_EQ(saved.size(), 146u);
    EXPECT_EQ(saved, BuildStream(StreamValues()));
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    ULARGE_INTEGER size{};
    // For a new control GetSizeMax reports exactly the bytes written, not just an upper bound.
    EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
    EXPECT_EQ(size.QuadPart, 146u);
}

TEST_F(PersistenceTest, ChangedPropertiesAndExtentAreSaved) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IOleObject> ole;
    ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
    SIZEL extent = {1234, 567};
    // The extent goes into the stream's cx and cy dwords, so setting it checks that part of the
    // layout as well as the typed entries.
    ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // A non-ASCII character checks that Text is stored as UTF-16 units and not narrowed.
    Bstr text(u"Caf\u00E9 42");
    ASSERT_EQ(control->put_Text(text.get()), S_OK);
    Bstr width(u"0.5 mm");
    ASSERT_EQ(control->put_ModuleWidth(width.get()), S_OK);
    ASSERT_EQ(control->put_ForeColor(0x000000FF), S_OK);
    ASSERT_EQ(control->put_BackColor(0x80000005), S_OK);
    ASSERT_EQ(control->put_AspectRatio(0.5), S_OK);
    ASSERT_EQ(control->put_Cols(5), S_OK);
    ASSERT_EQ(control->put_CompactPDF(VARIANT_TRUE), S_OK);
    ASSERT_EQ(control->put_SecurityLevel(4), S_OK);
    ASSERT_EQ(control->put_TargetDPI(300), S_OK);
    ASSERT_EQ(control->put_YHeight(2.5), S_OK);

    StreamValues expected;
    expected.cx = 1234;
    expected.cy = 567;
    expected.text = u"Caf\u00E9 42";
    expected.moduleWidth = u"0.5 mm";
    expected.foreColor = 0xFF;
    expected.backColor = 0x80000005;
    expected.aspectRatio = 0.5;
    expected.cols = 5;
    expected.compact = true;
    expected.securityLevel = 4;
    expected.targetDpi = 300;
    expected.yHeight = 2.5;
    const std::vector<unsigned char> saved = SaveControl(control.Get());
    EXPECT_EQ(saved, BuildStream(expected));

    // Loaded into another control, every property and the extent come back.
    ComPtr<IPDF417Control> other(CreateControl());
    ASSERT_NE(other.Get(), nullptr);
    ASSERT_EQ(LoadControl(other.Get(), saved), S_OK);
    // Saving the loaded control again must give identical bytes, so load followed by save neither
    // loses nor alters a property.
    EXPECT_EQ(SaveControl(other.Get()), saved);
    ComPtr<IOleObject> otherOle;
    ASSERT_EQ(other->QueryInterface(IID_IOleObject, otherOle.ReceiveVoid()), S_OK);
    SIZEL loadedExtent = {};
    ASSERT_EQ(otherOle->GetExtent(DVASPECT_CONTENT, &loadedExtent), S_OK);
    EXPECT_EQ(loadedExtent.cx, 1234);
    EXPECT_EQ(loadedExtent.cy, 567);
}

TEST_F(PersistenceTest, LoadAppliesEntriesThroughTheSetters) {
    struct Case {
        const char* what;
        StreamValues values;
        void (*change)(std::vector<unsigned char>&); // damages the built stream, may be null
        HRESULT expected;
        StreamValues after; // what the control saves afterwards
    };
    // Each case starts from these defaults; since a new control already holds them, only a changed
    // field shows whether its entry was applied.
    StreamValues defaults;
    StreamValues newer = defaults;
    newer.version = 0x801;
    newer.cols = 7;
    // Rows 200 is written but its setter refuses it, while the load still succeeds and the Cols 4
    // read before it stays.
    StreamValues rows200 = defaults;
    rows200.rows = 200;
    rows200.cols = 4;
    StreamValues rows200After = defaults;
    rows200After.cols = 4;
    StreamValues older = defaults;
    older.version = 0x700;
    older.securityLevel = 3;
    StreamValues olderAfter = older;
    olderAfter.version = 0x800; // saved again in the present version
    StreamValues emptyText = defaults;
    emptyText.text = u"";
    // BackColor lies before ModuleWidth, so its changed value shows that the entries ahead of the
    // failing one were applied.
    StreamValues badWidth = defaults;
    badWidth.backColor = 0x00123456;
    badWidth.moduleWidth = u"wide";
    StreamValues badWidthAfter = defaults;
    badWidthAfter.backColor = 0x00123456;
    badWidthAfter.cols = 0;
    // BackColor, Text and AspectRatio lie before Cols, so they stay applied when the damaged Cols
    // type word stops the load, and Cols keeps its default 0.
    StreamValues wrongType = defaults;
    wrongType.backColor = 0x00ABCDEF;
    wrongType.text = u"before cols";
    wrongType.aspectRatio = 1.5;
    wrongType.cols = 3;
    StreamValues wrongTypeAfter = wrongType;
    wrongTypeAfter.cols = 0;

    // The newer stream carries Cols 7 after its version word; the defaults afterwards show nothing
    // was applied. The cut-short case drops the last 3 bytes, which fall inside YHeight's eight
    // data bytes.
    const Case cases[] = {
        {"the stream of a new control changes nothing", defaults, nullptr, S_OK, defaults},
        {"a newer version word is refused before anything", newer, nullptr, E_FAIL, defaults},
        {"an older version word loads", older, nullptr, S_OK, olderAfter},
        {"Rows 200 is ignored by its setter", rows200, nullptr, S_OK, rows200After},
        {"an empty text keeps the text", emptyText, nullptr, S_OK, defaults},
        {"a ModuleWidth that does not parse ends the load after the entries before it", badWidth, nullptr,
         E_FAIL, badWidthAfter},
        {"Cols stored as VT_I2 ends the load after the entries before it", wrongType,
         [](std::vector<unsigned char>& bytes) {
             // _cx _cy BackColor ForeColor Text AspectRatio, then the Cols type word
             const size_t colsAt = 12 + 6 + 6 + (2 + 4 + 24) + 10;
             // With "before cols" at 11 characters, 24 bytes with its terminator, the Text entry
             // is 30 bytes and the Cols type word sits at offset 64.
             bytes[colsAt] = VT_I2;
         },
         E_FAIL, wrongTypeAfter},
        {"a stream cut short ends the load", defaults,
         [](std::vector<unsigned char>& bytes) { bytes.resize(bytes.size() - 3); }, E_FAIL, defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        // Each case gets a fresh control and a freshly built stream, so one case's damage never
        // reaches the next.
        std::vector<unsigned char> bytes = BuildStream(c.values);
        if (c.change)
            c.change(bytes);
        EXPECT_EQ(LoadControl(control.Get(), bytes), c.expected);
        // Saving afterwards reads back every property at once: both what was applied and what kept
        // its value show up as bytes.
        EXPECT_EQ(SaveControl(control.Get()), BuildStream(c.after));
        // A failed load or refused setter leaves error info; taking it here keeps it from being
        // seen by the next case.
        TakeErrorInfo();
    }
}

// Starts from -1, -1 so that a GetExtent that writes nothing fails the comparison instead of
// passing with a zeroed value.
SIZEL ExtentOf(IPDF417Control* control) {
    ComPtr<IOleObject> ole;
    EXPECT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
    SIZEL extent{-1, -1};
    EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    return extent;
}

// The data object's metafile picture: S_OK and its extent, which the symbol is centred in.
HRESULT PictureExtent(IPDF417Control* control, SIZEL& extent) {
    ComPtr<IDataObject> data;
    EXPECT_EQ(control->QueryInterface(IID_IDataObject, data.ReceiveVoid()), S_OK);
    // Asks for the content aspect as a metafile picture in global memory; lindex -1 means all of
    // the content.
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    const HRESULT hr = data->GetData(&format, &medium);
    if (FAILED(hr))
        return hr;
    // The medium holds a global handle to a METAFILEPICT; its metafile handle must be read while
    // the block is locked, so the metafile is deleted before the block is unlocked and freed.
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    extent = SIZEL{picture->xExt, picture->yExt};
    DeleteMetaFile(picture->hMF);
    GlobalUnlock(medium.hMetaFilePict);
    GlobalFree(medium.hMetaFilePict);
    return hr;
}

// The control is safe for untrusted data, so a stream's extent is hostile input: a negative one is
// refused before anything is applied. A valid one is applied as soon as it is read, like every entry
// after it, so a stream that fails later keeps it with the properties before the failure.
TEST_F(PersistenceTest, ExtentIsAppliedAsReadWhenValid) {
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
        HRESULT expected;
        SIZEL extent;       // afterwards
        bool othersChanged; // the properties before a failing entry were applied
    };
    // 0x7FFFFFFF is the largest positive LONG and loads; one more, 0x80000000, is INT_MIN.
    StreamValues largest;
    largest.cx = 0x7FFFFFFF;
    largest.cy = 0x7FFFFFFF;
    // BackColor is changed in the cases that must fail on the extent; finding the default
    // afterwards shows the refusal came before any later entry.
    StreamValues cxMin;
    cxMin.cx = 0x80000000u;
    cxMin.backColor = 0x00123456;
    StreamValues cyBelowMin;
    cyBelowMin.cy = 0x80000001u;
    cyBelowMin.backColor = 0x00123456;
    StreamValues laterFailure;
    laterFailure.cx = 1234;
    laterFailure.cy = 567;
    laterFailure.backColor = 0x00123456;
    laterFailure.moduleWidth = u"wide";
    // The first two cases are bare prefixes: eight bytes give version 0 and cx bytes 00 00 00 80,
    // which low byte first is 0x80000000, INT_MIN; the twelve-byte one gives cx 0 and cy INT_MIN.
    // Both end before any typed entry.
    const Case cases[] = {
        {"cx INT_MIN, then the stream ends", {0, 0, 0, 0, 0, 0, 0, 0x80}, E_FAIL, {5080, 5080}, false},
        {"cx 0, cy INT_MIN, then the stream ends",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80},
         E_FAIL,
         {5080, 5080},
         false},
        {"a whole stream with cx INT_MIN", BuildStream(cxMin), E_FAIL, {5080, 5080}, false},
        {"a whole stream with cy 0x80000001", BuildStream(cyBelowMin), E_FAIL, {5080, 5080}, false},
        {"a good extent before a ModuleWidth that does not parse",
         BuildStream(laterFailure),
         E_FAIL,
         {1234, 567},
         true},
        {"the largest extent", BuildStream(largest), S_OK, {0x7FFFFFFF, 0x7FFFFFFF}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        EXPECT_EQ(LoadControl(control.Get(), c.bytes), c.expected);
        // Takes the failed load's error info before the getters run, so it does not linger into
        // later checks.
        TakeErrorInfo();
        const SIZEL extent = ExtentOf(control.Get());
        EXPECT_EQ(extent.cx, c.extent.cx);
        EXPECT_EQ(extent.cy, c.extent.cy);
        OLE_COLOR back = 0;
        ASSERT_EQ(control->get_BackColor(&back), S_OK);
        // 0x00FFFFFF is the default BackColor; 0x00123456 appears only when the entries after the
        // extent were applied.
        EXPECT_EQ(back, c.othersChanged ? 0x00123456u : 0x00FFFFFFu);
        SIZEL pictured{-1, -1};
        // The picture's extent must match too, so the control draws into the extent it reports and
        // not a previous one.
        ASSERT_EQ(PictureExtent(control.Get(), pictured), S_OK);
        EXPECT_EQ(pictured.cx, c.extent.cx);
        EXPECT_EQ(pictured.cy, c.extent.cy);
    }
}

// What a control saved, another control loads back: the same properties, extent and symbol, for
// every state its setters accept. The stream holds Cols and Rows before SecurityLevel, so a load
// that encoded after each entry would try a fixed size with the automatic level and refuse small
// sizes that a low level fits. AspectRatio keeps a value that no size meets: the control then holds
// no symbol, and the loaded control holds none either and reports the same failure.
TEST_F(PersistenceTest, EveryAcceptedStateLoadsBackToTheSameSymbol) {
    // A two-character text, a sentence and a 350-character text, so both small and large symbols
    // are covered.
    const std::u16string texts[] = {
        u"AB",
        u"Order 20261217-0042: 3 crates, 144 units, deliver to dock 7 before noon.",
        std::u16string(300, u'x') + u"0123456789012345678901234567890123456789 tail text",
    };
    // A zero in either field leaves that dimension unset; each pair is tried with every text,
    // level, compact flag and aspect ratio.
    struct Size {
        LONG rows;
        LONG cols;
    } const sizes[] = {{0, 0}, {4, 1}, {3, 2}, {8, 4}, {25, 0}, {0, 6}, {90, 0}};
    // Set after the size, so that the size is taken first: 0 is no preference; 0.1 asks for a flat
    // symbol, a tenth as high as it is wide, that many row counts and texts cannot give; 100 for a
    // tall one.
    const double aspectRatios[] = {0.0, 0.1, 100.0};
    // One fixed extent for every run, so a loaded extent that differs can only come from the
    // stream.
    const SIZEL extent = {2345, 678};
    bool smallestAccepted = false;
    bool withoutSymbolSeen = false;
    for (const std::u16string& text : texts) {
        // 3 texts x 10 levels x 2 compact flags x 7 sizes x 3 ratios gives 1260 save and load
        // round trips.
        for (LONG level = 0; level <= 9; ++level) {
            for (bool compact : {false, true}) {
                for (const Size& size : sizes) {
                    for (double aspectRatio : aspectRatios) {
                        SCOPED_TRACE(::testing::Message()
                                     << "text of " << text.size() << " characters, level " << level
                                     << (compact ? ", compact, " : ", full, ") << size.rows << " rows x "
                                     << size.cols << " cols, aspect ratio " << aspectRatio);
                        ComPtr<IPDF417Control> control(CreateControl());
                        ASSERT_NE(control.Get(), nullptr);
                        ComPtr<IOleObject> ole;
                        ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
                        SIZEL wanted = extent;
                        ASSERT_EQ(ole->SetExtent(DVASPECT_CONTENT, &wanted), S_OK);
                        // Each setter either takes its value or refuses it and keeps the one
                        // before; either way the control ends in a state its setters accepted.
                        Bstr data(text.c_str());
                        // The results of these setters are ignored: a refused value leaves the
                        // previous one, which is still a state the setters accepted.
                        control->put_Text(data.get());
                        control->put_SecurityLevel(level);
                        control->put_CompactPDF(compact ? VARIANT_TRUE : VARIANT_FALSE);
                        // Cols is set before Rows; whether each was taken is recorded for the
                        // smallestAccepted check.
                        const bool colsTaken = control->put_Cols(size.cols) == S_OK;
                        const bool rowsTaken = control->put_Rows(size.rows) == S_OK;
                        // AspectRatio must be taken even when no size meets it, which is how
                        // states without a symbol are reached.
                        ASSERT_EQ(control->put_AspectRatio(aspectRatio), S_OK);
                        // Clears error info from refused setters, so that the check after loading
                        // sees only what the load itself raised.
                        TakeErrorInfo();
                        // Records that the table really reaches the case the opening comment
                        // names: a two-character text at level 0 in 4 rows by 1 column, which the
                        // automatic level would refuse.
                        smallestAccepted |= text == u"AB" && level == 0 && size.rows == 4 && size.cols == 1 &&
                                            colsTaken && rowsTaken;

                        const std::vector<unsigned char> saved = SaveControl(control.Get());
                        ComPtr<IPDF417Control> loaded(CreateControl());
                        ASSERT_NE(loaded.Get(), nullptr);
                        ASSERT_EQ(LoadControl(loaded.Get(), saved), S_OK);
                        // The load must raise no error, even when the saved state cannot be
                        // encoded.
                        EXPECT_FALSE(TakeErrorInfo().present);
                        EXPECT_EQ(SaveControl(loaded.Get()), saved);
                        const SIZEL loadedExtent = ExtentOf(loaded.Get());
                        EXPECT_EQ(loadedExtent.cx, extent.cx);
                        EXPECT_EQ(loadedExtent.cy, extent.cy);

                        const std::string savedBmp = m_folder.File("saved.bmp");
                        const std::string loadedBmp = m_folder.File("loaded.bmp");
                        Bstr savedName(Wide(savedBmp).c_str());
                        Bstr loadedName(Wide(loadedBmp).c_str());
                        // Both controls write a bitmap; the same HRESULT and error description
                        // means both hold a symbol or both fail in the same way.
                        const HRESULT savedExport = control->ExportImageRaster(savedName.get(), 1, 1);
                        const ErrorInfoSeen savedError = TakeErrorInfo();
                        const HRESULT loadedExport = loaded->ExportImageRaster(loadedName.get(), 1, 1);
                        const ErrorInfoSeen loadedError = TakeErrorInfo();
                        ASSERT_EQ(loadedExport, savedExport);
                        EXPECT_EQ(loadedError.description, savedError.description);
                        // A failed export leaves no file to compare, so the case only counts as
                        // one without a symbol.
                        if (savedExport != S_OK) {
                            withoutSymbolSeen = true;
                            continue;
                        }
                        // Equal bitmap files show the loaded control drew the same symbol, not
                        // merely one with the same properties.
                        EXPECT_EQ(quarry::testsupport::ReadFileBytes(loadedBmp),
                                  quarry::testsupport::ReadFileBytes(savedBmp));
                    }
                }
            }
        }
    }
    // These two flags guard the table itself: if edits to the texts, sizes or ratios stop reaching
    // either case, the test fails instead of passing on weaker coverage.
    EXPECT_TRUE(smallestAccepted) << "the table no longer reaches Text AB at level 0 in 4 rows x 1 column";
    EXPECT_TRUE(withoutSymbolSeen) << "the table no longer reaches a state without a symbol";
}

// A stream whose values pass every setter's check but do not encode together is a state the
// setters reach (AspectRatio and CompactPDF keep such values): the load succeeds, the values stay,
// and the control holds no symbol, so that the next output reports the failure instead of drawing a
// symbol of other properties.
TEST_F(PersistenceTest, StreamThatDoesNotEncodeLoadsItsValuesWithoutASymbol) {
    // The test expects 200 characters at level 8 not to encode in 3 rows by 1 column, although
    // each value alone passes its setter.
    StreamValues tooSmall;
    tooSmall.text = std::u16string(200, u'z');
    tooSmall.rows = 3;
    tooSmall.cols = 1;
    tooSmall.securityLevel = 8;
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    EXPECT_EQ(LoadControl(control.Get(), BuildStream(tooSmall)), S_OK);
    EXPECT_FALSE(TakeErrorInfo().present);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    // A load leaves the control clean even when it ends without a symbol.
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // The values stay exactly as stored and are not replaced by ones that would encode.
    EXPECT_EQ(SaveControl(control.Get()), BuildStream(tooSmall));
    LONG rows = 0, cols = 0, level = 0;
    double ratio = 0;
    // The failure appears only when output is asked for: GetActualAttributes returns this error
    // code and sets error info.
    EXPECT_EQ(control->GetActualAttributes(&rows, &cols, &level, &ratio), static_cast<HRESULT>(0x80500003u));
    const ErrorInfoSeen error = TakeErrorInfo();
    EXPECT_TRUE(error.present);
}

TEST_F(PersistenceTest, NegativeExtentsAreRefusedBySetExtentAndQuickActivation) {
    struct Case {
        const char* what;
        SIZEL extent;
        HRESULT expected;
    } const cases[] = {
        {"cx INT_MIN", {INT_MIN, 100}, E_INVALIDARG},
        {"cy INT_MIN", {100, INT_MIN}, E_INVALIDARG},
        {"cy -1", {100, -1}, E_INVALIDARG},
        {"an empty extent", {0, 0}, S_OK},
        {"the largest extent", {INT_MAX, INT_MAX}, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both entry points must apply the same rule; each run uses a fresh control, so a
        // remaining default 5080 x 5080 shows a refusal.
        for (bool quick : {false, true}) {
            SCOPED_TRACE(quick ? "IQuickActivate::SetContentExtent" : "IOleObject::SetExtent");
            ComPtr<IPDF417Control> control(CreateControl());
            ASSERT_NE(control.Get(), nullptr);
            SIZEL extent = c.extent;
            if (quick) {
                ComPtr<IQuickActivate> activate;
                ASSERT_EQ(control->QueryInterface(IID_IQuickActivate, activate.ReceiveVoid()), S_OK);
                EXPECT_EQ(activate->SetContentExtent(&extent), c.expected);
            } else {
                ComPtr<IOleObject> ole;
                ASSERT_EQ(control->QueryInterface(IID_IOleObject, ole.ReceiveVoid()), S_OK);
                EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &extent), c.expected);
            }
            // A refused extent leaves the default in place; an accepted one, 0 x 0 included,
            // replaces it.
            const SIZEL kept = c.expected == S_OK ? c.extent : SIZEL{5080, 5080};
            const SIZEL now = ExtentOf(control.Get());
            EXPECT_EQ(now.cx, kept.cx);
            EXPECT_EQ(now.cy, kept.cy);
            SIZEL pictured{-1, -1};
            ASSERT_EQ(PictureExtent(control.Get(), pictured), S_OK);
            EXPECT_EQ(pictured.cx, kept.cx);
        }
    }
}

// 45 is odd, so it is not a whole number of two-byte units; 1000 and 0xFFFFFFF0 both point past
// the end of the 146-byte stream.
TEST_F(PersistenceTest, StringLengthsThatLieAreRefused) {
    struct Case {
        const char* what;
        uint32_t byteCount; // the Text entry's count, followed by only 46 bytes
        HRESULT expected;
    } const cases[] = {
        {"far more than the stream holds", 0xFFFFFFF0u, E_FAIL},
        {"just past the end", 1000, E_FAIL},
        {"an odd count", 45, E_FAIL},
        {"a null string", 0, E_FAIL}, // the rest then no longer lines up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        std::vector<unsigned char> bytes = BuildStream(StreamValues());
        // 12 + 6 + 6 + 2 = 26 skips the version and extent, the two colour entries and Text's type
        // word, landing on the dword that counts the text's bytes, 46 for the default text.
        const size_t countAt = 12 + 6 + 6 + 2;
        for (int i = 0; i < 4; ++i)
            bytes[countAt + i] = static_cast<unsigned char>(c.byteCount >> (8 * i));
        EXPECT_EQ(LoadControl(control.Get(), bytes), c.expected);
        Bstr text;
        ASSERT_EQ(control->get_Text(text.out()), S_OK);
        // Each refusal comes before Text is applied, so the default text stays.
        EXPECT_EQ(text.str(), u"Zentrik PDF417 Control");
    }
}

TEST_F(PersistenceTest, DirtyFlagFollowsInitSaveAndLoad) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    // For IsDirty, S_OK means dirty and S_FALSE clean; InitNew leaves the control dirty.
    EXPECT_EQ(persist->InitNew(), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    SaveControl(control.Get(), FALSE);
    EXPECT_EQ(persist->IsDirty(), S_OK); // saved without clearing
    SaveControl(control.Get(), TRUE);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // A successful setter marks the control dirty again.
    ASSERT_EQ(control->put_Cols(3), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_OK);
    StreamValues values;
    values.rows = 10;
    // Load clears the flag even though it applies Rows 10 through the setter.
    ASSERT_EQ(LoadControl(control.Get(), BuildStream(values)), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    CLSID clsid{};
    EXPECT_EQ(persist->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_PDF417Control);
    // A null stream is refused with E_POINTER by both Save and Load.
    EXPECT_EQ(persist->Save(nullptr, TRUE), E_POINTER);
    EXPECT_EQ(persist->Load(nullptr), E_POINTER);
}

TEST_F(PersistenceTest, StorageKeepsTheSameBytesInContents) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    // Rows 12 sets this stream apart from a default one.
    ASSERT_EQ(control->put_Rows(12), S_OK);
    ComPtr<IPersistStorage> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStorage, persist.ReceiveVoid()), S_OK);
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.Receive()), S_OK);
    ASSERT_EQ(persist->Save(storage.Get(), TRUE), S_OK);
    EXPECT_EQ(persist->IsDirty(), S_FALSE);
    // SaveCompleted with a null storage ends the save without handing over a new storage.
    ASSERT_EQ(persist->SaveCompleted(nullptr), S_OK);

    ComPtr<IStream> contents;
    // IPersistStorage keeps the same bytes that the stream interface writes, in a stream named
    // Contents.
    ASSERT_EQ(
        storage->OpenStream(u"Contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, contents.Receive()),
        S_OK);
    StreamValues expected;
    expected.rows = 12;
    EXPECT_EQ(StreamBytes(contents.Get()), BuildStream(expected));

    ComPtr<IPDF417Control> other(CreateControl());
    ASSERT_NE(other.Get(), nullptr);
    ComPtr<IPersistStorage> otherPersist;
    ASSERT_EQ(other->QueryInterface(IID_IPersistStorage, otherPersist.ReceiveVoid()), S_OK);
    // Loading from storage reads that Contents stream back, and Rows 12 shows it was applied.
    ASSERT_EQ(otherPersist->Load(storage.Get()), S_OK);
    LONG rows = 0;
    EXPECT_EQ(other->get_Rows(&rows), S_OK);
    EXPECT_EQ(rows, 12);
    ComPtr<IStorage> empty;
    ASSERT_EQ(CreateMemoryStorage(empty.Receive()), S_OK);
    // An empty storage has no Contents stream, so Load fails; InitNew on the same storage succeeds
    // and leaves the control dirty.
    EXPECT_NE(otherPersist->Load(empty.Get()), S_OK);
    EXPECT_EQ(otherPersist->InitNew(empty.Get()), S_OK);
    EXPECT_EQ(otherPersist->IsDirty(), S_OK);
}

} // namespace
} // namespace quarrywidget_test
