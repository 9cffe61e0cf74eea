// Loading a shared library by name and binding its functions, under the Windows names.
// A bare "NAME.dll" is looked up as "libNAME.so", first in the folder of the running program,
// then by the system loader's own search; any other name goes to the system loader as it is.
#pragma once

#include <quarry/system/WinTypes.h>

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
using FARPROC = intptr_t (*)();

// Loads the library (or adds a reference to one already loaded). Returns its handle, or null when
// it cannot be loaded. The handle is given back with FreeLibrary.
QUARRY_PLATFORM_API HMODULE LoadLibraryA(LPCSTR fileName);

// The address of an exported function of a loaded library, or null when the library has none of
// that name.
QUARRY_PLATFORM_API FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// Drops one reference to a loaded library; TRUE on success.
QUARRY_PLATFORM_API BOOL FreeLibrary(HMODULE module);

// The full path of a loaded library (or of the running program for a null module) into a buffer
// of `size` characters. Returns the characters written without the NUL; a path that does not fit
// is cut to size - 1 characters with a NUL and `size` is returned. Returns 0 on failure.
QUARRY_PLATFORM_API DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);

// As GetModuleFileNameA, with the path in UTF-16.
QUARRY_PLATFORM_API DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
