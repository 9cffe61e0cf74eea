// The registry of this platform: HKEY_CLASSES_ROOT (and HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE as
// further roots) kept in one file, which several processes may use at once. Every change is saved
// at once (a temporary file renamed over the old one, so a crash never leaves half a file).
//
// The file is $QUARRY_REGISTRY_FILE when that is set, else zentrik/registry.dat in the user's
// application-data folder as SHGetFolderPathA(CSIDL_APPDATA) gives it (with no location at all
// the store lives in memory only). When the variable names another file than the one in use, the
// store starts afresh from that file (tests point it at a temporary folder). When the file is a
// symbolic link, saves replace the link's target and the link stays; a link to nowhere has its
// target created. A replaced file keeps its permissions, and its owner where the process may set
// it; a new one is readable by its owner only.
//
// Other processes: a change is made under an exclusive lock (flock) on "<file>.lock" beside the
// file, which stays there. Holding it, the store reads the file again if another process replaced
// it since this one last read it, makes the change and saves through "<file>.tmp", so no
// process's keys are lost and a writer killed mid-save leaves at most that one temporary file,
// which the next save replaces. For a linked store both sit beside the link's target. Reads take
// no lock (the file is only ever replaced whole) but likewise read the file again when it was
// replaced. The internal batches that registration uses (many changes, one save) hold the lock
// from their first call to their end, so other processes' changes wait for them. Such a batch
// belongs to the thread that opened it: while it is open, the calls of the process's other
// threads wait for its end, so that every change that returns success is in the file. Open
// handles stay valid across a new read, as they name key paths.
//
// Errors: a call that returns an error changes nothing. A change that cannot be saved, or whose
// lock cannot be taken, fails with ERROR_CANTWRITE, and the store reads the file again, so the
// change is gone from this process as well (in a batch, the whole batch). A call that runs out of
// memory, reading the file included, fails with ERROR_NOT_ENOUGH_MEMORY; a change is undone in the
// same way, and the store keeps nothing of a read that failed (the next call reads the file again).
// In a batch, memory running out in any call of its thread, also before the call reaches the store,
// fails the whole batch. Only a regular file is read, and opening it never waits. A file that is
// anything else or cannot be read, or whose first line that is not blank is not the format's
// header, is never replaced: reads see an empty store and every change fails with ERROR_BADDB, the
// file left as it is. Of such a file only the blank lines at its start (read and passed over, none
// of them kept) and at most 64 KiB after them are read. A file with lines after the header that do
// not parse (a name that is no UTF-8 among them) is kept as well: reads see what parsed (the values
// after a key line that does not parse belong to no key), and every change fails with ERROR_BADDB.
// Lines may end in LF or CR LF, and blank lines (spaces and tabs at most) hold nothing; an empty
// file is an empty store, and a missing one is created by the first change.
//
// Key and value names compare without regard to ASCII case, and every UTF-16 name comes back from
// the file whole, unpaired surrogates included. The A functions take and give text in the ANSI
// code page (Windows-1252); REG_SZ data set through them is kept as UTF-16. Handles from
// RegCreateKeyEx / RegOpenKeyEx are closed with RegCloseKey; a handle names a key path, so a key
// deleted under an open handle makes later calls on it fail with ERROR_BADKEY.
#pragma once

#include <quarry/com/ComTypes.h>

struct SECURITY_ATTRIBUTES;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)

inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_WRITE = 0x20006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Registry keys names are at most this many characters, and a key lies at most this many levels
// below its root (as on Windows). A call that names a longer name or a deeper key fails with
// ERROR_INVALID_PARAMETER and changes nothing.
inline constexpr DWORD kRegistryMaxKeyName = 255;
inline constexpr DWORD kRegistryMaxDepth = 512;

extern "C" {

QUARRY_PLATFORM_API LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR className,
                                            DWORD options, REGSAM access, const SECURITY_ATTRIBUTES* security,
                                            PHKEY result, DWORD* disposition);
QUARRY_PLATFORM_API LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR className,
                                            DWORD options, REGSAM access, const SECURITY_ATTRIBUTES* security,
                                            PHKEY result, DWORD* disposition);
QUARRY_PLATFORM_API LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access,
                                          PHKEY result);
QUARRY_PLATFORM_API LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM access,
                                          PHKEY result);
QUARRY_PLATFORM_API LSTATUS RegCloseKey(HKEY key);

// Sets a value (name null or empty: the key's default value). REG_SZ data of the A form is
// converted from the ANSI code page; its length counts the terminating NUL or not, as on Windows.
QUARRY_PLATFORM_API LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type,
                                           const BYTE* data, DWORD dataSize);
QUARRY_PLATFORM_API LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type,
                                           const BYTE* data, DWORD dataSize);

// Reads a value. data null: *dataSize receives the size needed. data too small: ERROR_MORE_DATA,
// *dataSize the size needed, nothing written. Strings come with their terminating NUL.
QUARRY_PLATFORM_API LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD* reserved, DWORD* type,
                                             BYTE* data, DWORD* dataSize);
QUARRY_PLATFORM_API LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD* reserved, DWORD* type,
                                             BYTE* data, DWORD* dataSize);

QUARRY_PLATFORM_API LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);
QUARRY_PLATFORM_API LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED when it has some, as on Windows).
QUARRY_PLATFORM_API LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
QUARRY_PLATFORM_API LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);

// Deletes a key with all its subkeys and values (subKey null or empty: everything below key).
QUARRY_PLATFORM_API LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey);
QUARRY_PLATFORM_API LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey);

// The index-th subkey name (in name order). *nameLength: in, the buffer's characters; out, the
// characters written without the NUL. ERROR_MORE_DATA when the buffer is too small,
// ERROR_NO_MORE_ITEMS past the last subkey. className and lastWriteTime may be null.
QUARRY_PLATFORM_API LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength,
                                          DWORD* reserved, LPSTR className, DWORD* classLength,
                                          FILETIME* lastWriteTime);
QUARRY_PLATFORM_API LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength,
                                          DWORD* reserved, LPWSTR className, DWORD* classLength,
                                          FILETIME* lastWriteTime);

} // extern "C"
