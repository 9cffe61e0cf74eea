// Test helpers for the COM runtime: a fresh registry file in a temporary folder for each test,
// short conversions between narrow and UTF-16 text (bytes widened as Latin-1, and back to ASCII
// with '?' for every other character), and a variant described as text.
#pragma once

#include <quarry/TestFiles.h>
#include <quarry/TestText.h>
#include <quarry/com/Com.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace quarry::comtest {

// Points the registry store at <fresh temporary folder>/registry.dat while it lives.
class TemporaryRegistry {
public:
    TemporaryRegistry() : m_folder("quarry-com"), m_file(m_folder.File("registry.dat")) {
        setenv("QUARRY_REGISTRY_FILE", m_file.c_str(), 1);
    }
    ~TemporaryRegistry() { unsetenv("QUARRY_REGISTRY_FILE"); }
    TemporaryRegistry(const TemporaryRegistry&) = delete;
    TemporaryRegistry& operator=(const TemporaryRegistry&) = delete;

    std::filesystem::path Folder() const { return m_folder.Path(); }
    const std::filesystem::path& File() const { return m_file; }

private:
    quarry::testsupport::TempFolder m_folder;
    std::filesystem::path m_file;
};

using quarry::testsupport::Narrow;
using quarry::testsupport::Wide;

inline std::u16string FromBstr(BSTR text) {
    return text ? std::u16string(text, SysStringLen(text)) : std::u16string();
}

// A variant as text (type and value), to compare every type the same way.
inline std::string Describe(const VARIANT& v) {
    char buffer[64];
    switch (v.vt) {
    case VT_EMPTY:
        return "empty";
    case VT_I2:
        std::snprintf(buffer, sizeof buffer, "i2 %d", v.iVal);
        break;
    case VT_I4:
        std::snprintf(buffer, sizeof buffer, "i4 %d", static_cast<int>(v.lVal));
        break;
    case VT_UI1:
        std::snprintf(buffer, sizeof buffer, "ui1 %u", v.bVal);
        break;
    case VT_UI4:
        std::snprintf(buffer, sizeof buffer, "ui4 %u", static_cast<unsigned>(v.ulVal));
        break;
    case VT_R4:
        std::snprintf(buffer, sizeof buffer, "r4 %g", v.fltVal);
        break;
    case VT_R8:
        std::snprintf(buffer, sizeof buffer, "r8 %.17g", v.dblVal);
        break;
    case VT_BOOL:
        std::snprintf(buffer, sizeof buffer, "bool %d", v.boolVal);
        break;
    case VT_ERROR:
        std::snprintf(buffer, sizeof buffer, "error %08X", static_cast<unsigned>(v.scode));
        break;
    case VT_BSTR:
        return "bstr '" + Narrow(FromBstr(v.bstrVal)) + "'";
    default:
        std::snprintf(buffer, sizeof buffer, "vt %u", v.vt);
        break;
    }
    return buffer;
}

// Reads a string value of root\path; "<missing>" when the key or value is absent.
inline std::string ReadRegistryString(HKEY root, const std::string& path, const std::string& name = "") {
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return "<missing>";
    char buffer[1024];
    DWORD size = sizeof buffer;
    DWORD type = 0;
    const LONG status =
        RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return "<missing>";
    return std::string(buffer, size > 0 ? size - 1 : 0);
}

inline std::string ReadClassesString(const std::string& path, const std::string& name = "") {
    return ReadRegistryString(HKEY_CLASSES_ROOT, path, name);
}

inline bool ClassesKeyExists(const std::string& path) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

} // namespace quarry::comtest
