// The platform's registry store file: the input is the file the store loads (it reloads whenever
// the configured file changes); every key is then walked through the A and W functions, and one
// change makes the store write its file again.
#include "FuzzInput.h"

#include <quarry/com/Registry.h>

#include <cstdlib>
#include <string>

namespace {

constexpr int kMaxDepth = 48;
constexpr DWORD kMaxKeysPerLevel = 64;
// Keys opened per input at the most, so that a wide tree costs the walk no more than a deep one.
constexpr int kMaxKeysOpened = 2048;

void ReadDefaultValue(HKEY key) {
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS && size < 65536) {
        BYTE data[65536];
        DWORD small = size / 2;
        RegQueryValueExW(key, nullptr, nullptr, &type, data, &small);
        RegQueryValueExW(key, nullptr, nullptr, &type, data, &size);
    }
    char narrow[512];
    DWORD narrowSize = sizeof(narrow);
    RegQueryValueExA(key, "", nullptr, &type, reinterpret_cast<BYTE*>(narrow), &narrowSize);
}

void Walk(HKEY key, int depth, int& budget) {
    ReadDefaultValue(key);
    if (depth >= kMaxDepth)
        return;
    for (DWORD index = 0; index < kMaxKeysPerLevel; ++index) {
        WCHAR name[kRegistryMaxKeyName + 1];
        DWORD length = kRegistryMaxKeyName + 1;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        char narrow[8];
        DWORD narrowLength = sizeof(narrow);
        RegEnumKeyExA(key, index, narrow, &narrowLength, nullptr, nullptr, nullptr, nullptr);
        // A name the file gave a NUL cannot be opened by name (it would name its parent).
        if (std::char_traits<WCHAR>::length(name) != length || --budget < 0)
            continue;
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
            Walk(child, depth + 1, budget);
            RegCloseKey(child);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Two names in turn, so that every input is a new file to the store.
    static bool second = false;
    second = !second;
    const std::string path =
        quarry::fuzz::WriteTemporaryFile(second ? "registry-b.dat" : "registry-a.dat", data, size);
    setenv("QUARRY_REGISTRY_FILE", path.c_str(), 1);
    int budget = kMaxKeysOpened;
    for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
        Walk(root, 0, budget);
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Zentrik", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        nullptr) == ERROR_SUCCESS) {
        const char value[] = "written";
        RegSetValueExA(key, "Fuzz", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), sizeof(value));
        RegCloseKey(key);
    }
    return 0;
}
