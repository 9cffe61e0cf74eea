#include "SymbolPainter.h"

#include "Pdf417Result.h"
#include "images/ModuleSnap.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace quarrywidget {

namespace {

using vantrel2::pdf417encode::SnapModuleSize;

// Sizes and positions are worked out in 64 bits, since bounds near the int limits and large
// modules take them past 32. What reaches the DC is held to half the int range, so that the width
// and height of every rectangle (right - left) are ints too; the symbol is clipped long before.
constexpr int64_t kLargestCoordinate = INT_MAX / 2;

LONG Coordinate(int64_t value) {
    return static_cast<LONG>(std::clamp(value, -kLargestCoordinate, kLargestCoordinate));
}

// The midpoint of two ints, truncated toward zero; always an int itself.
int Midpoint(LONG first, LONG second) {
    return static_cast<int>((static_cast<int64_t>(first) + second) / 2);
}

// Fills one rectangle with a fresh solid brush of a colour.
class SolidFill {
public:
    SolidFill(HDC hdc, COLORREF color) : m_hdc(hdc), m_brush(CreateSolidBrush(color)) {}
    ~SolidFill() {
        if (m_brush)
            DeleteObject(m_brush);
    }
    SolidFill(const SolidFill&) = delete;
    SolidFill& operator=(const SolidFill&) = delete;

    // False when the brush could not be made or the DC did not take the rectangle (a metafile
    // that ran out of memory for the record).
    bool Fill(int64_t left, int64_t top, int64_t right, int64_t bottom) const {
        if (!m_brush)
            return false;
        const RECT rect{Coordinate(left), Coordinate(top), Coordinate(right), Coordinate(bottom)};
        return FillRect(m_hdc, &rect, m_brush) != 0;
    }

private:
    HDC m_hdc;
    HBRUSH m_brush;
};

} // namespace

bool PaintSymbol(int moduleWidth, int moduleHeight, const RECT& bounds, HDC hdc,
                 vantrel2::I2DBitPattern* pattern, int dpi, COLORREF bar, COLORREF background) {
    const int w = SnapModuleSize(moduleWidth, dpi);
    const int h = SnapModuleSize(moduleHeight, dpi);
    const int rows = pattern->GetHeight();
    const int cols = pattern->GetWidth();

    if (!SetMapMode(hdc, MM_HIMETRIC) || !SetViewportOrgEx(hdc, Midpoint(bounds.left, bounds.right),
                                                           Midpoint(bounds.top, bounds.bottom), nullptr))
        return false;

    const int64_t symbolWidth = static_cast<int64_t>(cols) * w;
    const int64_t symbolHeight = static_cast<int64_t>(rows) * h;
    const int64_t left = -(symbolWidth / 2);
    const int64_t top = symbolHeight / 2;
    {
        // Only the symbol's own rectangle is painted; the rest of the bounds is the host's.
        const SolidFill backgroundFill(hdc, background);
        if (!backgroundFill.Fill(left, top, symbolWidth / 2, -(symbolHeight / 2)))
            return false;
    }
    const SolidFill barFill(hdc, bar);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!pattern->GetModule(r, c))
                continue;
            const int64_t moduleLeft = left + static_cast<int64_t>(c) * w;
            const int64_t moduleTop = top - static_cast<int64_t>(r) * h;
            if (!barFill.Fill(moduleLeft, moduleTop, moduleLeft + w, moduleTop - h))
                return false;
        }
    }
    return true;
}

bool PaintSymbolInRect(int moduleWidth, int moduleHeight, int dpi, const RECT& target,
                       const unsigned char* modules, int rows, int width, COLORREF bar, COLORREF background,
                       HDC hdc) {
    const int w = SnapModuleSize(moduleWidth, dpi);
    const int h = SnapModuleSize(moduleHeight, dpi);
    const int64_t symbolWidth = static_cast<int64_t>(width) * w;
    const int64_t symbolHeight = static_cast<int64_t>(rows) * h;
    const int64_t targetLeft = target.left;
    const int64_t targetTop = target.top;

    const int64_t left = targetLeft + (target.right - targetLeft - symbolWidth) / 2;
    const int64_t top = targetTop - (targetTop - target.bottom - symbolHeight) / 2;
    {
        const SolidFill backgroundFill(hdc, background);
        if (!backgroundFill.Fill(left, top, left + symbolWidth, top - symbolHeight))
            return false;
    }
    const SolidFill barFill(hdc, bar);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < width; ++c) {
            if ((modules[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] & 1) ==
                0)
                continue;
            const int64_t moduleLeft = left + static_cast<int64_t>(c) * w;
            const int64_t moduleTop = top - static_cast<int64_t>(r) * h;
            if (!barFill.Fill(moduleLeft, moduleTop, moduleLeft + w, moduleTop - h))
                return false;
        }
    }
    return true;
}

} // namespace quarrywidget
