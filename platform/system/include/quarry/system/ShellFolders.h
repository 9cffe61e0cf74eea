// The user's special folders, under the Windows names. Only the application-data folder exists
// here: $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config.
#pragma once

#include <quarry/system/WinTypes.h>

inline constexpr int CSIDL_APPDATA = 0x001A;
inline constexpr int CSIDL_FLAG_CREATE = 0x8000;
inline constexpr DWORD SHGFP_TYPE_CURRENT = 0;
inline constexpr DWORD SHGFP_TYPE_DEFAULT = 1;
#ifndef MAX_PATH
#define MAX_PATH 260
#endif

// Writes the folder's path into `path` (MAX_PATH characters). With CSIDL_FLAG_CREATE the folder
// and its parents are created when missing. S_OK on success; E_INVALIDARG for another folder or
// no buffer; E_FAIL when the path is unknown, does not fit, or could not be created;
// E_OUTOFMEMORY when memory runs out. The window and token arguments are not used.
QUARRY_PLATFORM_API HRESULT SHGetFolderPathA(void* window, int folder, void* token, DWORD flags, LPSTR path);
