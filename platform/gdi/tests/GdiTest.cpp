// The GDI layer: handle checks, brushes, mapping modes and the EMF file image that a metafile
// recording DC produces, read back record by record.
#include <gtest/gtest.h>
#include <quarry/gdi/EnhMetaFileBits.h>
#include <quarry/gdi/Gdi.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <cstdint>
#include <vector>

namespace {

// Builds the value from byte offset + 3 down to offset, so the data is read as little-endian;
// bytes.at throws for a position past the end, failing the test instead of reading outside the
// vector.
int32_t At32(const std::vector<BYTE>& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes.at(offset + i);
    return static_cast<int32_t>(value);
}

// An unknown handle reports size 0, and the empty vector then skips the second call.
std::vector<BYTE> BitsOf(HENHMETAFILE metafile) {
    std::vector<BYTE> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    if (!bytes.empty()) {
        EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data()), bytes.size());
    }
    return bytes;
}

// Record types in file order (header first, EOF last).
std::vector<int32_t> RecordTypes(const std::vector<BYTE>& bytes) {
    std::vector<int32_t> types;
    // Each EMF record starts with its type and its size in bytes; a size under 8 or one that runs
    // past the data ends the walk, so a damaged file shows up as a shorter list.
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const int32_t size = At32(bytes, at + 4);
        if (size < 8 || at + size > bytes.size())
            break;
        types.push_back(At32(bytes, at));
        at += size;
    }
    return types;
}

// The EMF record types EMR_HEADER, EMR_EOF, EMR_SETMAPMODE, EMR_SELECTOBJECT,
// EMR_CREATEBRUSHINDIRECT, EMR_DELETEOBJECT and EMR_BITBLT.
constexpr int32_t kHeader = 1, kEof = 14, kSetMapMode = 17, kSelect = 37, kCreateBrush = 39, kDelete = 40,
                  kBitBlt = 76;

TEST(GdiTest, StaleAndForeignHandlesFailInsteadOfCrashing) {
    const size_t baseline = quarry::GdiLiveObjectCount();
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_NE(brush, nullptr);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // The bounds checks further down are worked out from this 96 dpi.
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    RECT rect{0, 0, 10, 10};
    EXPECT_NE(FillRect(screen, &rect, brush), 0);

    struct Case {
        const char* name;
        bool result;
    };
    int notAnObject = 0;
    // The address of a local int, a value the GDI layer never handed out, is passed as a DC
    // handle.
    auto* foreign = reinterpret_cast<HDC>(&notAnObject);
    // Every call runs while the array is built, and the loop then checks that each one failed; 99
    // is no map mode the layer accepts, and a metafile with a file name is refused.
    const Case cases[] = {
        {"brush used as a DC", FillRect(reinterpret_cast<HDC>(brush), &rect, brush) != 0},
        {"foreign DC", FillRect(foreign, &rect, brush) != 0},
        {"null brush", FillRect(screen, &rect, nullptr) != 0},
        {"map mode on a foreign DC", SetMapMode(foreign, MM_HIMETRIC) != 0},
        {"unknown map mode", SetMapMode(screen, 99) != 0},
        {"closing the screen as a metafile", CloseEnhMetaFile(screen) != nullptr},
        {"deleting a brush as a metafile", DeleteEnhMetaFile(reinterpret_cast<HENHMETAFILE>(brush)) != 0},
        {"metafile bits of a brush",
         GetEnhMetaFileBits(reinterpret_cast<HENHMETAFILE>(brush), 0, nullptr) != 0},
        {"a metafile with a file name", CreateEnhMetaFileW(nullptr, u"x.emf", nullptr, nullptr) != nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(c.result);
    }
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0); // already released
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_FALSE(DeleteObject(brush)); // already deleted
    // Back at the baseline, so neither the screen DC nor the brush is left over.
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
}

// A brush selected into a DC cannot be deleted until another takes its place. Each SelectObject
// returns the brush it replaced, so the original is put back before the DC is released.
TEST(GdiTest, SelectedBrushIsNotDeletedUntilDeselected) {
    HDC screen = GetDC(nullptr);
    HBRUSH first = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH second = CreateSolidBrush(RGB(0, 255, 0));
    HGDIOBJ original = SelectObject(screen, first);
    ASSERT_NE(original, nullptr); // the DC's stock brush
    EXPECT_FALSE(DeleteObject(first));
    EXPECT_EQ(SelectObject(screen, second), first);
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_EQ(SelectObject(screen, original), second);
    EXPECT_TRUE(DeleteObject(second));
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST(GdiTest, MetafileRecordsHeaderDrawingAndEof) {
    const size_t baseline = quarry::GdiLiveObjectCount();
    const RECT frame{0, 0, 2540, 1270}; // 25.4 mm x 12.7 mm
    // The frame is in 0.01 mm; the description is two NUL-terminated strings followed by a closing
    // NUL.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, u"app\0picture\0");
    ASSERT_NE(dc, nullptr);
    // A new DC starts in MM_TEXT, which SetMapMode returns as the previous mode.
    EXPECT_EQ(SetMapMode(dc, MM_HIMETRIC), MM_TEXT);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT whole{0, 0, 2540, -1270};
    const RECT left{0, 0, 1270, -1270};
    const RECT right{1270, 0, 2540, -1270};
    EXPECT_NE(FillRect(dc, &whole, red), 0);
    EXPECT_NE(FillRect(dc, &left, blue), 0);
    EXPECT_NE(FillRect(dc, &right, blue), 0); // same brush: no new create or select
    EXPECT_TRUE(DeleteObject(blue));
    EXPECT_TRUE(DeleteObject(red));
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    ASSERT_NE(metafile, nullptr);
    EXPECT_EQ(GetMapMode(dc), 0); // the recording DC is gone

    const auto bytes = BitsOf(metafile);
    // One create and one select per brush, and three BitBlts, the last reusing blue; then a select
    // and one delete per brush come before the end record.
    const std::vector<int32_t> expected{kHeader,      kSetMapMode, kCreateBrush, kSelect, kBitBlt,
                                        kCreateBrush, kSelect,     kBitBlt,      kBitBlt, kSelect,
                                        kDelete,      kDelete,     kEof};
    EXPECT_EQ(RecordTypes(bytes), expected);
    EXPECT_EQ(At32(bytes, 32), 2540); // frame right
    EXPECT_EQ(At32(bytes, 36), 1270); // frame bottom
    // Header fields: offset 52 holds the record count, the low half of 56 the handle count, and 60
    // the description length in characters.
    EXPECT_EQ(At32(bytes, 52), static_cast<int32_t>(expected.size()));
    EXPECT_EQ(At32(bytes, 56) & 0xFFFF, 3); // two brush slots and the reserved entry
    EXPECT_EQ(At32(bytes, 60), 13);         // "app" NUL "picture" NUL NUL
    // Bounds: 1 inch at 96 dpi is 96 pixels, half an inch 48.
    EXPECT_EQ(At32(bytes, 8), 0);
    EXPECT_EQ(At32(bytes, 12), 0);
    // Bounds are inclusive pixels: 2540 by 1270 units are 1 by 0.5 inch, or 96 by 48 pixels at 96
    // dpi, so the last pixels are 95 and 47.
    EXPECT_EQ(At32(bytes, 16), 95);
    EXPECT_EQ(At32(bytes, 20), 47);

    std::vector<BYTE> small(bytes.size() - 1);
    // A buffer one byte short makes the call return 0.
    EXPECT_EQ(GetEnhMetaFileBits(metafile, static_cast<UINT>(small.size()), small.data()), 0u);
    EXPECT_TRUE(DeleteEnhMetaFile(metafile));
    EXPECT_FALSE(DeleteEnhMetaFile(metafile));
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
}

TEST(GdiTest, MetafileWithoutFrameTakesItFromTheBounds) {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    const RECT pixels{10, 20, 106, 68}; // MM_TEXT: device pixels
    FillRect(dc, &pixels, brush);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc); // the brush is still alive: left out cleanly
    EXPECT_TRUE(DeleteObject(brush));
    const auto bytes = BitsOf(metafile);
    EXPECT_EQ(RecordTypes(bytes).back(), kEof);
    EXPECT_EQ(At32(bytes, 60), 0); // no description
    EXPECT_EQ(At32(bytes, 64), 0);
    // Pixels 10..105 x 20..67 at 96 dpi in 0.01 mm.
    EXPECT_EQ(At32(bytes, 24), 264);
    // With no frame given, the frame is the bounds in 0.01 mm, with right and bottom one pixel
    // further out, rounded down: 10 * 2540 / 96 = 264.6 gives 264, 106 * 2540 / 96 = 2804.6 gives
    // 2804, and 68 * 2540 / 96 = 1799.2 gives 1799.
    EXPECT_EQ(At32(bytes, 28), 529);
    EXPECT_EQ(At32(bytes, 32), 2804);
    EXPECT_EQ(At32(bytes, 36), 1799);
    DeleteEnhMetaFile(metafile);
}

// A picture of count filled squares of 1 mm in a row, with a description when one is given.
HENHMETAFILE Squares(int count, LPCWSTR description) {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, description);
    SetMapMode(dc, MM_HIMETRIC);
    HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
    for (int i = 0; i < count; ++i) {
        // y runs from 0 down to -100 because y grows upward in MM_HIMETRIC.
        const RECT square{i * 100, 0, i * 100 + 100, -100};
        FillRect(dc, &square, brush);
    }
    DeleteObject(brush);
    return CloseEnhMetaFile(dc);
}

TEST(GdiTest, MetafileBytesDoNotDependOnEarlierPictures) {
    // A freed metafile's room serves the next recording: what an earlier, larger picture left in
    // it must not show in a later one.
    HENHMETAFILE first = Squares(3, nullptr);
    const std::vector<BYTE> alone = BitsOf(first);
    DeleteEnhMetaFile(first);
    struct Case {
        const char* before;
        int squares;
        LPCWSTR description;
    };
    const Case cases[] = {
        {"a larger picture with a description", 5000, u"app\0picture\0"},
        {"the same picture", 3, nullptr},
        {"an empty picture", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // A picture of another size is recorded and freed first, so the next recording can reuse
        // its room.
        DeleteEnhMetaFile(Squares(c.squares, c.description));
        HENHMETAFILE again = Squares(3, nullptr);
        EXPECT_EQ(BitsOf(again), alone);
        DeleteEnhMetaFile(again);
    }
}

TEST(GdiTest, MetafileBitsAreReadInPlace) {
    HENHMETAFILE metafile = Squares(4, u"app\0picture\0");
    std::vector<BYTE> read;
    // The callback gets the metafile's bytes and their count, and the call returns the count; the
    // copy must match what GetEnhMetaFileBits gives.
    const UINT size = quarry::ReadEnhMetaFileBits(
        metafile, [&read](const BYTE* bytes, UINT count) { read.assign(bytes, bytes + count); });
    EXPECT_EQ(read, BitsOf(metafile));
    EXPECT_EQ(size, read.size());
    HBRUSH brush = CreateSolidBrush(0);
    struct Case {
        const char* name;
        HENHMETAFILE handle;
    };
    const Case cases[] = {
        {"null", nullptr},
        {"a brush", reinterpret_cast<HENHMETAFILE>(brush)},
    };
    // A null handle, a brush and, further down, a deleted metafile each return 0 without calling
    // the callback.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool called = false;
        EXPECT_EQ(quarry::ReadEnhMetaFileBits(c.handle, [&called](const BYTE*, UINT) { called = true; }), 0u);
        EXPECT_FALSE(called);
    }
    DeleteObject(brush);
    DeleteEnhMetaFile(metafile);
    bool called = false;
    EXPECT_EQ(quarry::ReadEnhMetaFileBits(metafile, [&called](const BYTE*, UINT) { called = true; }), 0u);
    EXPECT_FALSE(called);
}

// Where the first record of a type starts, or 0 when there is none.
size_t RecordAt(const std::vector<BYTE>& bytes, int32_t type) {
    for (size_t at = 0; at + 8 <= bytes.size();) {
        const int32_t size = At32(bytes, at + 4);
        // A size under 8 would not move the walk forward, so the walk stops there.
        if (size < 8)
            break;
        if (At32(bytes, at) == type)
            return at;
        at += static_cast<size_t>(size);
    }
    // Offset 0 holds the header, so it can only mean "not found" for the BitBlt type asked for
    // here.
    return 0;
}

TEST(GdiTest, FilledRectangleBoundsTakeEveryTouchedPixel) {
    // 0.01 mm is 0.0378 screen pixels: a rectangle of 1 to 2 units touches pixel 0 only, one of
    // -3 to -1 pixel -1 only; beyond the LONG range the bounds are held at its ends, and the frame
    // these pictures (recorded without one) take from them is worked out without overflowing.
    constexpr LONG kMax = 2147483647;
    constexpr LONG kMin = -kMax - 1;
    struct Case {
        const char* name;
        int mapMode;
        POINT origin;
        RECT rect;
        // Inclusive: the MM_TEXT rectangle 10..106 by 20..68 covers pixels 10..105 and 20..67.
        RECT bounds; // inclusive
    };
    // With origin (1000, -1000), x reaches past kMax and y below kMin, and both sides are held at
    // the limit; with origin (kMax - 1, kMin + 1), the part-pixel rectangle at pixel 0 moves to
    // those values.
    const Case cases[] = {
        {"pixels", MM_TEXT, {0, 0}, {10, 20, 106, 68}, {10, 20, 105, 67}},
        {"pixels past both ends",
         MM_TEXT,
         {1000, -1000},
         {kMax - 10, kMin + 10, kMax, kMin + 20},
         {kMax, kMin, kMax, kMin}},
        {"part of a pixel", MM_HIMETRIC, {0, 0}, {1, -1, 2, -2}, {0, 0, 0, 0}},
        {"part of a pixel below zero", MM_HIMETRIC, {0, 0}, {-3, 3, -1, 1}, {-1, -1, -1, -1}},
        {"parts of pixels at the ends",
         MM_HIMETRIC,
         {kMax - 1, kMin + 1},
         {1, -1, 2, -2},
         {kMax - 1, kMin + 1, kMax - 1, kMin + 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
        SetMapMode(dc, c.mapMode);
        SetViewportOrgEx(dc, c.origin.x, c.origin.y, nullptr);
        HBRUSH brush = CreateSolidBrush(0);
        EXPECT_NE(FillRect(dc, &c.rect, brush), 0);
        DeleteObject(brush);
        HENHMETAFILE metafile = CloseEnhMetaFile(dc);
        const auto bytes = BitsOf(metafile);
        // The bounds of a BitBlt record follow its type and size, at offsets 8 to 20 from its
        // start.
        const size_t at = RecordAt(bytes, kBitBlt);
        ASSERT_NE(at, 0u);
        EXPECT_EQ(At32(bytes, at + 8), c.bounds.left);
        EXPECT_EQ(At32(bytes, at + 12), c.bounds.top);
        EXPECT_EQ(At32(bytes, at + 16), c.bounds.right);
        EXPECT_EQ(At32(bytes, at + 20), c.bounds.bottom);
        DeleteEnhMetaFile(metafile);
    }
}

} // namespace
