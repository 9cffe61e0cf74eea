// The raster device context, clip regions, saved DC states and Windows-metafile recording: pixels
// checked as ASCII rows, WMF bytes checked field by field.
#include <quarry/gdi/GdiDiagnostics.h>
#include <quarry/gdi/GdiRaster.h>
#include <quarry/gdi/GdiRegions.h>
#include <quarry/gdi/WinMetaFile.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// The background every raster DC here is created with; Rows counts any other colour as painted.
constexpr COLORREF kPaper = 0xFFFFFF;

// The pixels of a raster DC as rows of '#' (painted) and '.' (paper).
std::vector<std::string> Rows(HDC hdc) {
    std::vector<COLORREF> pixels;
    int width = 0, height = 0;
    // Pixels come back row by row, so the pixel at (x, y) is at index y * width + x.
    EXPECT_TRUE(quarry::GetRasterPixels(hdc, pixels, width, height));
    std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '.'));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (pixels[static_cast<size_t>(y * width + x)] != kPaper)
                rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    return rows;
}

// Right and bottom edges are left unpainted. With origin (2, 1) the rectangle 0..1 by 0..3 lands
// on column 2, rows 1 to 3; in MM_HIMETRIC the top 2 and bottom 0 flip to -2 and 0, then shift by
// 3 to rows 1 and 2.
TEST(GdiRasterTest, FillRectPaintsMappedPixelsInsideTheClip) {
    struct Case {
        const char* what;
        int mapMode;
        POINT origin;
        RECT rect; // logical
        bool clip; // clip to device (2, 0)-(6, 4)
        std::vector<std::string> expected;
    } const cases[] = {
        {"MM_TEXT from the origin",
         MM_TEXT,
         {0, 0},
         {1, 1, 3, 2},
         false,
         {"......", ".##...", "......", "......"}},
        {"MM_TEXT with a viewport origin",
         MM_TEXT,
         {2, 1},
         {0, 0, 1, 3},
         false,
         {"......", "..#...", "..#...", "..#..."}},
        // 2540 dpi: one hundredth of a millimetre is one pixel, y grows upward from the origin.
        {"MM_HIMETRIC, y upward",
         MM_HIMETRIC,
         {1, 3},
         {0, 2, 3, 0},
         false,
         {"......", ".###..", ".###..", "......"}},
        {"clipped to the clip region",
         MM_TEXT,
         {0, 0},
         {0, 1, 6, 3},
         true,
         {"......", "..####", "..####", "......"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDC dc = quarry::CreateRasterDC(6, 4, 2540, kPaper);
        ASSERT_NE(dc, nullptr);
        SetMapMode(dc, c.mapMode);
        SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
        if (c.clip) {
            // The region is deleted at once yet the fill stays clipped, so the DC keeps its own
            // copy; SIMPLEREGION means the clip is a single rectangle.
            HRGN region = CreateRectRgn(2, 0, 6, 4);
            EXPECT_EQ(SelectClipRgn(dc, region), SIMPLEREGION);
            DeleteObject(region);
        }
        HBRUSH brush = CreateSolidBrush(0x000000);
        EXPECT_TRUE(FillRect(dc, &c.rect, brush));
        DeleteObject(brush);
        EXPECT_EQ(Rows(dc), c.expected);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// Level 1 holds MM_TEXT, origin 0 and no clip; level 2 holds MM_HIMETRIC, origin (5, 6) and the
// region. Restoring -1 pops level 2, so asking for level 2 afterwards fails and changes nothing;
// restoring level 1 empties the stack, and a last -1 fails.
TEST(GdiRasterTest, RestoreDcBringsBackModeOriginAndClip) {
    HDC dc = quarry::CreateRasterDC(10, 10, 96, kPaper);
    ASSERT_NE(dc, nullptr);
    // Counted before the region exists, so the final check shows that the clip copies held by the
    // DC and its saves leave no live objects behind.
    const size_t liveBefore = quarry::GdiLiveObjectCount();
    EXPECT_EQ(SaveDC(dc), 1);
    SetMapMode(dc, MM_HIMETRIC);
    SetViewportOrgEx(dc, 5, 6, nullptr);
    HRGN region = CreateRectRgn(1, 2, 3, 4);
    SelectClipRgn(dc, region);
    EXPECT_EQ(SaveDC(dc), 2);
    SelectClipRgn(dc, nullptr);

    struct Case {
        const char* what;
        int level;
        BOOL restored;
        int mapMode;
        int originX;
        int clipResult; // GetClipRgn: 1 with a clip, 0 without
    } const cases[] = {
        {"the last save (-1) keeps the clip of that time", -1, TRUE, MM_HIMETRIC, 5, 1},
        {"a level that is no longer saved", 2, FALSE, MM_HIMETRIC, 5, 1},
        {"the first save by its depth", 1, TRUE, MM_TEXT, 0, 0},
        {"nothing left to restore", -1, FALSE, MM_TEXT, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RestoreDC(dc, c.level), c.restored);
        EXPECT_EQ(GetMapMode(dc), c.mapMode);
        POINT origin{};
        GetViewportOrgEx(dc, &origin);
        EXPECT_EQ(origin.x, c.originX);
        // When a clip is present, GetClipRgn copies it into region and returns 1; the box check
        // below then shows that the restored clip was the rectangle 1, 2, 3, 4.
        EXPECT_EQ(GetClipRgn(dc, region), c.clipResult);
    }
    RECT box{};
    EXPECT_EQ(GetRgnBox(region, &box), SIMPLEREGION);
    EXPECT_EQ(box.left, 1);
    EXPECT_EQ(box.bottom, 4);
    DeleteObject(region);
    EXPECT_EQ(quarry::GdiLiveObjectCount(), liveBefore);
    EXPECT_EQ(GetObjectType(dc), OBJ_MEMDC);
    DeleteDC(dc);
}

// Little-endian: the bytes 0x00, 0x03 make 0x0300, the version word checked below.
uint16_t Word(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

TEST(GdiRasterTest, WindowsMetafileIsAStandardMemoryWmf) {
    HDC dc = CreateMetaFileW(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetObjectType(dc), OBJ_METADC);
    SaveDC(dc);
    SetMapMode(dc, MM_HIMETRIC);
    HBRUSH brush = CreateSolidBrush(0x0000FF);
    const RECT rect{10, -20, 110, -320};
    FillRect(dc, &rect, brush);
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    RestoreDC(dc, -1);
    HMETAFILE metafile = CloseMetaFile(dc);
    ASSERT_NE(metafile, nullptr);
    // Called with no buffer, it gives the size in bytes; the second call must fill the buffer and
    // report the same size.
    std::vector<uint8_t> bytes(GetMetaFileBitsEx(metafile, 0, nullptr));
    ASSERT_EQ(GetMetaFileBitsEx(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_FALSE(DeleteMetaFile(metafile));

    // Header: memory metafile, 9 words, version 3, size in words, one object, largest record.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(Word(bytes, 0), 1);
    EXPECT_EQ(Word(bytes, 2), 9);
    EXPECT_EQ(Word(bytes, 4), 0x0300);
    // The file size counts 16-bit words and is split over two words, low word first.
    EXPECT_EQ(Word(bytes, 6) | (Word(bytes, 8) << 16), bytes.size() / 2);
    EXPECT_EQ(Word(bytes, 10), 1);
    // A PatBlt is 3 words of size and function plus 6 of parameters (a two-word raster operation,
    // height, width, y, x), 9 in all.
    EXPECT_EQ(Word(bytes, 12), 9); // META_PATBLT
    // The records in order: function and, for the fills, x, y, width and height (normalised).
    struct Record {
        uint16_t function;
        // The rectangle 10, -20, 110, -320 becomes x 10, y -320, width 100, height 300: the
        // smaller y and positive sizes, in logical units rather than device pixels.
        std::vector<int16_t> tail; // the last parameters, in file order
    } const expected[] = {
        {0x001E, {}},                   // SaveDC
        {0x0103, {MM_HIMETRIC}},        // SetMapMode
        {0x02FC, {0, 0xFF, 0, 0}},      // CreateBrushIndirect: solid, red, hatch 0
        {0x012D, {0}},                  // SelectObject 0
        {0x061D, {300, 100, -320, 10}}, // PatBlt: height, width, y, x
        {0x061D, {300, 100, -320, 10}}, // the brush stays selected
        {0x01F0, {0}},                  // DeleteObject 0
        {0x0127, {-1}},                 // RestoreDC -1
        {0x0000, {}},                   // end
    };
    size_t at = 18;
    for (const Record& record : expected) {
        SCOPED_TRACE(record.function);
        ASSERT_LT(at + 6, bytes.size() + 1);
        // A PatBlt gives 9 words here, so the next record starts 18 bytes further on.
        const uint32_t words = Word(bytes, at) | (Word(bytes, at + 2) << 16);
        EXPECT_EQ(Word(bytes, at + 4), record.function);
        const size_t end = at + words * 2;
        for (size_t i = 0; i < record.tail.size(); ++i)
            EXPECT_EQ(static_cast<int16_t>(Word(bytes, end - 2 * (record.tail.size() - i))), record.tail[i]);
        at = end;
    }
    // The walk, closed by the end record, must stop exactly at the last byte.
    EXPECT_EQ(at, bytes.size());
}

} // namespace
