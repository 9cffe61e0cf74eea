#include "images/SymbolMetafile.h"

#include "EncodeOptions.h"
#include "images/ModuleSnap.h"

#include <quarry/gdi/EnhMetaFileBits.h>

#include <climits>
#include <cstdint>

namespace vantrel2::pdf417encode {

namespace {

// Application name and picture name, as the metafile's description holds them.
const char16_t kDescription[] = u"vantrel2\0matrixcode\0";

// 0xRRGGBB to the colour reference 0x00BBGGRR.
COLORREF ToColorRef(int color) {
    return RGB(static_cast<BYTE>((color >> 16) & 0xFF), static_cast<BYTE>((color >> 8) & 0xFF),
               static_cast<BYTE>(color & 0xFF));
}

// Makes a solid brush, draws with it and deletes it; false when the brush cannot be made, a
// drawing call fails or the brush cannot be deleted.
template <class Draw> bool DrawWithBrush(int color, Draw draw) {
    HBRUSH brush = CreateSolidBrush(ToColorRef(color));
    if (!brush)
        return false;
    const bool drawn = draw(brush);
    return DeleteObject(brush) != 0 && drawn;
}

// The background, then one rectangle per dark module; false as soon as a call fails.
bool DrawSymbol(HDC dc, const unsigned char* modules, int rows, int width, int mw, int mh, const RECT& whole,
                int foreColor, int backColor) {
    // One unit is 0.01 mm and y grows upward, so the symbol lies below the origin.
    if (!SetMapMode(dc, MM_HIMETRIC))
        return false;
    if (!DrawWithBrush(backColor, [&](HBRUSH background) { return FillRect(dc, &whole, background) != 0; }))
        return false;
    return DrawWithBrush(foreColor, [&](HBRUSH bars) {
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < width; ++column) {
                if (!(modules[row * width + column] & 1))
                    continue;
                const RECT module{column * mw, -(row * mh), column * mw + mw, -((row + 1) * mh)};
                if (!FillRect(dc, &module, bars))
                    return false;
            }
        }
        return true;
    });
}

} // namespace

bool SymbolMetafileFits(int rows, int width, int moduleWidth, int moduleHeight, int resolution) {
    const int64_t pictureWidth = static_cast<int64_t>(width) * SnapModuleSize(moduleWidth, resolution);
    const int64_t pictureHeight = static_cast<int64_t>(rows) * SnapModuleSize(moduleHeight, resolution);
    const auto fitsInt = [](int64_t value) { return value >= INT_MIN && value <= INT_MAX; };
    // The height is also drawn downward, as its negative.
    return fitsInt(pictureWidth) && fitsInt(pictureHeight) && fitsInt(-pictureHeight);
}

HENHMETAFILE CreateSymbolMetafile(const unsigned char* modules, int rows, int width, int moduleWidth,
                                  int moduleHeight, int resolution, int foreColor, int backColor) {
    if (!SymbolMetafileFits(rows, width, moduleWidth, moduleHeight, resolution))
        return nullptr;
    const int mw = SnapModuleSize(moduleWidth, resolution);
    const int mh = SnapModuleSize(moduleHeight, resolution);
    const LONG pictureWidth = width * mw;
    const LONG pictureHeight = rows * mh;

    const RECT frame{0, 0, pictureWidth, pictureHeight};
    HDC screen = GetDC(nullptr);
    if (!screen)
        return nullptr;
    HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, kDescription);
    ReleaseDC(nullptr, screen);
    if (!dc)
        return nullptr;
    const RECT whole{0, 0, pictureWidth, -pictureHeight};
    const bool drawn = DrawSymbol(dc, modules, rows, width, mw, mh, whole, foreColor, backColor);
    HENHMETAFILE metafile = CloseEnhMetaFile(dc);
    // A picture in which any call failed lacks what that call drew: it is no picture.
    if (!drawn && metafile) {
        DeleteEnhMetaFile(metafile);
        return nullptr;
    }
    return metafile;
}

int WriteEmfBytes(const unsigned char* modules, int rows, int width, std::ostream& out, int moduleWidth,
                  int moduleHeight, int resolution, int foreColor, int backColor) {
    HENHMETAFILE metafile = CreateSymbolMetafile(modules, rows, width, moduleWidth, moduleHeight, resolution,
                                                 foreColor, backColor);
    if (!metafile)
        return PDF417_ERR_METAFILE;
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    if (size == 0 || size > INT_MAX) {
        DeleteEnhMetaFile(metafile);
        return PDF417_ERR_METAFILE_BITS;
    }
    // Written from the metafile's own bytes in one go: a copy of a large picture costs as much as
    // its write.
    const UINT read = quarry::ReadEnhMetaFileBits(metafile, [&out](const BYTE* bytes, UINT count) {
        out.write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(count));
    });
    DeleteEnhMetaFile(metafile);
    return read == 0 ? PDF417_ERR_METAFILE_BITS : kStatusOk;
}

} // namespace vantrel2::pdf417encode
