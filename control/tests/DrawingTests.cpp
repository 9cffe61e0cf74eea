// Drawing into a host's device context and the data object's metafile picture: the symbol read
// back from a raster context's pixels and from the WMF through libwmf, then decoded.
#include "OutputReadBack.h"
#include "TestHost.h"

#include <quarry/clipboard/Clipboard.h>
#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/gdi/GdiDiagnostics.h>
#include <quarry/gdi/GdiRaster.h>
#include <quarry/gdi/GdiRegions.h>
#include <quarry/gdi/WinMetaFile.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace quarrywidget_test {
namespace {

// PaintedBox counts any pixel of another colour as painted, so the control must never paint
// exactly this colour.
constexpr COLORREF kHostColor = 0x00A0B0C0; // what the host painted before the control draws
// With no text put, the decoded symbol must read as this default text.
const char kDefaultText[] = "Zentrik PDF417 Control";

// A raster context owned by the test.
class RasterDc {
public:
    // The context starts filled with kHostColor at the given resolution.
    RasterDc(int width, int height, int dpi)
        : m_hdc(quarry::CreateRasterDC(width, height, dpi, kHostColor)) {}
    // Copying is disabled, so exactly one object deletes the context.
    ~RasterDc() { DeleteDC(m_hdc); }
    RasterDc(const RasterDc&) = delete;
    RasterDc& operator=(const RasterDc&) = delete;
    HDC get() const { return m_hdc; }
    // Reports the pixel dimensions through width and height along with the pixels.
    std::vector<COLORREF> Pixels(int& width, int& height) const {
        std::vector<COLORREF> pixels;
        quarry::GetRasterPixels(m_hdc, pixels, width, height);
        return pixels;
    }

private:
    HDC m_hdc;
};

// The box of every pixel the control painted (right and bottom excluded).
RECT PaintedBox(const std::vector<COLORREF>& pixels, int width, int height) {
    // Starts inverted (left = width, right = -1), so with nothing painted left stays greater than
    // right. One painted pixel at (3,5) gives {3,5,4,6}.
    RECT box{width, height, -1, -1};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y) * width + x] != kHostColor) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// Pixels of the bar colour black, the rest white.
quarry::testsupport::GrayImage BarsAsGray(const std::vector<COLORREF>& pixels, int width, int height,
                                          COLORREF bar) {
    // Only exact matches of the bar colour become black. Every other colour, the host's background
    // included, becomes white.
    quarry::testsupport::GrayImage image;
    image.width = width;
    image.height = height;
    for (COLORREF pixel : pixels)
        image.pixels.push_back(pixel == bar ? 0 : 255);
    return image;
}

class DrawingTest : public ControlHostTest {
protected:
    // The interfaces are raw pointers released in TearDown. The null checks there cover an ASSERT
    // that stopped SetUp early.
    void SetUp() override {
        ControlHostTest::SetUp();
        m_control = CreateControl();
        ASSERT_NE(m_control, nullptr);
        ASSERT_EQ(m_control->QueryInterface(IID_IViewObject, reinterpret_cast<void**>(&m_view)), S_OK);
    }
    void TearDown() override {
        if (m_view)
            m_view->Release();
        if (m_control)
            m_control->Release();
        ControlHostTest::TearDown();
    }
    // Draws the content aspect with no target device or draw info. The bounds are in the context's
    // logical units.
    HRESULT Draw(HDC hdc, const RECTL& bounds) {
        return m_view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr,
                            0);
    }
    // Modules per row and rows of the control's symbol.
    void SymbolSize(int& modulesPerRow, int& rows) {
        // GetActualAttributes reports the rows and columns the symbol really uses.
        LONG actualRows = 0, cols = 0, level = 0;
        double aspect = 0;
        ASSERT_EQ(m_control->GetActualAttributes(&actualRows, &cols, &level, &aspect), S_OK);
        // For example, 3 data columns give 17 * 7 + 1 = 120 modules: each codeword takes 17
        // modules and the stop pattern one more.
        modulesPerRow = 17 * (cols + 4) + 1; // start, left and right indicators, data, stop
        rows = actualRows;
    }

    IPDF417Control* m_control = nullptr;
    IViewObject* m_view = nullptr;
};

TEST_F(DrawingTest, SymbolIsCentredWithSnappedModules) {
    struct Case {
        const char* what;
        LONG targetDpi;
        int contextDpi;
        // Expected module sizes after the control snaps them for the target resolution. The 2400
        // dpi case shows the snap follows TargetDPI, not the context's 600 dpi.
        int moduleWidth; // snapped sizes in hundredths of a millimetre
        int moduleHeight;
    } const cases[] = {
        {"600 dpi", 600, 600, 50, 156},
        {"96 dpi on a 96 dpi context", 96, 96, 52, 158},
        {"2400 dpi drawn on a 600 dpi context", 2400, 600, 49, 156},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_TargetDPI(c.targetDpi), S_OK);
        int modulesPerRow = 0, rows = 0;
        SymbolSize(modulesPerRow, rows);
        // At 600 dpi this is about 0.236 pixels per hundredth of a millimetre.
        const double scale = c.contextDpi / 2540.0; // pixels per hundredth of a millimetre
        // Half the symbol's size in hundredths of a millimetre, using integer division.
        const int halfWidth = modulesPerRow * c.moduleWidth / 2;
        const int halfHeight = rows * c.moduleHeight / 2;
        // Bounds with room around the symbol and an odd width: the centre is the truncated midpoint.
        const LONG boundsWidth = static_cast<LONG>(2 * halfWidth * scale) + 41;
        const LONG boundsHeight = static_cast<LONG>(2 * halfHeight * scale) + 40;
        // The context is 30 pixels larger than the bounds, and the bounds are offset by (11,10),
        // so paint outside the bounds would show in the box.
        RasterDc dc(boundsWidth + 30, boundsHeight + 30, c.contextDpi);
        const RECTL bounds{11, 10, 11 + boundsWidth, 10 + boundsHeight};
        // The live GDI object count must return to this value after the draw: every brush and
        // region the painter makes is freed.
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        ASSERT_EQ(Draw(dc.get(), bounds), S_OK);
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore) << "brushes and regions freed";

        const int centreX = (bounds.left + bounds.right) / 2;
        const int centreY = (bounds.top + bounds.bottom) / 2;
        int width = 0, height = 0;
        const std::vector<COLORREF> pixels = dc.Pixels(width, height);
        const RECT box = PaintedBox(pixels, width, height);
        // A one-pixel tolerance absorbs rounding of the module edges.
        EXPECT_NEAR(box.left, centreX - halfWidth * scale, 1.0);
        EXPECT_NEAR(box.right, centreX + halfWidth * scale, 1.0);
        EXPECT_NEAR(box.top, centreY - halfHeight * scale, 1.0);
        EXPECT_NEAR(box.bottom, centreY + halfHeight * scale, 1.0);
        EXPECT_EQ(DecodeImage(BarsAsGray(pixels, width, height, 0x000000)), kDefaultText);
    }
}

TEST_F(DrawingTest, DrawingIsClippedToTheBoundsAndGivesTheHostItsState) {
    struct Case {
        const char* what;
        bool hostClip; // the host has a clip region of its own before the draw
    } const cases[] = {
        {"no clip region before", false},
        {"the host's clip region comes back", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RasterDc dc(1000, 500, 600);
        const RECT hostClip{0, 0, 900, 450};
        if (c.hostClip) {
            // SelectClipRgn keeps its own copy, so the region can be deleted at once.
            HRGN region = CreateRectRgn(hostClip.left, hostClip.top, hostClip.right, hostClip.bottom);
            ASSERT_EQ(SelectClipRgn(dc.get(), region), SIMPLEREGION);
            DeleteObject(region);
        }
        // The symbol (more than 1200 pixels wide) is wider than these bounds.
        const RECTL bounds{300, 100, 700, 400};
        ASSERT_EQ(Draw(dc.get(), bounds), S_OK);

        int width = 0, height = 0;
        const std::vector<COLORREF> pixels = dc.Pixels(width, height);
        const RECT box = PaintedBox(pixels, width, height);
        // The symbol is wider than the bounds, so its painted width is cut exactly at 300 and 700.
        // Vertically it fits inside.
        EXPECT_EQ(box.left, 300);
        EXPECT_EQ(box.right, 700);
        EXPECT_GT(box.top, 100);
        EXPECT_LT(box.bottom, 400);

        // After the draw the host's state must be back: MM_TEXT mapping and a viewport origin of
        // (0,0).
        EXPECT_EQ(GetMapMode(dc.get()), MM_TEXT);
        POINT origin{-1, -1};
        ASSERT_TRUE(GetViewportOrgEx(dc.get(), &origin));
        EXPECT_EQ(origin.x, 0);
        EXPECT_EQ(origin.y, 0);
        HRGN probe = CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn returns 1 and copies the region into probe when a clip region is selected,
        // and 0 when none is.
        const int hasClip = GetClipRgn(dc.get(), probe);
        RECT clip{};
        GetRgnBox(probe, &clip);
        DeleteObject(probe);
        EXPECT_EQ(hasClip, c.hostClip ? 1 : 0);
        if (c.hostClip) {
            EXPECT_EQ(clip.left, hostClip.left);
            EXPECT_EQ(clip.right, hostClip.right);
            EXPECT_EQ(clip.bottom, hostClip.bottom);
        }
    }
}

TEST_F(DrawingTest, ColoursAndModuleWidthTextReachTheScreen) {
    struct Case {
        const char* what;
        OLE_COLOR foreColor;
        OLE_COLOR backColor;
        const char16_t* moduleWidth;
        COLORREF bar;
        COLORREF background;
    } const cases[] = {
        {"red bars from the OLE colour 0x000000FF", 0x000000FF, 0x00FFFFFF, u"20 mils", 0x0000FF, 0xFFFFFF},
        {"system colours translated (window text on window)", 0x80000008, 0x80000005, u"20 mils", 0x000000,
         0xFFFFFF},
        {"a module width of letters only stays at its text; 20 mils are drawn", 0, 0x00FFFFFF, u"wide",
         0x000000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        ASSERT_EQ(m_control->put_BackColor(c.backColor), S_OK);
        Bstr width(c.moduleWidth);
        // The status is not checked: for "wide" the case expects the text to stay while 20 mils
        // are drawn.
        m_control->put_ModuleWidth(width.get());
        int modulesPerRow = 0, rows = 0;
        SymbolSize(modulesPerRow, rows);
        // The square's side is the symbol width at 50 hundredths of a millimetre per module and
        // 600 dpi, plus 40. For example, 120 modules give 1417 + 40 = 1457.
        const LONG side = static_cast<LONG>(modulesPerRow * 50 * 600 / 2540.0) + 40;
        RasterDc dc(side, side, 600);
        ASSERT_EQ(Draw(dc.get(), RECTL{0, 0, side, side}), S_OK);
        int w = 0, h = 0;
        const std::vector<COLORREF> pixels = dc.Pixels(w, h);
        const RECT box = PaintedBox(pixels, w, h);
        // 20 mils snap to 50 at 600 dpi.
        EXPECT_NEAR(box.right - box.left, modulesPerRow * 50 * 600 / 2540.0, 2.0);
        // Each pixel must be the host colour, the bar colour or the background colour, so no
        // blended colours may appear.
        for (COLORREF pixel : pixels)
            ASSERT_TRUE(pixel == kHostColor || pixel == c.bar || pixel == c.background) << std::hex << pixel;
        // Decodes by the case's bar colour, so red bars read as black and everything else as
        // white.
        EXPECT_EQ(DecodeImage(BarsAsGray(pixels, w, h, c.bar)), kDefaultText);
    }
}

// A metafile context is drawn into as it comes: the records are read back by libwmf. (emf2svg
// ignores a recorded viewport origin, which the painter sets, so an enhanced-metafile context is
// not read back this way; it receives the same calls.)
TEST_F(DrawingTest, MetafileContextRecordsTheSymbolAsItComes) {
    // A null file name records the metafile in memory.
    HDC dc = CreateMetaFileW(nullptr);
    ASSERT_NE(dc, nullptr);
    ASSERT_EQ(Draw(dc, RECTL{0, 0, 2000, 1000}), S_OK);
    HMETAFILE metafile = CloseMetaFile(dc);
    ASSERT_NE(metafile, nullptr);
    // Called with a zero size, GetMetaFileBitsEx returns the size needed; the second call copies
    // the records.
    std::vector<unsigned char> bits(GetMetaFileBitsEx(metafile, 0, nullptr));
    GetMetaFileBitsEx(metafile, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(metafile);
    TempFolder folder;
    const std::string path = folder.File("drawn.wmf");
    WriteFileBytes(path, bits);
    RgbImage image;
    std::string message;
    // On failure, ReadBackRgb's message explains why the WMF could not be read back.
    ASSERT_TRUE(ReadBackRgb("wmf", path, image, message)) << message;
    EXPECT_EQ(DecodeRgb(image), kDefaultText);
}

TEST_F(DrawingTest, OutputsStayInRangeWhateverTheModuleWidthText) {
    struct Case {
        const char* what;
        const char16_t* moduleWidth;
    } const cases[] = {
        {"a module width of kilometres", u"99999999999 mm"},
        {"a negative module width", u"-5 mm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bstr width(c.moduleWidth);
        // A text the control refuses is skipped. For an accepted extreme width, the draw and the
        // picture must each leave no GDI objects behind.
        if (FAILED(m_control->put_ModuleWidth(width.get()))) {
            TakeErrorInfo();
            continue; // not a length text: the default width stays
        }
        RasterDc dc(200, 100, 600);
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        EXPECT_EQ(Draw(dc.get(), RECTL{0, 0, 200, 100}), S_OK);
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
        ComPtr<IPictureDisp> picture;
        const HRESULT pictured = m_control->get_Picture(picture.Receive());
        // The picture may fail with E_FAIL for such widths; any other status fails the test.
        EXPECT_TRUE(pictured == S_OK || pictured == E_FAIL) << std::hex << pictured;
        // The picture is released before the count is compared, so objects it held are counted as
        // freed.
        picture.Reset();
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
    }
}

TEST_F(DrawingTest, BoundsNearTheIntLimitsAreCentredWithoutOverflow) {
    struct Case {
        const char* what;
        RECTL bounds;
        // For example, (181 + INT_MAX) / 2 = 2147483828 / 2 = 1073741914. That sum leaves 32 bits,
        // so it must be formed wider. INT_MIN + INT_MAX = -1 halves to 0 when truncated toward
        // zero.
        LONG centre; // of both axes: the midpoint, truncated toward zero
    } const cases[] = {
        {"181 to INT_MAX", {181, 181, INT_MAX, INT_MAX}, 1073741914},
        {"the whole int range", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, 0},
        {"INT_MIN to -181", {INT_MIN, INT_MIN, -181, -181}, -1073741914},
        {"two units above INT_MIN", {INT_MIN, INT_MIN, INT_MIN + 2, INT_MIN + 2}, INT_MIN + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A metafile context takes the bounds as they come and keeps the origin the painter set.
        HDC recorder = CreateMetaFileW(nullptr);
        ASSERT_NE(recorder, nullptr);
        EXPECT_EQ(Draw(recorder, c.bounds), S_OK);
        POINT origin{};
        ASSERT_TRUE(GetViewportOrgEx(recorder, &origin));
        EXPECT_EQ(origin.x, c.centre);
        EXPECT_EQ(origin.y, c.centre);
        DeleteMetaFile(CloseMetaFile(recorder));
        // An enhanced-metafile context only has to accept the same bounds without failing.
        HDC enhanced = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(enhanced, nullptr);
        EXPECT_EQ(Draw(enhanced, c.bounds), S_OK);
        DeleteEnhMetaFile(CloseEnhMetaFile(enhanced));

        // The raster context gets the same extreme bounds and must free every GDI object it
        // creates.
        RasterDc dc(300, 200, 600);
        const size_t liveBefore = quarry::GdiLiveObjectCount();
        EXPECT_EQ(Draw(dc.get(), c.bounds), S_OK);
        EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
    }
}

// Modules far wider than any bounds: sizes and positions leave 32 bits and are still drawn.
TEST_F(DrawingTest, ModulesBeyondTheIntRangeAreDrawnAndClipped) {
    // A huge module width at TargetDPI 50 pushes module sizes and positions past 32 bits.
    Bstr width(u"99999999 in");
    ASSERT_EQ(m_control->put_ModuleWidth(width.get()), S_OK);
    ASSERT_EQ(m_control->put_TargetDPI(50), S_OK);
    RasterDc dc(200, 100, 600);
    const size_t liveBefore = quarry::GdiLiveObjectCount();
    ASSERT_EQ(Draw(dc.get(), RECTL{0, 0, 200, 100}), S_OK);
    EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
    int w = 0, h = 0;
    const std::vector<COLORREF> pixels = dc.Pixels(w, h);
    // The centre of the bounds falls on the symbol: it covers them whole.
    const RECT box = PaintedBox(pixels, w, h);
    // The painted area spans the whole width of the 200-pixel bounds.
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 200);
}

// The module height example drawn at 2540 dpi (one pixel per hundredth of a millimetre): three
// rows 342 pixels high, not 345.
TEST_F(DrawingTest, ModuleHeightIsTheDoubleProductCutTowardZero) {
    SetModuleHeightExample(m_control);
    int modulesPerRow = 0, rows = 0;
    SymbolSize(modulesPerRow, rows);
    ASSERT_EQ(rows, 3);
    // With 49 pixels per module the symbol width is exact at 2540 dpi; 40 pixels of margin are
    // added.
    const LONG side = modulesPerRow * 49 + 40; // 50 snaps to 49 at 2400 dpi
    RasterDc dc(side, 400, 2540);
    ASSERT_EQ(Draw(dc.get(), RECTL{0, 0, side, 400}), S_OK);
    int w = 0, h = 0;
    const std::vector<COLORREF> pixels = dc.Pixels(w, h);
    const RECT box = PaintedBox(pixels, w, h);
    // The three rows must add up to 342 pixels, within one pixel.
    EXPECT_NEAR(box.bottom - box.top, 342, 1);
    EXPECT_NEAR(box.right - box.left, modulesPerRow * 49, 1);
}

TEST_F(DrawingTest, DrawingAfterAFailedChangeShowsTheRestoredSymbol) {
    ASSERT_EQ(m_control->put_Rows(3), S_OK);
    Bstr text(u"restored text of the control");
    ASSERT_EQ(m_control->put_Text(text.get()), S_OK);
    // Putting one column fails with 0x80500003 after three rows and a new text were accepted.
    EXPECT_EQ(m_control->put_Cols(1), static_cast<HRESULT>(0x80500003u));
    TakeErrorInfo();
    int modulesPerRow = 0, rows = 0;
    SymbolSize(modulesPerRow, rows);
    const LONG width = static_cast<LONG>(modulesPerRow * 50 * 600 / 2540.0) + 40;
    RasterDc dc(width, 300, 600);
    ASSERT_EQ(Draw(dc.get(), RECTL{0, 0, width, 300}), S_OK);
    int w = 0, h = 0;
    const std::vector<COLORREF> pixels = dc.Pixels(w, h);
    // The drawing must show the text from before the failed put, so that put left the rows and
    // text in place.
    EXPECT_EQ(DecodeImage(BarsAsGray(pixels, w, h, 0x000000)), "restored text of the control");
}

// ---------------------------------------------------------------- the data object

class DataObjectTest : public ControlHostTest {
protected:
    void SetUp() override {
        ControlHostTest::SetUp();
        m_control = CreateControl();
        ASSERT_NE(m_control, nullptr);
        ASSERT_EQ(m_control->QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&m_data)), S_OK);
    }
    void TearDown() override {
        if (m_data)
            m_data->Release();
        if (m_control)
            m_control->Release();
        ControlHostTest::TearDown();
    }
    IPDF417Control* m_control = nullptr;
    IDataObject* m_data = nullptr;
};

// Only the tymed bits decide whether a request is served, whatever the clipboard format number.
TEST_F(DataObjectTest, OnlyMetafilePictureRequestsAreServed) {
    struct Case {
        const char* what;
        DWORD tymed;
        bool nullMedium;
        HRESULT expected;
    } const cases[] = {
        {"global memory only", TYMED_HGLOBAL, false, DV_E_FORMATETC},
        {"enhanced metafile only", TYMED_ENHMF, false, DV_E_FORMATETC},
        {"metafile picture among others", TYMED_HGLOBAL | TYMED_MFPICT, false, S_OK},
        {"no medium to fill", TYMED_MFPICT, true, E_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FORMATETC format{CF_ENHMETAFILE, nullptr, DVASPECT_CONTENT, -1,
                         c.tymed}; // the format number is not looked at
        STGMEDIUM medium{};
        // A sentinel tymed: a failed GetData must reset it to TYMED_NULL with no handle.
        medium.tymed = 99;
        // A null medium fails with E_POINTER; a tymed without TYMED_MFPICT fails with
        // DV_E_FORMATETC.
        ASSERT_EQ(m_data->GetData(&format, c.nullMedium ? nullptr : &medium), c.expected);
        if (c.nullMedium)
            continue;
        if (c.expected != S_OK) {
            EXPECT_EQ(medium.tymed, TYMED_NULL);
            EXPECT_EQ(medium.hGlobal, nullptr);
            continue;
        }
        ASSERT_EQ(medium.tymed, TYMED_MFPICT);
        auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
        ASSERT_NE(picture, nullptr);
        // The default picture is 5080 by 5080 in MM_HIMETRIC units, two inches square.
        EXPECT_EQ(picture->mm, MM_HIMETRIC);
        EXPECT_EQ(picture->xExt, 5080);
        EXPECT_EQ(picture->yExt, 5080);
        // The caller owns the metafile and the global block, so it deletes the metafile, unlocks
        // the block and then frees it.
        EXPECT_TRUE(DeleteMetaFile(picture->hMF));
        GlobalUnlock(medium.hMetaFilePict);
        GlobalFree(medium.hMetaFilePict);
    }
}

// The height of the first rectangle (the symbol's background) that a Windows metafile fills with
// PatBlt, in its logical units; -1 when there is none.
int FirstPatBltHeight(const std::vector<unsigned char>& bits) {
    // Reads a little-endian 16-bit word at a byte offset.
    const auto word = [&bits](size_t at) { return static_cast<unsigned>(bits[at] | (bits[at + 1] << 8)); };
    const unsigned kPatBlt = 0x061D;
    // The standard Windows metafile header is 9 words, 18 bytes long.
    size_t at = 18; // after the header
    while (at + 6 <= bits.size()) {
        // The record size, in 16-bit words, is stored as two words, low word first.
        const size_t words = word(at) | (static_cast<size_t>(word(at + 2)) << 16);
        // A size under 3 words or a record running past the end stops the scan, which then returns
        // -1.
        if (words < 3 || at + 2 * words > bits.size())
            break;
        // Parameters in reverse order: raster operation (two words), height, width, y, x.
        if (word(at + 4) == kPatBlt && words >= 9)
            return static_cast<int16_t>(word(at + 10));
        // Steps to the next record by the size in bytes.
        at += 2 * words;
    }
    return -1;
}

// The module height example: the data object's symbol is 342 high, not 345.
TEST_F(DataObjectTest, ModuleHeightIsTheDoubleProductCutTowardZero) {
    SetModuleHeightExample(m_control);
    FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    STGMEDIUM medium{};
    ASSERT_EQ(m_data->GetData(&format, &medium), S_OK);
    auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
    ASSERT_NE(picture, nullptr);
    std::vector<unsigned char> bits(GetMetaFileBitsEx(picture->hMF, 0, nullptr));
    GetMetaFileBitsEx(picture->hMF, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(picture->hMF);
    GlobalUnlock(medium.hMetaFilePict);
    GlobalFree(medium.hMetaFilePict);
    // The first PatBlt record is the symbol's background, and its height is 342 logical units.
    EXPECT_EQ(FirstPatBltHeight(bits), 342);
}

TEST_F(DataObjectTest, MetafileIsReadByLibwmfAndDecodes) {
    struct Case {
        const char* what;
        OLE_COLOR foreColor;
        bool red; // red bars and no black ones, else black bars and no red ones
    } const cases[] = {
        {"black bars", 0, false},
        {"red bars", 0x000000FF, true},
    };
    IOleObject* object = nullptr;
    ASSERT_EQ(m_control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&object)), S_OK);
    // The extent set here, in HIMETRIC units, becomes the picture's xExt and yExt.
    SIZEL extent{9000, 3000};
    ASSERT_EQ(object->SetExtent(DVASPECT_CONTENT, &extent), S_OK);
    object->Release();
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(m_control->put_ForeColor(c.foreColor), S_OK);
        FORMATETC format{CF_METAFILEPICT, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
        STGMEDIUM medium{};
        ASSERT_EQ(m_data->GetData(&format, &medium), S_OK);
        auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->xExt, 9000);
        EXPECT_EQ(picture->yExt, 3000);
        std::vector<unsigned char> bits(GetMetaFileBitsEx(picture->hMF, 0, nullptr));
        // The metafile must hold more than its 18-byte header.
        ASSERT_GT(bits.size(), 18u);
        // The second call returns the number of bytes copied, which must be the full size.
        ASSERT_EQ(GetMetaFileBitsEx(picture->hMF, static_cast<UINT>(bits.size()), bits.data()), bits.size());
        DeleteMetaFile(picture->hMF);
        GlobalUnlock(medium.hMetaFilePict);
        GlobalFree(medium.hMetaFilePict);

        // Both cases write to the same file in the folder, each one overwriting the last.
        const std::string path = folder.File("picture.wmf");
        WriteFileBytes(path, bits);
        RgbImage image;
        std::string message;
        ASSERT_TRUE(ReadBackRgb("wmf", path, image, message)) << message;
        // Red bars must leave no black ones and black bars no red ones: ForeColor reaches the
        // metafile.
        const BarColours colours = CountBarColours(image);
        EXPECT_EQ(colours.red > 0, c.red);
        EXPECT_EQ(colours.black > 0, !c.red);
        EXPECT_EQ(DecodeRgb(image), kDefaultText);
    }
}

} // namespace
} // namespace quarrywidget_test
