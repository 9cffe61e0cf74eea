// Version resources, under the Windows names. Every deliverable carries a VS_VERSIONINFO block in
// the ELF section ".quarry_version"; these calls find it in a file and walk it with the Windows
// query paths ("\", "\VarFileInfo\Translation", "\StringFileInfo\040904B0\FileVersion").
#pragma once

#include <quarry/system/WinTypes.h>

// The fixed part of a version block: thirteen 32-bit words.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};
static_assert(sizeof(VS_FIXEDFILEINFO) == 52, "VS_FIXEDFILEINFO is 52 bytes");

inline constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BDu;
inline constexpr DWORD VFT_UNKNOWN = 0;
inline constexpr DWORD VFT_APP = 1;
inline constexpr DWORD VFT_DLL = 2;
inline constexpr DWORD VFT_STATIC_LIB = 7;
inline constexpr DWORD VOS_NT = 0x00040000u;
inline constexpr DWORD VOS__WINDOWS32 = 0x00000004u;
inline constexpr DWORD VOS_NT_WINDOWS32 = 0x00040004u;

// The size of the buffer that GetFileVersionInfoA needs for the file's version block, or 0 when
// the file has none or it cannot be read (memory running out included). *handle (when given) is
// set to 0.
QUARRY_PLATFORM_API DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle);

// Copies the file's version block into `data` (of `length` bytes, as GetFileVersionInfoSizeA
// gave). The block is followed by room in which VerQueryValueA places narrow copies of string
// values. TRUE on success; FALSE, data untouched, when the block cannot be read.
QUARRY_PLATFORM_API BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD handle, DWORD length, LPVOID data);

// Finds a value of a block read by GetFileVersionInfoA: *buffer points to it inside the block and
// *length is its size (bytes for binary values, characters with the NUL for strings, which come
// back as narrow text). FALSE when the path names no value or memory runs out.
QUARRY_PLATFORM_API BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length);

// The English name of a language identifier into `buffer`; returns the characters written
// without the NUL (the full length when `buffer` is null).
QUARRY_PLATFORM_API DWORD VerLanguageNameA(DWORD language, LPSTR buffer, DWORD size);
