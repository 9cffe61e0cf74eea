// Win32 error codes under their Windows names, and the calling thread's last error: a platform call
// that fails and says so in its header leaves its reason there for the caller to read right after.
// The registry functions return these codes directly.
#pragma once

#include <quarry/system/WinTypes.h>

inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr LONG ERROR_GEN_FAILURE = 31;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_BADDB = 1009;
inline constexpr LONG ERROR_BADKEY = 1010;
inline constexpr LONG ERROR_CANTWRITE = 1013;
inline constexpr LONG ERROR_CLIPBOARD_NOT_OPEN = 1418;

// The calling thread's last error; ERROR_SUCCESS until a call sets one. A call that succeeds does
// not clear it.
QUARRY_PLATFORM_API DWORD GetLastError();

// Sets the calling thread's last error. A thread that has no memory for the first value it keeps
// (see quarry/system/ThreadSlot.h) keeps the one it had.
QUARRY_PLATFORM_API void SetLastError(DWORD error);
