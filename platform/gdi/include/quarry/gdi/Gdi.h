// The GDI services the system calls, under their Windows names: device contexts (the screen and
// enhanced-metafile recording), the MM_TEXT and MM_HIMETRIC mapping modes, the viewport origin,
// solid brushes and FillRect, and enhanced metafiles whose bytes are a standard EMF file image.
//
// Ownership: a brush from CreateSolidBrush belongs to the caller until DeleteObject. A metafile
// handle from CloseEnhMetaFile belongs to the caller until DeleteEnhMetaFile, or until the
// clipboard accepts it (quarry/clipboard/Clipboard.h). The screen DC from GetDC is given back with
// ReleaseDC. Every call checks its handles: a handle that is not live makes the call fail (FALSE,
// 0 or null) instead of touching memory.
//
// Memory running out: no call throws; it fails as it says. A metafile recording DC on which a
// call could not be recorded fails that call and every later drawing or state call, and
// CloseEnhMetaFile gives no metafile for it, so that a picture with records missing never passes
// for a whole one.
//
// The C++ model behind the handles (quarry/GdiDeviceContext.h) lets other kinds of device
// context (a raster DC, a Windows-metafile recorder) be added by deriving from DeviceContext.
#pragma once

#include <quarry/system/WinTypes.h>

// Opaque handle types. HGDIOBJ is the generic object handle every GDI handle converts to.
using HGDIOBJ = void*;
struct QuarryDeviceContextTag;
struct QuarryBrushTag;
struct QuarryEnhMetaFileTag;
struct QuarryMetaFileTag;
struct QuarryBitmapTag;
struct QuarryPaletteTag;
struct QuarryRegionTag;
using HDC = QuarryDeviceContextTag*;
using HBRUSH = QuarryBrushTag*;
using HENHMETAFILE = QuarryEnhMetaFileTag*;
using HMETAFILE = QuarryMetaFileTag*;
using HBITMAP = QuarryBitmapTag*;
using HPALETTE = QuarryPaletteTag*;
using HRGN = QuarryRegionTag*;

// Mapping modes.
inline constexpr int MM_TEXT = 1;
inline constexpr int MM_HIMETRIC = 3;

// GetDeviceCaps indices.
inline constexpr int HORZSIZE = 4; // width in millimetres
inline constexpr int VERTSIZE = 6; // height in millimetres
inline constexpr int HORZRES = 8;  // width in pixels
inline constexpr int VERTRES = 10; // height in pixels
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;

// Colour references are 0x00BBGGRR.
inline constexpr COLORREF RGB(BYTE red, BYTE green, BYTE blue) {
    return static_cast<COLORREF>(red) | (static_cast<COLORREF>(green) << 8) |
           (static_cast<COLORREF>(blue) << 16);
}

// The device context of the whole screen for hwnd null (the only window this platform knows);
// give it back with ReleaseDC. Returns 1 when the DC was released, 0 otherwise.
QUARRY_PLATFORM_API HDC GetDC(HWND hwnd);
QUARRY_PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc);

// A device capability of hdc (the GetDeviceCaps indices above); 0 for an unknown index or DC.
QUARRY_PLATFORM_API int GetDeviceCaps(HDC hdc, int index);

// Starts recording an enhanced metafile. referenceDc supplies the device sizes (null: the screen).
// fileName must be null (memory metafiles only). frame is the picture's frame in hundredths of a
// millimetre (null: the bounds of what is drawn). description is null or the application name, a
// NUL, the picture name and two NULs. Returns the recording DC, or null.
QUARRY_PLATFORM_API HDC CreateEnhMetaFileW(HDC referenceDc, LPCWSTR fileName, const RECT* frame,
                                           LPCWSTR description);

// Ends recording and deletes the recording DC; returns the metafile (the caller's), or null (also
// when a call on the DC could not be recorded).
QUARRY_PLATFORM_API HENHMETAFILE CloseEnhMetaFile(HDC hdc);

// Copies the metafile's EMF file image into buffer (size bytes), or with buffer null returns the
// size needed. Returns the bytes copied, or 0 on failure (unknown handle, buffer too small).
QUARRY_PLATFORM_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer);

// Frees the metafile; FALSE for a handle that is not live.
QUARRY_PLATFORM_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);

// Sets the mapping mode (MM_TEXT or MM_HIMETRIC); returns the previous mode, or 0 on failure.
QUARRY_PLATFORM_API int SetMapMode(HDC hdc, int mode);
QUARRY_PLATFORM_API int GetMapMode(HDC hdc);

// Viewport origin in device units; the previous origin goes to *previous when it is not null.
QUARRY_PLATFORM_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous);
QUARRY_PLATFORM_API BOOL GetViewportOrgEx(HDC hdc, POINT* origin);

// A solid brush of a colour reference; the caller deletes it with DeleteObject.
QUARRY_PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);

// Selects a brush into a DC; returns the previously selected object, or null on failure.
QUARRY_PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);

// Deletes a brush. As on Windows, a brush still selected into a DC is not deleted (FALSE).
QUARRY_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// Fills a rectangle given in logical units with a brush: from left and top up to, not including,
// right and bottom. Returns nonzero on success.
QUARRY_PLATFORM_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
