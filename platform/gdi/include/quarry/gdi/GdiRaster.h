// A memory raster device context: a pixel buffer of a given size and resolution that GDI calls
// paint into, so that a host (and a test) can see what was drawn. MM_TEXT maps one logical unit
// to one pixel; MM_HIMETRIC maps hundredths of a millimetre through the resolution, y upward.
// FillRect paints the pixels whose device corners the rectangle's rounded corners enclose, inside
// the clip rectangle and the buffer.
//
// Ownership: the DC belongs to the caller until DeleteDC.
#pragma once

#include <quarry/gdi/Gdi.h>

#include <vector>

// Deletes a raster or metafile recording DC (a recording DC drops what it recorded); FALSE for a
// handle that is not such a DC.
QUARRY_PLATFORM_API BOOL DeleteDC(HDC hdc);

// The colour reference of one pixel of a raster DC; CLR_INVALID outside the buffer or for another DC.
inline constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
QUARRY_PLATFORM_API COLORREF GetPixel(HDC hdc, int x, int y);

namespace quarry {

// A raster DC of width x height pixels (each 1 to 20000) at dotsPerInch (1 to 100000), every
// pixel set to background. Null when the sizes are out of range or memory is short.
QUARRY_PLATFORM_API HDC CreateRasterDC(int width, int height, int dotsPerInch, COLORREF background);

// Copies the pixels, row after row from the top, into pixels; false for another kind of DC.
QUARRY_PLATFORM_API bool GetRasterPixels(HDC hdc, std::vector<COLORREF>& pixels, int& width, int& height);

} // namespace quarry
