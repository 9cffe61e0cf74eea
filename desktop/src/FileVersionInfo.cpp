/*
 * Reads a file's version resource into one owned block and answers queries from it. The fixed
 * version numbers are copied out at open, the translation table of language and code-page pairs
 * points into the block, and string values are looked up under the current translation. Open must
 * succeed before the other members answer; each of them checks the valid flag, raises a debug
 * report on misuse and returns a neutral value. Reset frees the block and clears the pointer into
 * it together, so reopening or destroying leaves no table pointing into freed memory.
 */
#include "FileVersionInfo.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Named by the debug reports only, which release builds leave out.
[[maybe_unused]] const char kSourceName[] = "FileVersionInfo";

// Thirteen string value names, indexed 0 to 12 by the index overloads below.
const char* const kStringValueNames[] = {
    "Comments",       "CompanyName",     "FileDescription",  "FileVersion",  "InternalName",
    "LegalCopyright", "LegalTrademarks", "OriginalFilename", "PrivateBuild", "ProductName",
    "ProductVersion", "SpecialBuild",    "OLESelfRegister",
};

} // namespace

CFileVersionInfo::CFileVersionInfo() {
    Reset();
}

CFileVersionInfo::~CFileVersionInfo() {
    Reset();
}

void CFileVersionInfo::Reset() {
    // The translation table points into the block freed below, so both are cleared together.
    m_translationTable = nullptr;
    m_currentTranslation = 0;
    m_translationCount = 0;
    m_bValid = FALSE;
    std::memset(&m_fixedInfo, 0, sizeof(m_fixedInfo));
    delete[] m_versionBlock;
    m_versionBlock = nullptr;
}

BOOL CFileVersionInfo::Open(LPCSTR fileName) {
    QUARRY_ASSERT_REPORT(kSourceName, fileName != nullptr, "lpszFileName");
    if (fileName == nullptr)
        return FALSE;
    // Reset drops any earlier block before a new one is read, so reopening does not leak it.
    Reset();

    DWORD handle = 0;
    // A size of 0 means the file could not be read or has no version resource, and nothing is
    // allocated then.
    const DWORD size = GetFileVersionInfoSizeA(fileName, &handle);
    bool ok = false;
    if (size != 0) {
        // With nothrow, a failed allocation ends in the same FALSE result as a missing resource.
        m_versionBlock = new (std::nothrow) BYTE[size];
        if (m_versionBlock != nullptr && GetFileVersionInfoA(fileName, handle, size, m_versionBlock)) {
            LPVOID fixed = nullptr;
            UINT fixedLength = 0;
            // The root query yields the fixed information. It counts only when a whole structure
            // is there and its signature matches.
            if (VerQueryValueA(m_versionBlock, "\\", &fixed, &fixedLength) && fixed != nullptr &&
                fixedLength >= sizeof(m_fixedInfo)) {
                std::memcpy(&m_fixedInfo, fixed, sizeof(m_fixedInfo));
                m_bValid = m_fixedInfo.dwSignature == VS_FFI_SIGNATURE;
            }
            LPVOID table = nullptr;
            UINT tableLength = 0;
            // Each table entry is one DWORD, with the language in the low word and the code page
            // in the high word. Valid fixed information without this table still fails the open.
            if (m_bValid &&
                VerQueryValueA(m_versionBlock, "\\VarFileInfo\\Translation", &table, &tableLength) &&
                table != nullptr && tableLength >= sizeof(DWORD)) {
                m_translationTable = static_cast<const DWORD*>(table);
                m_translationCount = tableLength / sizeof(DWORD);
                ok = true;
            }
        }
    }
    // Any partial success is undone, so after a FALSE return the object is as if freshly
    // constructed.
    if (!ok)
        Reset();
    return m_bValid;
}

// Resolves the module's file name and opens that file. A null module or an unknown name returns
// FALSE before the current contents are touched.
BOOL CFileVersionInfo::Open(HMODULE module) {
    if (module == nullptr)
        return FALSE;
    char fileName[260] = {};
    if (GetModuleFileNameA(module, fileName, sizeof(fileName)) == 0)
        return FALSE;
    return Open(static_cast<LPCSTR>(fileName));
}

DWORD CFileVersionInfo::GetTranslation(UINT index) const {
    QUARRY_ASSERT_REPORT(kSourceName, m_bValid && index < m_translationCount,
                         "m_bValid && nIndex < m_nTransCnt");
    if (!m_bValid || index >= m_translationCount)
        return 0;
    DWORD entry;
    // memcpy reads the entry without assuming how the table is aligned inside the block.
    std::memcpy(&entry, m_translationTable + index, sizeof(entry));
    return entry;
}

int CFileVersionInfo::FindTranslation(WORD language, WORD codePage) const {
    QUARRY_ASSERT_REPORT(kSourceName, m_bValid, "m_bValid");
    if (!m_bValid)
        return -1;
    for (UINT index = 0; index < m_translationCount; ++index) {
        DWORD entry;
        std::memcpy(&entry, m_translationTable + index, sizeof(entry));
        // Language 0x0409 with code page 1252 matches the entry 0x04E40409.
        if ((entry & 0xFFFF) == language && (entry >> 16) == codePage)
            return static_cast<int>(index);
    }
    return -1;
}

BOOL CFileVersionInfo::SetTranslation(WORD language, WORD codePage) {
    QUARRY_ASSERT_REPORT(kSourceName, m_bValid, "m_bValid");
    if (!m_bValid)
        return FALSE;
    // Asking for the pair that is already current succeeds at once, without a search.
    if (GetCurrentLanguage() == language && GetCurrentCodePage() == codePage)
        return TRUE;
    const int found = FindTranslation(language, codePage);
    // An unknown pair leaves the current translation as it was and returns FALSE.
    if (found >= 0)
        m_currentTranslation = static_cast<UINT>(found);
    return found >= 0 && static_cast<UINT>(found) == m_currentTranslation;
}

BOOL CFileVersionInfo::SetCurrentTranslation(UINT index) {
    QUARRY_ASSERT_REPORT(kSourceName, m_bValid, "m_bValid");
    if (!m_bValid)
        return FALSE;
    if (index == m_currentTranslation)
        return TRUE;
    // An index past the table leaves the current translation unchanged, so the comparison below
    // returns FALSE.
    if (index < m_translationCount)
        m_currentTranslation = index;
    return m_currentTranslation == index;
}

BOOL CFileVersionInfo::QueryStringValue(LPCSTR valueName, LPSTR buffer, int size) const {
    QUARRY_ASSERT_REPORT(kSourceName, m_bValid && valueName != nullptr, "m_bValid && lpszValueName");
    if (!m_bValid || valueName == nullptr)
        return FALSE;
    QUARRY_ASSERT_REPORT(kSourceName, buffer == nullptr || size > 0, "lpszValue == NULL || nBuf > 0");
    if (buffer != nullptr && size <= 0)
        return FALSE;
    // Zeroing first means every later failure hands back an empty string.
    if (buffer != nullptr)
        std::memset(buffer, 0, static_cast<size_t>(size));

    char path[260];
    // Language 0x0409, code page 0x04E4 and "CompanyName" give
    // "\StringFileInfo\040904E4\CompanyName". A name long enough to fill the 260 bytes is refused
    // rather than cut.
    const int written = std::snprintf(path, sizeof(path), "\\StringFileInfo\\%04X%04X\\%s",
                                      static_cast<unsigned>(GetCurrentLanguage()),
                                      static_cast<unsigned>(GetCurrentCodePage()), valueName);
    if (written < 0 || static_cast<size_t>(written) >= sizeof(path))
        return FALSE;
    LPVOID value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(m_versionBlock, path, &value, &length) || value == nullptr)
        return FALSE;
    // A null buffer only asks whether the value exists.
    if (buffer == nullptr)
        return TRUE;
    // At most size - 1 characters are copied and the last byte is always a terminator. A size of 1
    // therefore yields an empty string, and a longer value is cut.
    std::strncpy(buffer, static_cast<const char*>(value), static_cast<size_t>(size) - 1);
    buffer[size - 1] = '\0';
    return TRUE;
}

BOOL CFileVersionInfo::QueryStringValue(int index, LPSTR buffer, int size) const {
    QUARRY_ASSERT_REPORT(kSourceName, index >= 0 && index <= 12, "nIndex in 0..12");
    if (index < 0 || index > 12)
        return FALSE;
    return QueryStringValue(kStringValueNames[index], buffer, size);
}

LPCSTR CFileVersionInfo::GetStringValueName(int index) {
    QUARRY_ASSERT_REPORT(kSourceName, index >= 0 && index <= 12, "nIndex in 0..12");
    if (index < 0 || index > 12)
        return nullptr;
    return kStringValueNames[index];
}

int CFileVersionInfo::GetLanguageName(WORD language, LPSTR buffer, UINT size) {
    QUARRY_ASSERT_REPORT(kSourceName, buffer != nullptr && size > 0, "lpszLang && nBuf > 0");
    if (buffer == nullptr || size == 0)
        return 0;
    // Returns VerLanguageNameA's character count, or 0 when the buffer is refused.
    return static_cast<int>(VerLanguageNameA(language, buffer, size));
}

BOOL CFileVersionInfo::GetCharSetName(WORD codePage, LPCSTR* name) {
    struct CharSet {
        WORD codePage;
        const char* name;
    };
    static const CharSet kCharSets[] = {
        {0, "7-bit ASCII"},
        {932, "Japan (Shift ? JIS X-0208)"},
        {949, "Korea (Shift ? KSC 5601)"},
        {950, "Taiwan (Big5)"},
        {1200, "Unicode"},
        {1250, "Latin-2 (Eastern European)"},
        {1251, "Cyrillic"},
        {1252, "Multilingual"},
        {1253, "Greek"},
        {1254, "Turkish"},
        {1255, "Hebrew"},
        {1256, "Arabic"},
    };
    QUARRY_ASSERT_REPORT(kSourceName, name != nullptr, "lpszName");
    if (name == nullptr)
        return FALSE;
    // An unknown code page still sets *name, to "Unknown", but the call returns FALSE.
    for (const CharSet& charSet : kCharSets) {
        if (charSet.codePage == codePage) {
            *name = charSet.name;
            return TRUE;
        }
    }
    *name = "Unknown";
    return FALSE;
}

HRESULT CFileVersionInfo::GetDllVersion(HMODULE module, DLLVERSIONINFO* info) {
    // Every refusal returns 1, and success returns 0.
    QUARRY_ASSERT_REPORT(kSourceName, module != nullptr && info != nullptr, "hModule && pDvi");
    if (module == nullptr || info == nullptr)
        return 1;
    QUARRY_ASSERT_REPORT(kSourceName, info->cbSize == sizeof(DLLVERSIONINFO),
                         "pDvi->cbSize == sizeof(DLLVERSIONINFO)");
    if (info->cbSize != sizeof(DLLVERSIONINFO))
        return 1;
    // The structure is cleared only after the size check. A structure of the wrong size is left
    // untouched, while later refusals leave it zeroed apart from cbSize.
    std::memset(info, 0, sizeof(*info));
    info->cbSize = sizeof(DLLVERSIONINFO);

    CFileVersionInfo versionInfo;
    if (!versionInfo.Open(module))
        return 1;
    const VS_FIXEDFILEINFO& fixed = versionInfo.GetFixedInfo();
    // Only libraries are described; an executable's resource is refused.
    const bool library = fixed.dwFileType == VFT_DLL || fixed.dwFileType == VFT_STATIC_LIB;
    QUARRY_ASSERT_REPORT(kSourceName, library, "dwFileType == VFT_DLL || dwFileType == VFT_STATIC_LIB");
    if (!library)
        return 1;
    switch (fixed.dwFileOS) {
    case VOS__WINDOWS32:
    case VOS_NT_WINDOWS32:
        info->dwPlatformID = DLLVER_PLATFORM_WINDOWS;
        break;
    case VOS_NT:
        info->dwPlatformID = DLLVER_PLATFORM_NT;
        break;
    default:
        return 1;
    }
    info->dwMajorVersion = fixed.dwFileVersionMS >> 16;
    info->dwMinorVersion = fixed.dwFileVersionMS & 0xFFFF;
    info->dwBuildNumber = fixed.dwFileVersionLS >> 16;
    return 0;
}
