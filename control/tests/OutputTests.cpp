// The control's outputs made by the encoder's writers: the Picture property, the clipboard and
// the image files, each read back by an independent program and decoded; the untrusted-caller
// refusal; the actual attributes after a failed change.
#include "OutputReadBack.h"
#include "TestHost.h"

#include <quarry/clipboard/Clipboard.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quarrywidget_test {
namespace {

const char kDefaultText[] = "Zentrik PDF417 Control";

std::vector<unsigned char> EnhMetaFileBytes(HENHMETAFILE metafile) {
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    if (!bytes.empty())
        GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    return bytes;
}

class OutputTest : public ControlHostTest {
protected:
    void SetUp() override {
        ControlHostTest::SetUp();
        m_control = CreateControl();
        ASSERT_NE(m_control, nullptr);
    }
    void TearDown() override {
        if (m_control)
            m_control->Release();
        ControlHostTest::TearDown();
    }
    // Reads a file back with an independent program; expects the default text and bars of the
    // wanted colour.
    void ExpectSymbolFile(const std::string& kind, const std::string& path, bool red) {
        RgbImage image;
        std::string message;
        ASSERT_TRUE(ReadBackRgb(kind, path, image, message)) << message;
        const BarColours colours = CountBarColours(image);
        EXPECT_EQ(colours.red > 0, red);
        EXPECT_EQ(colours.black > 0, !red);
        EXPECT_EQ(DecodeRgb(image), kDefaultText);
    }

    // The Picture property as an IPicture: the getter's result, and the picture when it gave one.
    HRESULT GetPicture(ComPtr<IPicture>& picture) {
        picture.Reset();
        ComPtr<IPictureDisp> pictureDisp;
        const HRESULT hr = m_control->get_Picture(pictureDisp.Receive());
        if (SUCCEEDED(hr)) {
            EXPECT_EQ(pictureDisp->QueryInterface(IID_IPicture, picture.ReceiveVoid()), S_OK);
        }
        return hr;
    }

    IPDF417Control* m_control = nullptr;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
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
        WriteFileBytes(path, EnhMetaFileBytes(reinterpret_cast<HENHMETAFILE>(handle)));
        ExpectSymbolFile("emf", path, c.red);
        picture.Reset();
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore) << "the picture deleted its metafile";
    }
    EXPECT_EQ(m_control->get_Picture(nullptr), E_POINTER);
}

TEST_F(OutputTest, CopyToClipboardPlacesTheMetafileAndIgnoresABusyClipboard) {
    struct Case {
        const char* what;
        bool busy; // another owner holds the clipboard open
        OLE_COLOR foreColor;
    } const cases[] = {
        {"red bars on a free clipboard", false, 0x000000FF},
        {"busy clipboard: S_OK, nothing placed, nothing leaked", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        ASSERT_TRUE(OpenClipboard(nullptr));
        EmptyClipboard();
        CloseClipboard();
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        HWND otherOwner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5150));
        if (c.busy) {
            ASSERT_TRUE(OpenClipboard(otherOwner));
        }
        EXPECT_EQ(m_control->CopyToClipboard(), S_OK);
        if (c.busy) {
            EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
            EXPECT_FALSE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
            CloseClipboard();
            continue;
        }
        ASSERT_TRUE(OpenClipboard(nullptr));
        HENHMETAFILE metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
        ASSERT_NE(metafile, nullptr);
        const std::string path = m_files.File("clipboard.emf");
        WriteFileBytes(path, EnhMetaFileBytes(metafile));
        EmptyClipboard();
        CloseClipboard();
        ExpectSymbolFile("emf", path, true);
    }
}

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
        const std::string path = m_files.File(std::string("raster-") + std::to_string(c.imageType) + ".img");
        Bstr name(Wide(path).c_str());
        ASSERT_EQ(m_control->ExportImageRaster(name.get(), 3, c.imageType), S_OK);
        const std::vector<unsigned char> bytes = ReadFileBytes(path);
        const std::string signature(c.signature);
        ASSERT_GE(bytes.size(), signature.size());
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(signature.size())), signature);
        ExpectSymbolFile(c.kind, path, c.foreColor != 0);
    }
}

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
    const std::string path = m_files.File("existing.svg");
    const std::vector<unsigned char> original = {'k', 'e', 'e', 'p'};
    WriteFileBytes(path, original);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bstr name(Wide(path).c_str());
        EXPECT_EQ(m_control->ExportImageVector(name.get(), c.imageType), E_FAIL);
        EXPECT_EQ(ReadFileBytes(path), original);
    }
    Bstr unwritable(Wide(m_files.File("missing-folder/out.svg")).c_str());
    EXPECT_EQ(m_control->ExportImageVector(unwritable.get(), 1), E_FAIL);
}

TEST_F(OutputTest, UntrustedCallerGetsNoFile) {
    ComPtr<IObjectSafety> safety;
    ASSERT_EQ(m_control->QueryInterface(IID_IObjectSafety, safety.ReceiveVoid()), S_OK);
    ASSERT_EQ(safety->SetInterfaceSafetyOptions(IID_IDispatch, INTERFACESAFE_FOR_UNTRUSTED_CALLER,
                                                INTERFACESAFE_FOR_UNTRUSTED_CALLER),
              S_OK);
    struct Case {
        const char* what;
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
    if (bytes.size() < 40)
        return -1;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes[36 + static_cast<size_t>(i)];
    return static_cast<int32_t>(value);
}

// The line of a text file that starts with `start`, or an empty text.
std::string LineStartingWith(const std::vector<unsigned char>& bytes, const std::string& start) {
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(in, line);)
        if (line.rfind(start, 0) == 0)
            return line;
    return "";
}

// The module height example: the picture, the clipboard and every vector file are 342 high, not
// 345 (115 would snap to 115 at 2400 dpi).
TEST_F(OutputTest, ModuleHeightIsTheDoubleProductCutTowardZero) {
    SetModuleHeightExample(m_control);

    ComPtr<IPicture> picture;
    ASSERT_EQ(GetPicture(picture), S_OK);
    ASSERT_NE(picture.Get(), nullptr);
    OLE_YSIZE_HIMETRIC height = 0;
    ASSERT_EQ(picture->get_Height(&height), S_OK);
    EXPECT_EQ(height, 342);

    ASSERT_EQ(m_control->CopyToClipboard(), S_OK);
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto* metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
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
    ASSERT_EQ(17 * (cols + 4) + 1, 205); // modules per row of the default symbol
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bstr width(c.moduleWidth);
        ASSERT_EQ(m_control->put_ModuleWidth(width.get()), S_OK);
        ASSERT_EQ(m_control->put_TargetDPI(c.targetDpi), S_OK);
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        ComPtr<IPicture> picture;
        ASSERT_EQ(GetPicture(picture), c.expected);
        if (picture.Get()) {
            OLE_XSIZE_HIMETRIC pictureWidth = 0;
            ASSERT_EQ(picture->get_Width(&pictureWidth), S_OK);
            EXPECT_EQ(pictureWidth, c.pictureWidth);
        }
        picture.Reset();
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
        // Every other output takes the same sizes without leaving the int range.
        const std::string path = m_files.File("large.svg");
        Bstr name(Wide(path).c_str());
        EXPECT_EQ(m_control->ExportImageVector(name.get(), 1), S_OK);
        EXPECT_EQ(m_control->ExportImageVector(name.get(), 2), S_OK);
        EXPECT_EQ(m_control->ExportImageVector(name.get(), 3), S_OK);
        EXPECT_EQ(m_control->CopyToClipboard(), c.expected);
    }
}

TEST_F(OutputTest, ActualAttributesAfterAFailedColsChangeAreTheRestoredSymbols) {
    ASSERT_EQ(m_control->put_Rows(3), S_OK);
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
        rows = cols = level = -1;
        aspect = -1;
        ASSERT_EQ(m_control->GetActualAttributes(c.nullRows ? nullptr : &rows, &cols, &level, &aspect),
                  c.expected);
        if (c.expected != S_OK)
            continue;
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(cols, colsBefore);
        EXPECT_GT(cols, 1);
        EXPECT_EQ(level, levelBefore);
        EXPECT_DOUBLE_EQ(aspect, aspectBefore);
    }
}

} // namespace
} // namespace quarrywidget_test
