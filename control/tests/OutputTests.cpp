// The control's outputs made by the encoder's writers: the Picture property, the clipboard and
// the image files, each read back by an independent program and decoded; the untrusted-caller
// refusal; the actual attributes after a failed change.
#include "OutputReadBack.h"
#include "TestHost.h"

#include <quarry/AllocationHook.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quarrywidget_test {
namespace {

// ExpectSymbolFile compares every decoded read-back with this text, so each test that uses that
// helper must leave the control's text at its default.
const char kDefaultText[] = "Zentrik PDF417 Control";

// Each test gets a fresh control created through the host and its own temporary folder; the
// control reference is held for the whole test and given back in TearDown.
class OutputTest : public ControlHostTest {
protected:
    void SetUp() override {
        // The host must be ready before CreateControl is called; a fatal failure here skips the
        // test body but TearDown still runs.
        ControlHostTest::SetUp();
        m_control = CreateControl();
        ASSERT_NE(m_control, nullptr);
    }
    void TearDown() override {
        // TearDown runs even when SetUp failed before or at CreateControl, so m_control can still
        // be null here; the release comes before the host's own teardown.
        if (m_control)
            m_control->Release();
        ControlHostTest::TearDown();
    }
    // Reads a file back with an independent program; expects the default text and bars of the
    // wanted colour.
    void ExpectSymbolFile(const std::string& kind, const std::string& path, bool red) {
        RgbImage image;
        std::string message;
        // An ASSERT inside a void helper returns only from the helper, so the calling test goes on
        // after a failed read-back.
        ASSERT_TRUE(ReadBackRgb(kind, path, image, message)) << message;
        const BarColours colours = CountBarColours(image);
        // The two checks together demand exactly one bar colour: a red symbol may have no
        // near-black pixel, and a black one no pixel with red above 190 and green and blue below
        // 60.
        EXPECT_EQ(colours.red > 0, red);
        EXPECT_EQ(colours.black > 0, !red);
        // DecodeRgb binarises at 200, not at mid-grey, so red bars, which are far from white but
        // not dark grey, still read as dark.
        EXPECT_EQ(DecodeRgb(image), kDefaultText);
    }

    // The Picture property as an IPicture: the getter's result, and the picture when it gave one.
    HRESULT GetPicture(ComPtr<IPicture>& picture) {
        // Cleared first, so a failing getter leaves the picture null;
        // LargeModuleWidthsAreHeldOnlyWhereTheSnapWouldOverflow relies on that to skip the width
        // check.
        picture.Reset();
        ComPtr<IPictureDisp> pictureDisp;
        const HRESULT hr = m_control->get_Picture(pictureDisp.Receive());
        if (SUCCEEDED(hr)) {
            // Only a successful getter's result is dereferenced, which takes for granted that
            // success always comes with a non-null picture.
            EXPECT_EQ(pictureDisp->QueryInterface(IID_IPicture, picture.ReceiveVoid()), S_OK);
        }
        return hr;
    }

    // The reference CreateControl handed over; TearDown releases it.
    IPDF417Control* m_control = nullptr;
    // Each test's files are created inside this folder through File().
    TempFolder m_files;
};

TEST_F(OutputTest, PictureOwnsAnEnhancedMetafileOfTheSymbol) {
    struct Case {
        const char* what;
        OLE_COLOR foreColor;
        bool red;
    } const cases[] = {
        {"black bars", 0, false},
        {"red bars from the OLE colour 0x000000FF", 0x000000FF, true},
    };
    // Each case sets the colour first, so the GDI count below excludes anything the property
    // change itself creates.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        // Taken after put_ForeColor and before get_Picture: the count must come back to this once
        // the picture is released.
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        ComPtr<IPicture> picture;
        ASSERT_EQ(GetPicture(picture), S_OK);
        ASSERT_NE(picture.Get(), nullptr);
        SHORT type = 0;
        ASSERT_EQ(picture->get_Type(&type), S_OK);
        EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
        OLE_HANDLE handle = 0;
        ASSERT_EQ(picture->get_Handle(&handle), S_OK);
        const std::string path = m_files.File("picture.emf");
        // The handle is treated as an enhanced metafile only because the type was checked as
        // PICTYPE_ENHMETAFILE just above.
        WriteFileBytes(path, EnhMetaFileBytes(reinterpret_cast<HENHMETAFILE>(handle)));
        ExpectSymbolFile("emf", path, c.red);
        // Dropping the last reference must delete the metafile; the live count after equals the
        // one before the getter ran.
        picture.Reset();
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore) << "the picture deleted its metafile";
    }
    // A null out pointer is refused with E_POINTER rather than dereferenced.
    EXPECT_EQ(m_control->get_Picture(nullptr), E_POINTER);
}

TEST_F(OutputTest, CopyToClipboardPlacesTheMetafile) {
    struct Case {
        const char* what;
        OLE_COLOR foreColor;
    } const cases[] = {
        {"black bars", 0},
        {"red bars", 0x000000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        // EXPECT rather than ASSERT, so the clipboard is still opened and emptied below even when
        // the copy reports a failure.
        EXPECT_EQ(m_control->CopyToClipboard(), S_OK);
        // Opened with no owner window, from this thread.
        ASSERT_TRUE(OpenClipboard(nullptr));
        HENHMETAFILE metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
        ASSERT_NE(metafile, nullptr);
        const std::string path = m_files.File("clipboard.emf");
        WriteFileBytes(path, EnhMetaFileBytes(metafile));
        // The clipboard is emptied and closed before ExpectSymbolFile runs, so a failed read-back
        // cannot leave it held or filled for the next case.
        EmptyClipboard();
        CloseClipboard();
        // The red flag is derived from the colour, which holds for just these two cases: 0 for
        // black and 0x000000FF for red.
        ExpectSymbolFile("emf", path, c.foreColor != 0);
    }
}

// A clipboard that another owner holds open: the copy fails with error information, leaks
// nothing, and the other owner's content stays.
TEST_F(OutputTest, CopyToClipboardHeldByAnotherOwnerFails) {
    const char kText[] = "the other owner's text";
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // sizeof kText counts the terminating zero, so EXPECT_STREQ below can read the block back as a
    // C string.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof kText);
    ASSERT_NE(block, nullptr);
    std::memcpy(GlobalLock(block), kText, sizeof kText);
    GlobalUnlock(block);
    // Once SetClipboardData succeeds the system owns the block, so the test never frees it.
    ASSERT_NE(SetClipboardData(CF_TEXT, block), nullptr);
    // The clipboard must be closed here so that a different owner can open it next.
    CloseClipboard();

    const size_t liveBefore = quarry::GdiLiveObjectCount();
    // A handle value passed only as an owner distinct from the null owner the control opens with.
    HWND otherOwner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
    ASSERT_TRUE(OpenClipboard(otherOwner));
    // The clipboard stays open under the other owner, so the control cannot open it and must
    // report CLIPBRD_E_CANT_OPEN.
    EXPECT_EQ(m_control->CopyToClipboard(), CLIPBRD_E_CANT_OPEN);
    // The error information is read right after the failing call, before any other call can
    // replace it.
    const ErrorInfoSeen error = TakeErrorInfo();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.description, u"The clipboard cannot be opened: another owner holds it.");
    EXPECT_EQ(error.iid, IID_IPDF417Control);
    // The failed copy must leave no GDI object behind, such as a metafile that was made but never
    // placed.
    EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
    // Closed before reopening with the null owner, or the next OpenClipboard would find it still
    // held.
    CloseClipboard(); // the other owner lets go

    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL text = static_cast<HGLOBAL>(GetClipboardData(CF_TEXT));
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(text)), kText);
    GlobalUnlock(text);
    // No metafile was added next to the other owner's text.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EmptyClipboard();
    CloseClipboard();
}

// A desktop clipboard behind the process's one that did not take the picture: the copy fails with
// error information, though the process's clipboard holds the picture.
TEST_F(OutputTest, CopyToClipboardThatTheDesktopDidNotTakeFails) {
    // With this hook the forward to the desktop's clipboard reports failure whatever it is given.
    quarry::SetClipboardForwardHook([](const std::vector<quarry::ClipboardItem>&) { return false; });
    EXPECT_EQ(m_control->CopyToClipboard(), CLIPBRD_E_CANT_CLOSE);
    // Reset straight after the call and before any assertion, so no later test inherits the
    // failing hook.
    quarry::SetClipboardForwardHook(nullptr);
    const ErrorInfoSeen error = TakeErrorInfo();
    EXPECT_TRUE(error.present);
    EXPECT_EQ(error.description, u"The picture could not be placed on the desktop's clipboard.");
    EXPECT_EQ(error.iid, IID_IPDF417Control);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // The process's clipboard still holds the metafile even though the call failed.
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    EmptyClipboard();
    CloseClipboard();
}

// Image type 0 gives PNG and the other types tried here, 1 and 7, give BMP; each file's leading
// bytes are checked against the format's signature, then the symbol is read back.
TEST_F(OutputTest, ExportImageRasterWritesPngForZeroAndBmpOtherwise) {
    struct Case {
        const char* what;
        LONG imageType;
        const char* kind;
        const char* signature;
        OLE_COLOR foreColor;
    } const cases[] = {
        {"type 0: PNG", 0, "png", "\x89PNG", 0},
        {"type 1: BMP with red bars", 1, "bmp", "BM", 0x000000FF},
        {"type 7: BMP", 7, "bmp", "BM", 0},
        {"type 0: PNG with red bars", 0, "png", "\x89PNG", 0x000000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        // Every file ends in .img whatever its format, so the read-back goes by the kind passed
        // in, not by the extension.
        const std::string path = m_files.File(std::string("raster-") + std::to_string(c.imageType) + ".img");
        Bstr name(Wide(path).c_str());
        // 3 pixels a module in every case.
        ASSERT_EQ(m_control->ExportImageRaster(name.get(), 3, c.imageType), S_OK);
        const std::vector<unsigned char> bytes = ReadFileBytes(path);
        const std::string signature(c.signature);
        ASSERT_GE(bytes.size(), signature.size());
        // Only the leading bytes are compared; the cast gives the iterator offset a signed type.
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(signature.size())), signature);
        ExpectSymbolFile(c.kind, path, c.foreColor != 0);
    }
}

// Types 1, 2 and 3 give SVG, EMF and EPS; each marker is searched for anywhere in the file's
// bytes, not at a fixed offset.
TEST_F(OutputTest, ExportImageVectorWritesSvgEmfAndEps) {
    struct Case {
        const char* what;
        LONG imageType;
        const char* kind;
        const char* marker; // text near the start of the file
        OLE_COLOR foreColor;
    } const cases[] = {
        {"type 1: SVG in millimetres", 1, "svg", "mm", 0},
        {"type 2: enhanced metafile", 2, "emf", " EMF", 0},
        {"type 3: EPS by PDF417Typerune", 3, "eps", "PDF417Typerune", 0},
        {"type 1 with red bars", 1, "svg", "<svg", 0x000000FF},
        {"type 2 with red bars", 2, "emf", " EMF", 0x000000FF},
        {"type 3 with red bars", 3, "eps", "%!PS", 0x000000FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        const std::string path = m_files.File(std::string("vector.") + c.kind);
        Bstr name(Wide(path).c_str());
        ASSERT_EQ(m_control->ExportImageVector(name.get(), c.imageType), S_OK);
        const std::vector<unsigned char> bytes = ReadFileBytes(path);
        EXPECT_NE(std::string(bytes.begin(), bytes.end()).find(c.marker), std::string::npos);
        ExpectSymbolFile(c.kind, path, c.foreColor != 0);
    }
}

TEST_F(OutputTest, UnknownVectorTypeFailsBeforeTheFileIsOpened) {
    struct Case {
        const char* what;
        LONG imageType;
    } const cases[] = {
        {"type 4", 4},
        {"type 0 (a raster type)", 0},
        {"negative type", -1},
    };
    // The file exists with known bytes beforehand, so a write that opens or truncates it would
    // change them.
    const std::string path = m_files.File("existing.svg");
    const std::vector<unsigned char> original = {'k', 'e', 'e', 'p'};
    WriteFileBytes(path, original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bstr name(Wide(path).c_str());
        EXPECT_EQ(m_control->ExportImageVector(name.get(), c.imageType), E_FAIL);
        // The file is byte for byte unchanged: the type is checked before the file is opened.
        EXPECT_EQ(ReadFileBytes(path), original);
        const ErrorInfoSeen error = TakeErrorInfo();
        EXPECT_TRUE(error.present);
        // The same description for an unknown type, a raster type and a negative one.
        EXPECT_EQ(error.description, u"imageType names no vector image type.");
    }
}

// Exports whose file cannot be written fail with error information; a raster size that makes no
// image is refused before the file is touched.
TEST_F(OutputTest, ExportsThatWriteNoWholeFileFail) {
    const char16_t kNotWritten[] = u"The image file could not be created or written whole.";
    const char16_t kNoImage[] = u"pixelsPerModule gives no image of whole pixels that fits.";
    // Each target is made in the switch below.
    enum Target {
        kMissingFolder, // a file in a folder that does not exist
        kEmptyName,
        kFullDevice,   // /dev/full: it opens, but takes no byte
        kExistingFile, // a file that holds bytes of its own
    };
    struct Case {
        const char* what;
        Target target;
        bool raster;
        LONG pixelsPerModule; // raster exports only
        LONG imageType;
        HRESULT expected;
        const char16_t* description;
    } const cases[] = {
        {"PNG in a missing folder", kMissingFolder, true, 3, 0, STG_E_WRITEFAULT, kNotWritten},
        {"BMP in a missing folder", kMissingFolder, true, 3, 1, STG_E_WRITEFAULT, kNotWritten},
        {"PNG with an empty name", kEmptyName, true, 3, 0, STG_E_WRITEFAULT, kNotWritten},
        {"BMP (type 7) with an empty name", kEmptyName, true, 3, 7, STG_E_WRITEFAULT, kNotWritten},
        {"PNG onto a full device", kFullDevice, true, 3, 0, STG_E_WRITEFAULT, kNotWritten},
        {"BMP onto a full device", kFullDevice, true, 3, 1, STG_E_WRITEFAULT, kNotWritten},
        {"PNG with 0 pixels per module", kExistingFile, true, 0, 0, E_INVALIDARG, kNoImage},
        {"BMP with 0 pixels per module", kExistingFile, true, 0, 1, E_INVALIDARG, kNoImage},
        {"BMP with negative pixels per module", kExistingFile, true, -2, 1, E_INVALIDARG, kNoImage},
        {"BMP wider than an int", kExistingFile, true, 0x7FFFFFFF, 1, E_INVALIDARG, kNoImage},
        {"BMP of more pixels than the BMP kit holds", kExistingFile, true, 760, 1, E_INVALIDARG, kNoImage},
        {"PNG wider than libpng takes", kExistingFile, true, 20000, 0, E_INVALIDARG, kNoImage},
        {"SVG in a missing folder", kMissingFolder, false, 0, 1, STG_E_WRITEFAULT, kNotWritten},
        {"EPS with an empty name", kEmptyName, false, 0, 3, STG_E_WRITEFAULT, kNotWritten},
        {"SVG onto a full device", kFullDevice, false, 0, 1, STG_E_WRITEFAULT, kNotWritten},
        {"EMF onto a full device", kFullDevice, false, 0, 2, STG_E_WRITEFAULT, kNotWritten},
        {"EPS onto a full device", kFullDevice, false, 0, 3, STG_E_WRITEFAULT, kNotWritten},
    };
    // Files of the kExistingFile cases are filled with these bytes first; a refused size must
    // leave them as they are.
    const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path;
        switch (c.target) {
        case kMissingFolder:
            path = m_files.File("missing-folder/out.img");
            break;
        case kEmptyName:
            // The path stays empty, so the export is handed an empty name.
            break;
        case kFullDevice:
            path = "/dev/full";
            break;
        case kExistingFile:
            path = m_files.File("existing.img");
            WriteFileBytes(path, kept);
            break;
        }
        Bstr name(Wide(path).c_str());
        // Raster cases pass pixelsPerModule and imageType; vector cases pass only imageType.
        const HRESULT hr = c.raster ? m_control->ExportImageRaster(name.get(), c.pixelsPerModule, c.imageType)
                                    : m_control->ExportImageVector(name.get(), c.imageType);
        EXPECT_EQ(hr, c.expected);
        const ErrorInfoSeen error = TakeErrorInfo();
        EXPECT_TRUE(error.present);
        EXPECT_EQ(error.description, c.description);
        EXPECT_EQ(error.iid, IID_IPDF417Control);
        if (c.target == kMissingFolder) {
            // A failed write into a missing folder creates neither the folder nor the file.
            EXPECT_FALSE(std::filesystem::exists(path));
        }
        if (c.target == kExistingFile) {
            // Every refused raster size leaves the existing file untouched, which shows the size
            // is checked before the file is opened.
            EXPECT_EQ(ReadFileBytes(path), kept);
        }
    }
}

// A BMP within the writer's limit whose pixels do not fit in memory is no file failure: the call
// says that memory ran out, and the file it never opened keeps its bytes.
TEST_F(OutputTest, BmpWhosePixelsDoNotFitInMemoryReportsMemory) {
    const std::string path = m_files.File("existing.bmp");
    const std::vector<unsigned char> kept = {'k', 'e', 'e', 'p'};
    WriteFileBytes(path, kept);
    Bstr name(Wide(path).c_str());
    HRESULT hr = S_OK;
    {
        // The symbol's pixels at 100 pixels a module take far more than this (4 bytes each); nothing
        // else does.
        const quarry::testsupport::AllocationLimit limit(16 << 20);
        // At 100 pixels a module a row of 205 modules is at least 20,500 pixels, or 82,000 bytes
        // at 4 bytes each; the limit is left at the end of the block, before ReadFileBytes has to
        // allocate.
        hr = m_control->ExportImageRaster(name.get(), 100, 1);
    }
    EXPECT_EQ(hr, E_OUTOFMEMORY);
    // The error information is taken only to clear it; its contents are not checked.
    TakeErrorInfo();
    EXPECT_EQ(ReadFileBytes(path), kept);
}

TEST_F(OutputTest, UntrustedCallerGetsNoFile) {
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(m_control->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    // The option appears both in the mask and in the enabled set, which turns it on.
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    struct Case {
        const char* what;
        // Captureless lambdas, so each converts to this plain function pointer.
        HRESULT (*call)(IPDF417Control*, BSTR);
    } const cases[] = {
        {"PNG", [](IPDF417Control* c, BSTR name) { return c->ExportImageRaster(name, 3, 0); }},
        {"BMP", [](IPDF417Control* c, BSTR name) { return c->ExportImageRaster(name, 3, 1); }},
        {"SVG", [](IPDF417Control* c, BSTR name) { return c->ExportImageVector(name, 1); }},
        {"unknown vector type", [](IPDF417Control* c, BSTR name) { return c->ExportImageVector(name, 4); }},
    };
    const std::string path = m_files.File("untrusted.out");
    Bstr name(Wide(path).c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Even the unknown type 4 is refused with E_ACCESSDENIED, so the caller check comes before
        // the type check, and no file is ever created.
        EXPECT_EQ(c.call(m_control, name.get()), E_ACCESSDENIED);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    // Clearing the option lets the export through again.
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER, 0), S_OK);
    EXPECT_EQ(m_control->ExportImageVector(name.get(), 1), S_OK);
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The frame bottom of an enhanced metafile's header: the picture's height in hundredths of a
// millimetre.
int32_t EmfFrameHeight(const std::vector<unsigned char>& bytes) {
    // The header must reach the end of its frame rectangle, bytes 36 to 39; a shorter buffer gives
    // -1.
    if (bytes.size() < 40)
        return -1;
    uint32_t value = 0;
    // The four bytes are read as a little-endian value, so 0x56, 0x01, 0x00, 0x00 gives 0x156 =
    // 342.
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[36 + static_cast<size_t>(i)];
    // A bottom with the top bit set comes out negative.
    return static_cast<int32_t>(value);
}

// The line of a text file that starts with `start`, or an empty text.
std::string LineStartingWith(const std::vector<unsigned char>& bytes, const std::string& start) {
    // getline splits only at '\n', so a '\r' before it stays at the end of the line.
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    // rfind from position 0 is a starts-with test; the first line that matches is returned.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            return line;
    return "";
}

// The module height example: the picture, the clipboard and every vector file are 342 high, not
// 345 (115 would snap to 115 at 2400 dpi).
TEST_F(OutputTest, ModuleHeightIsTheDoubleProductCutTowardZero) {
    // Sets the properties of the module height example through the host's helper.
    SetModuleHeightExample(m_control);

    ComPtr<IPicture> picture;
    ASSERT_EQ(GetPicture(picture), S_OK);
    ASSERT_NE(picture.Get(), nullptr);
    OLE_YSIZE_HIMETRIC height = 0;
    ASSERT_EQ(picture->get_Height(&height), S_OK);
    // 342 hundredths of a millimetre, which the SVG below writes as 3.42mm.
    EXPECT_EQ(height, 342);

    ASSERT_EQ(m_control->CopyToClipboard(), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    // A missing metafile gives -1, so the check fails rather than dereferencing null.
    EXPECT_EQ(metafile ? EmfFrameHeight(EnhMetaFileBytes(metafile)) : -1, 342);
    EmptyClipboard();
    CloseClipboard();

    struct Case {
        const char* what;
        LONG imageType;
        const char* start; // the line that carries the symbol's height
        const char* line;
    } const cases[] = {
        {"SVG", 1, "<svg ", "height=\"3.42mm\""},
        {"enhanced metafile", 2, nullptr, nullptr},
        {"EPS", 3, "0 3", "0 342.00 rlineto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = m_files.File("height.out");
        Bstr name(Wide(path).c_str());
        ASSERT_EQ(m_control->ExportImageVector(name.get(), c.imageType), S_OK);
        const std::vector<unsigned char> bytes = ReadFileBytes(path);
        // A null start marks the EMF case, whose height comes from the header instead of a text
        // line.
        if (!c.start)
            EXPECT_EQ(EmfFrameHeight(bytes), 342);
        else
            EXPECT_NE(LineStartingWith(bytes, c.start).find(c.line), std::string::npos)
                << LineStartingWith(bytes, c.start);
    }
}

// Module widths are held only where their product with TargetDPI would overflow: 150 cm is drawn
// as 150 cm, and a length past the int range is held at INT_MAX / TargetDPI, not at one metre.
TEST_F(OutputTest, LargeModuleWidthsAreHeldOnlyWhereTheSnapWouldOverflow) {
    struct Case {
        const char* what;
        const char16_t* moduleWidth;
        LONG targetDpi;
        HRESULT expected;
        LONG pictureWidth;
    } const cases[] = {
        {"150 cm at 600 dpi: 205 modules of 149999", u"150 cm", 600, S_OK, 30749795},
        {"99999999 in at 600 dpi: held at 3579139, 845466 dots", u"99999999 in", 600, S_OK, 733723495},
        {"99999999 in at 50 dpi: 32-bit coordinates cannot hold the picture", u"99999999 in", 50, E_FAIL, 0},
    };
    LONG rows = 0, cols = 0, level = 0;
    double aspect = 0;
    ASSERT_EQ(m_control->GetActualAttributes(&rows, &cols, &level, &aspect), S_OK);
    // The expected widths depend on this: 205 modules of 149999 hundredths of a millimetre give
    // 30749795, and 205 × 3579139 gives 733723495.
    ASSERT_EQ(17 * (cols + 4) + 1, 205); // modules per row of the default symbol
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bstr width(c.moduleWidth);
        ASSERT_EQ(m_control->put_ModuleWidth(width.get()), S_OK);
        ASSERT_EQ(m_control->put_TargetDPI(c.targetDpi), S_OK);
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        ComPtr<IPicture> picture;
        // At 50 dpi the held width is about 42,949,672 a module, and 205 of them exceed the int
        // range, so the getter fails and the picture stays null.
        ASSERT_EQ(GetPicture(picture), c.expected);
        if (picture.Get()) {
            OLE_XSIZE_HIMETRIC pictureWidth = 0;
            ASSERT_EQ(picture->get_Width(&pictureWidth), S_OK);
            EXPECT_EQ(pictureWidth, c.pictureWidth);
        }
        picture.Reset();
        // The live count comes back after each case, on failure as well as on success.
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
        // Every other output takes the same sizes without leaving the int range.
        const std::string path = m_files.File("large.svg");
        Bstr name(Wide(path).c_str());
        EXPECT_EQ(m_control->ExportImageVector(name.get(), 1), S_OK);
        // EMF export and the clipboard follow the picture's result, while SVG and EPS succeed in
        // all three cases.
        EXPECT_EQ(m_control->ExportImageVector(name.get(), 2), c.expected) << "no metafile, no file";
        EXPECT_EQ(m_control->ExportImageVector(name.get(), 3), S_OK);
        EXPECT_EQ(m_control->CopyToClipboard(), c.expected);
        // Clears the error information the failing calls leave behind.
        TakeErrorInfo();
    }
}

TEST_F(OutputTest, ActualAttributesAfterAFailedColsChangeAreTheRestoredSymbols) {
    ASSERT_EQ(m_control->put_Rows(3), S_OK);
    // 60 letters, which one column in three rows cannot hold.
    Bstr text(std::u16string(60, u'a').c_str());
    ASSERT_EQ(m_control->put_Text(text.get()), S_OK);
    LONG rows = 0, cols = 0, level = 0;
    double aspect = 0;
    ASSERT_EQ(m_control->GetActualAttributes(&rows, &cols, &level, &aspect), S_OK);
    const LONG colsBefore = cols, levelBefore = level;
    const double aspectBefore = aspect;

    // One column cannot hold the text in three rows: the change is taken back and the control
    // holds no symbol until the next output encodes the restored properties.
    EXPECT_EQ(m_control->put_Cols(1), static_cast<HRESULT>(0x80500003u));
    TakeErrorInfo();
    LONG storedCols = -1;
    ASSERT_EQ(m_control->get_Cols(&storedCols), S_OK);
    // After the change is taken back, the stored Cols reads 0.
    EXPECT_EQ(storedCols, 0);

    struct Case {
        const char* what;
        bool nullRows;
        HRESULT expected;
    } const cases[] = {
        {"a missing out pointer", true, E_POINTER},
        {"the restored properties' symbol", false, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -1 in every output, so a value the call did not write shows up.
        rows = cols = level = -1;
        aspect = -1;
        // A null rows pointer fails with E_POINTER, and that case checks nothing further.
        ASSERT_EQ(m_control->GetActualAttributes(c.nullRows ? nullptr : &rows, &cols, &level, &aspect),
                  c.expected);
        if (c.expected != S_OK)
            continue;
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(cols, colsBefore);
        // More than one column, so the symbol is not the refused one-column attempt.
        EXPECT_GT(cols, 1);
        EXPECT_EQ(level, levelBefore);
        EXPECT_DOUBLE_EQ(aspect, aspectBefore);
    }
}

} // namespace
} // namespace quarrywidget_test
