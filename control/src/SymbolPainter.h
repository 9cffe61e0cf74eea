// The control's own painters: a symbol drawn with solid rectangles into a device context in
// hundredths of a millimetre (MM_HIMETRIC, y upward), module sizes snapped to whole dots of a
// resolution. PaintSymbol serves the screen, PaintSymbolInRect the data object's metafile.
#pragma once

#include <quarry/gdi/Gdi.h>

namespace vantrel2 {
class I2DBitPattern;
}

namespace quarrywidget {

// Sets MM_HIMETRIC and puts the viewport origin at the centre of bounds (device units), then
// paints the symbol centred on it: its own rectangle in background, the dark modules in bar.
// moduleWidth and moduleHeight (0.01 mm) are snapped at dpi. The mapping mode and viewport
// origin stay as set; the brushes made are deleted. Both painters stop and return false at the
// first brush or rectangle the DC did not take (a metafile DC that ran out of memory), so that a
// caller never hands out a picture that lacks a part; true when every part was painted.
bool PaintSymbol(int moduleWidth, int moduleHeight, const RECT& bounds, HDC hdc,
                 vantrel2::I2DBitPattern* pattern, int dpi, COLORREF bar, COLORREF background);

// Paints a module array (rows x width bytes, lowest bit 1 for dark) centred in target, a
// rectangle in the DC's upward-y logical units (top above bottom). Brushes are deleted after use.
bool PaintSymbolInRect(int moduleWidth, int moduleHeight, int dpi, const RECT& target,
                       const unsigned char* modules, int rows, int width, COLORREF bar, COLORREF background,
                       HDC hdc);

} // namespace quarrywidget
