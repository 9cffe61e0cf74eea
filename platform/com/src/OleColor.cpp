// OLE colour translation. System colours come from a fixed table of the usual Windows defaults,
// as there is no desktop colour scheme to ask here.
#include "quarry/com/OleControl.h"

namespace {

constexpr COLORREF Rgb(unsigned red, unsigned green, unsigned blue) {
    return red | (green << 8) | (blue << 16);
}

// Indexed by the system colour number (COLOR_SCROLLBAR = 0 ... COLOR_MENUBAR = 30).
constexpr COLORREF kSystemColours[31] = {
    Rgb(212, 208, 200), // 0 scroll bar
    Rgb(58, 110, 165),  // 1 desktop background
    Rgb(10, 36, 106),   // 2 active caption
    Rgb(128, 128, 128), // 3 inactive caption
    Rgb(212, 208, 200), // 4 menu
    Rgb(255, 255, 255), // 5 window
    Rgb(0, 0, 0),       // 6 window frame
    Rgb(0, 0, 0),       // 7 menu text
    Rgb(0, 0, 0),       // 8 window text
    Rgb(255, 255, 255), // 9 caption text
    Rgb(212, 208, 200), // 10 active border
    Rgb(212, 208, 200), // 11 inactive border
    Rgb(128, 128, 128), // 12 application workspace
    Rgb(10, 36, 106),   // 13 highlight
    Rgb(255, 255, 255), // 14 highlight text
    Rgb(212, 208, 200), // 15 button face
    Rgb(128, 128, 128), // 16 button shadow
    Rgb(128, 128, 128), // 17 grey text
    Rgb(0, 0, 0),       // 18 button text
    Rgb(212, 208, 200), // 19 inactive caption text
    Rgb(255, 255, 255), // 20 button highlight
    Rgb(64, 64, 64),    // 21 3D dark shadow
    Rgb(212, 208, 200), // 22 3D light
    Rgb(0, 0, 0),       // 23 tooltip text
    Rgb(255, 255, 225), // 24 tooltip background
    Rgb(181, 181, 181), // 25 (unused slot)
    Rgb(0, 0, 128),     // 26 hot-tracked item
    Rgb(166, 202, 240), // 27 active caption gradient
    Rgb(192, 192, 192), // 28 inactive caption gradient
    Rgb(49, 106, 197),  // 29 menu highlight
    Rgb(236, 233, 216), // 30 menu bar
};

} // namespace

extern "C" HRESULT OleTranslateColor(OLE_COLOR color, HPALETTE, COLORREF* colorRef) {
    COLORREF result = 0;
    switch (color >> 24) {
    case 0x00:
    case 0x01:
    case 0x02:
        result = color;
        break;
    case 0x80: {
        const DWORD index = color & 0x00FFFFFFu;
        if (index >= sizeof kSystemColours / sizeof kSystemColours[0])
            return E_INVALIDARG;
        result = kSystemColours[index];
        break;
    }
    default:
        return E_INVALIDARG;
    }
    if (colorRef != nullptr)
        *colorRef = result;
    return S_OK;
}
