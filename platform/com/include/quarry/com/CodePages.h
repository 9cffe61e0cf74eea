// Code-page conversions under their Windows names. The ANSI code page (CP_ACP, also 1252) is
// Windows-1252; characters it lacks become the default character ('?' unless given). CP_UTF8 is
// UTF-8 (bad sequences become U+FFFD), 28591 is Latin-1.
//
// Both functions: sourceLength -1 means NUL-terminated (the NUL is converted and counted);
// destination size 0 asks for the size needed; a destination too small gives 0 and writes no more
// than its size. They return the units written (or needed), 0 on failure (memory running out
// included), so that 0 for a non-empty source never stands for an empty text.
#pragma once

#include <quarry/com/ComTypes.h>

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_WINDOWS_1252 = 1252;
inline constexpr UINT CP_LATIN1 = 28591;
inline constexpr UINT CP_UTF8 = 65001;

extern "C" {

QUARRY_PLATFORM_API UINT GetACP();

// The calling thread's locale (0x0409 until set). LOCALE_SYSTEM_DEFAULT and LOCALE_USER_DEFAULT
// stand for 0x0409, the one locale here; every locale converts with the ANSI code page above.
// SetThreadLocale fails (FALSE, the locale kept) when the thread has no memory for its first value.
QUARRY_PLATFORM_API LCID GetThreadLocale();
QUARRY_PLATFORM_API BOOL SetThreadLocale(LCID locale);

QUARRY_PLATFORM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source, int sourceLength,
                                            LPSTR destination, int destinationSize, LPCSTR defaultChar,
                                            BOOL* usedDefaultChar);

QUARRY_PLATFORM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source, int sourceLength,
                                            LPWSTR destination, int destinationSize);

} // extern "C"
