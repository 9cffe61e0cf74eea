// Global memory blocks under their Windows names, on the C heap. A block is the unit of data
// handed to the clipboard (text, rich text) and to data objects.
//
// Ownership: GlobalAlloc's block belongs to the caller until GlobalFree, or until the clipboard
// accepts it with SetClipboardData. GlobalLock gives the block's bytes (valid until GlobalFree;
// blocks never move here) and counts locks; GlobalUnlock counts them down.
#pragma once

#include <quarry/gdi/Gdi.h>

using HGLOBAL = void*;

inline constexpr UINT GMEM_FIXED = 0x0000;
inline constexpr UINT GMEM_MOVEABLE = 0x0002;
inline constexpr UINT GMEM_ZEROINIT = 0x0040;
inline constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
inline constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

// A block of size bytes (zero-filled with GMEM_ZEROINIT); null when it cannot be had.
QUARRY_PLATFORM_API HGLOBAL GlobalAlloc(UINT flags, SIZE_T size);

// The block's bytes, or null for a handle that is not a live block.
QUARRY_PLATFORM_API LPVOID GlobalLock(HGLOBAL block);

// Counts one lock down; TRUE while the block stays locked, FALSE when it is unlocked (or unknown).
QUARRY_PLATFORM_API BOOL GlobalUnlock(HGLOBAL block);

// The block's size in bytes; 0 for a handle that is not a live block.
QUARRY_PLATFORM_API SIZE_T GlobalSize(HGLOBAL block);

// Frees the block; returns null on success and the handle itself when it is not a live block.
QUARRY_PLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
