// Clip regions and the saved states of a device context, under their Windows names. Regions are
// rectangles here (the only kind the system makes). SelectClipRgn copies the region into the DC,
// so the caller may delete its region at once; the clip applies to the raster DC's pixels.
// Metafile recording DCs keep the clip as state but do not record it.
//
// Ownership: a region from CreateRectRgn belongs to the caller until DeleteObject (quarry/gdi/Gdi.h).
#pragma once

#include <quarry/gdi/Gdi.h>

// Region kinds returned by SelectClipRgn and GetRgnBox.
inline constexpr int ERROR = 0;
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;

// GetObjectType results for device contexts.
inline constexpr DWORD OBJ_DC = 3;
inline constexpr DWORD OBJ_METADC = 4;
inline constexpr DWORD OBJ_MEMDC = 10;
inline constexpr DWORD OBJ_ENHMETADC = 12;

// A rectangular region (device units, right and bottom excluded); null when it cannot be made.
QUARRY_PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);

// The region's rectangle into *box; SIMPLEREGION, NULLREGION for an empty one, ERROR for a
// handle that is not a live region.
QUARRY_PLATFORM_API int GetRgnBox(HRGN region, RECT* box);

// Makes a copy of region the DC's clip region; a null region removes the clip. Returns the kind
// of the new clip region (NULLREGION also when the clip was removed), ERROR on failure.
QUARRY_PLATFORM_API int SelectClipRgn(HDC hdc, HRGN region);

// Copies the DC's clip region into an existing region: 1 when the DC has one, 0 when it has none
// (region unchanged), -1 on failure.
QUARRY_PLATFORM_API int GetClipRgn(HDC hdc, HRGN region);

// Pushes the DC's state (mapping mode, viewport origin, selected brush, clip); returns the new
// depth, 0 on failure.
QUARRY_PLATFORM_API int SaveDC(HDC hdc);

// Pops to a saved state: level > 0 is a depth returned by SaveDC, level < 0 counts back from the
// last save (-1 is the last one). FALSE when that state does not exist.
QUARRY_PLATFORM_API BOOL RestoreDC(HDC hdc, int level);

// Logical points to device points under the DC's mapping mode and viewport origin.
QUARRY_PLATFORM_API BOOL LPtoDP(HDC hdc, POINT* points, int count);

// OBJ_DC (screen), OBJ_MEMDC (raster), OBJ_METADC, OBJ_ENHMETADC for a device context; 0 for
// anything else.
QUARRY_PLATFORM_API DWORD GetObjectType(HGDIOBJ object);
