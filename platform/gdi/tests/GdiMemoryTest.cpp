// The GDI calls with memory running out: every allocation from the n-th on refused, and the n-th
// alone, for each n. No call lets an exception out; each fails as its header says. A picture whose
// every call reported success is the whole picture, and nothing is left alive after a failure.
#include <gtest/gtest.h>
#include <quarry/AllocationWalk.h>
#include <quarry/gdi/BmpKit.h>
#include <quarry/gdi/Gdi.h>
#include <quarry/gdi/GdiDiagnostics.h>
#include <quarry/gdi/GdiRaster.h>
#include <quarry/gdi/GdiRegions.h>
#include <quarry/gdi/WinMetaFile.h>

#include <quarry/TestFiles.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace {

using quarry::testsupport::WalkBothWays;

// Runs the calls in order while each succeeds (without a container, which would allocate).
template <class... Calls> bool AllSucceed(Calls... calls) {
    return (calls() && ...);
}

// What a drawing made: a picture or a pixel, read and freed after the run.
struct Drawing {
    HENHMETAFILE enhanced = nullptr;
    HMETAFILE windows = nullptr;
    COLORREF pixel = CLR_INVALID;
    int screenDots = 0;
};

std::vector<BYTE> Collect(const Drawing& drawing) {
    std::vector<BYTE> bytes;
    if (drawing.enhanced) {
        bytes.resize(GetEnhMetaFileBits(drawing.enhanced, 0, nullptr));
        GetEnhMetaFileBits(drawing.enhanced, static_cast<UINT>(bytes.size()), bytes.data());
        DeleteEnhMetaFile(drawing.enhanced);
    } else if (drawing.windows) {
        bytes.resize(GetMetaFileBitsEx(drawing.windows, 0, nullptr));
        GetMetaFileBitsEx(drawing.windows, static_cast<UINT>(bytes.size()), bytes.data());
        DeleteMetaFile(drawing.windows);
    } else if (drawing.pixel != CLR_INVALID) {
        bytes.assign({BYTE(drawing.pixel), BYTE(drawing.pixel >> 8), BYTE(drawing.pixel >> 16)});
    } else if (drawing.screenDots != 0) {
        bytes.assign(1, static_cast<BYTE>(drawing.screenDots));
    }
    return bytes;
}

// Draws two brushes into a recording DC with every state call the recorders know. The DC is
// closed into a picture only when every call succeeded; otherwise it is deleted.
template <class Close> bool DrawInto(HDC dc, Close close) {
    if (!dc)
        return false;
    HBRUSH dark = CreateSolidBrush(RGB(0, 0, 0));
    HBRUSH light = CreateSolidBrush(RGB(255, 255, 255));
    bool lightDeleted = false;
    const RECT whole{0, 0, 400, -200};
    const RECT bar{10, -10, 40, -190};
    const bool drawn =
        dark && light &&
        AllSucceed([&] { return SetMapMode(dc, MM_HIMETRIC) != 0; },
                   [&] { return SetViewportOrgEx(dc, 3, 4, nullptr) != 0; },
                   [&] { return FillRect(dc, &whole, light) != 0; }, [&] { return SaveDC(dc) != 0; },
                   [&] { return SelectObject(dc, dark) != nullptr; },
                   [&] { return FillRect(dc, &bar, dark) != 0; }, [&] { return RestoreDC(dc, -1) != 0; },
                   [&] { return (lightDeleted = DeleteObject(light) != 0); },
                   [&] { return FillRect(dc, &whole, dark) != 0; }, [&] { return close(); });
    if (!drawn)
        DeleteDC(dc);
    if (light && !lightDeleted)
        DeleteObject(light);
    if (dark)
        DeleteObject(dark);
    return drawn;
}

Drawing EnhancedMetafile() {
    const RECT frame{0, 0, 400, 200};
    Drawing drawing;
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, u"walk\0picture\0");
    DrawInto(dc, [&] { return (drawing.enhanced = CloseEnhMetaFile(dc)) != nullptr; });
    return drawing;
}

Drawing WindowsMetafile() {
    Drawing drawing;
    HDC dc = CreateMetaFileW(nullptr);
    DrawInto(dc, [&] { return (drawing.windows = CloseMetaFile(dc)) != nullptr; });
    return drawing;
}

Drawing ClippedRaster() {
    Drawing drawing;
    HDC dc = quarry::CreateRasterDC(40, 20, 96, RGB(255, 255, 255));
    HRGN clip = CreateRectRgn(2, 2, 30, 15);
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    const RECT rect{0, 0, 40, 20};
    if (dc && clip && copy && brush &&
        AllSucceed([&] { return SelectClipRgn(dc, clip) == SIMPLEREGION; },
                   [&] { return GetClipRgn(dc, copy) == 1; },
                   [&] { return FillRect(dc, &rect, brush) != 0; }))
        drawing.pixel = GetPixel(dc, 5, 5);
    for (HGDIOBJ object :
         {static_cast<HGDIOBJ>(clip), static_cast<HGDIOBJ>(copy), static_cast<HGDIOBJ>(brush)})
        if (object)
            DeleteObject(object);
    if (dc)
        DeleteDC(dc);
    return drawing;
}

Drawing Screen() {
    Drawing drawing;
    if (HDC screen = GetDC(nullptr)) {
        drawing.screenDots = GetDeviceCaps(screen, LOGPIXELSX);
        ReleaseDC(nullptr, screen);
    }
    return drawing;
}

TEST(GdiMemoryTest, EveryDrawingIsWholeOrFailsWithoutLeavingAnything) {
    struct Case {
        const char* name;
        Drawing (*draw)();
    };
    const Case cases[] = {
        {"an enhanced metafile", EnhancedMetafile},
        {"a Windows metafile", WindowsMetafile},
        {"a clipped raster DC", ClippedRaster},
        {"the screen DC", Screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t baseline = quarry::GdiLiveObjectCount();
        const std::vector<BYTE> whole = Collect(c.draw());
        ASSERT_FALSE(whole.empty());
        WalkBothWays(c.draw, [&](const Drawing& drawing, bool refused) {
            const std::vector<BYTE> bytes = Collect(drawing);
            if (!bytes.empty()) {
                EXPECT_TRUE(bytes == whole) << "a picture whose every call succeeded is not whole";
            } else {
                EXPECT_TRUE(refused);
            }
            EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
        });
    }
}

TEST(GdiMemoryTest, BmpKitTakesItsMemoryBeforeTheFileIsOpened) {
    quarry::testsupport::TempFolder folder;
    const std::string path = folder.File("kept.bmp");
    const std::vector<unsigned char> old = {'o', 'l', 'd'};
    quarry::bmpkit::BmpImage image;
    ASSERT_TRUE(image.SetBitDepth(8));
    ASSERT_TRUE(image.SetSize(9, 5));
    ASSERT_TRUE(image.WriteToFile(path.c_str()));
    const auto whole = quarry::testsupport::ReadFileBytes(path);
    quarry::testsupport::WriteFileBytes(path, old);
    // 1 written, -1 memory ran out for a buffer of the kit's, else the errno of a failed write: the
    // C library's own memory (the file's stream) runs out as ENOMEM, before the file is opened.
    WalkBothWays(
        [&] {
            errno = 0;
            try {
                return image.WriteToFile(path.c_str()) ? 1 : errno;
            } catch (const std::bad_alloc&) {
                return -1;
            }
        },
        [&](int written, bool) {
            EXPECT_TRUE(quarry::testsupport::ReadFileBytes(path) == (written == 1 ? whole : old));
            EXPECT_TRUE(written == 1 || written == -1 || written == ENOMEM) << std::strerror(written);
            quarry::testsupport::WriteFileBytes(path, old);
        });
}

} // namespace
