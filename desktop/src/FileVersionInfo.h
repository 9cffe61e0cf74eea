// Reads the version resource of a file or loaded module and answers questions about it: the fixed
// file information, the translations (language and code page pairs) and the string values.
#pragma once

#include <quarry/system/ModuleLoader.h>
#include <quarry/system/VersionResource.h>

#include "DebugReport.h"

// The record that GetDllVersion fills: five 32-bit words, 20 bytes.
struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20, "DLLVERSIONINFO is 20 bytes");
inline constexpr DWORD DLLVER_PLATFORM_WINDOWS = 1;
inline constexpr DWORD DLLVER_PLATFORM_NT = 2;

class CFileVersionInfo {
public:
    CFileVersionInfo();
    virtual ~CFileVersionInfo();
    CFileVersionInfo(const CFileVersionInfo&) = delete;
    CFileVersionInfo& operator=(const CFileVersionInfo&) = delete;

    // Reads the version resource of the file; true when it has fixed information with the right
    // signature and a translation table. A failed open leaves nothing held.
    BOOL Open(LPCSTR fileName);
    // As above for the file of a loaded module; false (object unchanged) without a module or name.
    BOOL Open(HMODULE module);
    // Forgets everything held.
    void Reset();

    const VS_FIXEDFILEINFO& GetFixedInfo() const { return m_fixedInfo; }
    WORD GetFileVersionMajor() const {
        QUARRY_ASSERT_REPORT("FileVersionInfo", m_bValid, "m_bValid");
        return static_cast<WORD>(m_fixedInfo.dwFileVersionMS >> 16);
    }
    WORD GetFileVersionMinor() const {
        QUARRY_ASSERT_REPORT("FileVersionInfo", m_bValid, "m_bValid");
        return static_cast<WORD>(m_fixedInfo.dwFileVersionMS & 0xFFFF);
    }
    WORD GetFileVersionRelease() const {
        QUARRY_ASSERT_REPORT("FileVersionInfo", m_bValid, "m_bValid");
        return static_cast<WORD>(m_fixedInfo.dwFileVersionLS >> 16);
    }
    WORD GetFileVersionBuild() const {
        QUARRY_ASSERT_REPORT("FileVersionInfo", m_bValid, "m_bValid");
        return static_cast<WORD>(m_fixedInfo.dwFileVersionLS & 0xFFFF);
    }
    UINT GetCurrentTranslation() const {
        QUARRY_ASSERT_REPORT("FileVersionInfo", m_bValid, "m_bValid");
        return m_currentTranslation;
    }

    // The table entry at the index (language in the low word, code page in the high word);
    // 0 when nothing is held or the index is out of range.
    DWORD GetTranslation(UINT index) const;
    WORD GetLanguage(UINT index) const { return static_cast<WORD>(GetTranslation(index) & 0xFFFF); }
    WORD GetCodePage(UINT index) const { return static_cast<WORD>(GetTranslation(index) >> 16); }
    WORD GetCurrentLanguage() const { return GetLanguage(m_currentTranslation); }
    WORD GetCurrentCodePage() const { return GetCodePage(m_currentTranslation); }

    // Index of the first entry with this language and code page, or -1.
    int FindTranslation(WORD language, WORD codePage) const;
    BOOL SetTranslation(WORD language, WORD codePage);
    BOOL SetCurrentTranslation(UINT index);

    // Copies the string value of the current translation into the buffer (cut to size - 1
    // characters and a NUL); without a buffer, tells whether the value exists.
    BOOL QueryStringValue(LPCSTR valueName, LPSTR buffer, int size) const;
    // As above for a standard value name given by its index 0 to 12.
    BOOL QueryStringValue(int index, LPSTR buffer, int size) const;

    // The standard value name of an index 0 to 12, or null.
    static LPCSTR GetStringValueName(int index);
    // The English name of a language into the buffer; the characters written.
    static int GetLanguageName(WORD language, LPSTR buffer, UINT size);
    // A fixed English name of a code page; false and "Unknown" for one not in the table.
    static BOOL GetCharSetName(WORD codePage, LPCSTR* name);
    // Fills the record from a library module's version resource: 0 when filled, 1 otherwise.
    static HRESULT GetDllVersion(HMODULE module, DLLVERSIONINFO* info);

private:
    VS_FIXEDFILEINFO m_fixedInfo;
    BYTE* m_versionBlock = nullptr;
    const DWORD* m_translationTable = nullptr;
    UINT m_currentTranslation = 0;
    UINT m_translationCount = 0;
    BOOL m_bValid = FALSE;
};
