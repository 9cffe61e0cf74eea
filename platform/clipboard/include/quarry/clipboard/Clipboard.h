// The clipboard under its Windows names: one clipboard per process, opened by one owner at a time.
//
// Rules as the system relies on them:
// - OpenClipboard fails (FALSE) while another owner holds the clipboard open: another thread, or
//   the same thread with another window handle. The owner that holds it may open it again.
// - EmptyClipboard, SetClipboardData and CloseClipboard need the clipboard opened by the caller;
//   GetClipboardData too.
// - SetClipboardData takes over the data handle when it succeeds (returns the handle): an
//   HENHMETAFILE for CF_ENHMETAFILE, an HGLOBAL block (quarry/clipboard/GlobalMemory.h) for every other
//   format. Data replaced by EmptyClipboard or by a newer SetClipboardData of the same format is
//   freed by the clipboard. On failure (null) the handle stays the caller's.
// - EmptyClipboard keeps the room of the formats it frees, so that the first SetClipboardData
//   after it needs no memory when the clipboard held anything: an owner that empties the
//   clipboard to place its data either replaces the content or, when memory runs out, leaves a
//   clipboard that held nothing anyway.
// - No call throws; when memory runs out a call fails as it says (FALSE, null or 0).
// - GetClipboardData returns a handle that stays the clipboard's.
// - RegisterClipboardFormatA gives numbers from 0xC000 up; one name (compared without regard to
//   case) always gets the same number.
//
// Forwarding to the desktop clipboard: without a hook the clipboard lives in the process only. A
// program that reaches a desktop clipboard (the desktop program, through Qt) installs a hook with
// quarry::SetClipboardForwardHook. The hook is called by CloseClipboard, after the clipboard is
// released, when the closing owner emptied the clipboard or set data during that opening; it gets
// the whole content as bytes: an enhanced metafile as its EMF file image, a global block as its
// bytes (CF_TEXT with its NUL). The hook runs on the thread that closed the clipboard and may call
// the clipboard functions itself. It returns true once the desktop clipboard holds that content
// (or when there is no desktop clipboard to reach, the process's clipboard being then the only
// one), false when it could not place it there; it throws std::bad_alloc when memory ran out, and
// any other exception counts as false. A forward that fails, the copy of the content for the hook
// included, makes CloseClipboard fail: a caller that says "copied" only after CloseClipboard
// succeeded never says it for a desktop clipboard that still holds something else.
#pragma once

#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/system/LastError.h>

#include <functional>
#include <string>
#include <vector>

// Standard clipboard formats.
inline constexpr UINT CF_TEXT = 1;
inline constexpr UINT CF_METAFILEPICT = 3;
inline constexpr UINT CF_UNICODETEXT = 13;
inline constexpr UINT CF_ENHMETAFILE = 14;

// hwnd is the owner window (null: the calling thread alone). TRUE when the caller now holds it.
QUARRY_PLATFORM_API BOOL OpenClipboard(HWND hwnd);

// Frees every format on the clipboard; the caller must hold it open.
QUARRY_PLATFORM_API BOOL EmptyClipboard();

// Places data of a format (see the rules above); returns the handle, or null on failure.
QUARRY_PLATFORM_API HANDLE SetClipboardData(UINT format, HANDLE data);

// The data of a format, or null when there is none or the caller does not hold the clipboard open.
QUARRY_PLATFORM_API HANDLE GetClipboardData(UINT format);

// TRUE when the clipboard holds data of the format (no need to open it).
QUARRY_PLATFORM_API BOOL IsClipboardFormatAvailable(UINT format);

// Releases the clipboard. FALSE when the caller does not hold it open (last error
// ERROR_CLIPBOARD_NOT_OPEN), or when forwarding the content failed (see above): the clipboard is
// then released all the same and keeps its content, and the last error (quarry/system/LastError.h)
// says why: ERROR_NOT_ENOUGH_MEMORY when memory ran out, the copy for the hook or the hook's own
// work, ERROR_GEN_FAILURE when the hook could not place the content.
QUARRY_PLATFORM_API BOOL CloseClipboard();

// The number of a registered format name (0xC000 and up); 0 for a null or empty name.
QUARRY_PLATFORM_API UINT RegisterClipboardFormatA(LPCSTR name);

// Copies the name of a registered format into buffer (NUL included, cut to size); returns the
// characters copied without the NUL, or 0 for a format that is not registered.
QUARRY_PLATFORM_API int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size);

namespace quarry {

// One format of the clipboard's content, as bytes.
struct ClipboardItem {
    UINT format = 0;
    std::string name;                 // registered name; empty for a standard format
    std::vector<unsigned char> bytes; // EMF file image for CF_ENHMETAFILE, else the block's bytes
};

// The forwarding hook: true when the desktop clipboard holds `content`, false when it could not
// be placed there; std::bad_alloc when memory ran out (see the rules above).
using ClipboardForwardHook = std::function<bool(const std::vector<ClipboardItem>& content)>;

// Installs the hook (an empty function removes it) and returns the one it replaces.
QUARRY_PLATFORM_API ClipboardForwardHook SetClipboardForwardHook(ClipboardForwardHook hook);

} // namespace quarry
