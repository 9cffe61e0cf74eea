// The help viewer under its Windows name, and the file test the help command uses. The viewer is
// the desktop's default program for the file (xdg-open), started directly, never through a shell.
#pragma once

#include <quarry/system/WinTypes.h>

inline constexpr UINT HH_DISPLAY_TOPIC = 0x0000;

// With HH_DISPLAY_TOPIC, opens the file in the desktop's viewer and returns a non-null handle;
// returns null and does nothing when the file or the viewer is missing, when memory runs out, or
// for another command.
// The window and data arguments are not used.
QUARRY_PLATFORM_API HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);

// TRUE when the path names an existing file or folder; FALSE otherwise, also when memory runs out.
QUARRY_PLATFORM_API BOOL PathFileExistsW(LPCWSTR path);
