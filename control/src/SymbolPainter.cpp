#include "SymbolPainter.h"

#include "images/ModuleSnap.h"
#include "Pdf417Result.h"

namespace quarrywidget {

namespace {

using vantrel2::pdf417encode::SnapModuleSize;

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

    void Fill(LONG left, LONG top, LONG right, LONG bottom) const {
        if (!m_brush)
            return;
        const RECT rect{left, top, right, bottom};
        FillRect(m_hdc, &rect, m_brush);
    }

private:
    HDC m_hdc;
    HBRUSH m_brush;
};

} // namespace

void PaintSymbol(int moduleWidth, int moduleHeight, const RECT& bounds, HDC hdc, vantrel2::I2DBitPattern* pattern,
                 int dpi, COLORREF bar, COLORREF background) {
    const int w = SnapModuleSize(moduleWidth, dpi);
    const int h = SnapModuleSize(moduleHeight, dpi);
    const int rows = pattern->GetHeight();
    const int cols = pattern->GetWidth();

    SetMapMode(hdc, MM_HIMETRIC);
    SetViewportOrgEx(hdc, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2, nullptr);

    const LONG symbolWidth = cols * w;
    const LONG symbolHeight = rows * h;
    const LONG left = -(symbolWidth / 2);
    const LONG top = symbolHeight / 2;
    {
        // Only the symbol's own rectangle is painted; the rest of the bounds is the host's.
        SolidFill backgroundFill(hdc, background);
        backgroundFill.Fill(left, top, symbolWidth / 2, -(symbolHeight / 2));
    }
    SolidFill barFill(hdc, bar);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (!pattern->GetModule(r, c))
                continue;
            const LONG moduleLeft = left + c * w;
            const LONG moduleTop = top - r * h;
            barFill.Fill(moduleLeft, moduleTop, moduleLeft + w, moduleTop - h);
        }
    }
}

void PaintSymbolInRect(int moduleWidth, int moduleHeight, int dpi, const RECT& target, const unsigned char* modules,
                       int rows, int width, COLORREF bar, COLORREF background, HDC hdc) {
    const int w = SnapModuleSize(moduleWidth, dpi);
    const int h = SnapModuleSize(moduleHeight, dpi);
    const LONG symbolWidth = width * w;
    const LONG symbolHeight = rows * h;

    const LONG left = target.left + (target.right - target.left - symbolWidth) / 2;
    const LONG top = target.top - (target.top - target.bottom - symbolHeight) / 2;
    {
        SolidFill backgroundFill(hdc, background);
        backgroundFill.Fill(left, top, left + symbolWidth, top - symbolHeight);
    }
    SolidFill barFill(hdc, bar);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < width; ++c) {
            if ((modules[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)] & 1) == 0)
                continue;
            barFill.Fill(left + c * w, top - r * h, left + c * w + w, top - r * h - h);
        }
    }
}

} // namespace quarrywidget
