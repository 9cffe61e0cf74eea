// The registry for the runtime's other parts (not exported): the store's file, and short forms of
// the Reg* calls that they make. The helpers read and write through the public W functions.
#pragma once

#include "quarry/com/Registry.h"

#include <string>
#include <vector>

namespace quarry::com {

// The file the store uses now (see quarry/com/Registry.h); empty when no location is known, so that
// the store lives in memory only. Throws std::bad_alloc when memory runs out, the lookup of the
// folder for application data included: that is no answer about where the store is.
std::string RegistryFilePath();

// Convenience over the W functions. Paths are relative to root, parts separated by '\'.
LONG RegistryWriteString(HKEY root, const std::u16string& path, const std::u16string& valueName,
                         const std::u16string& value);
LONG RegistryCreateKey(HKEY root, const std::u16string& path);
bool RegistryReadString(HKEY root, const std::u16string& path, const std::u16string& valueName,
                        std::u16string& value);
bool RegistryKeyExists(HKEY root, const std::u16string& path);
std::vector<std::u16string> RegistrySubKeys(HKEY root, const std::u16string& path);
bool RegistryHasValues(HKEY root, const std::u16string& path);
LONG RegistryDeleteTree(HKEY root, const std::u16string& path);
LONG RegistryDeleteValue(HKEY root, const std::u16string& path, const std::u16string& valueName);

} // namespace quarry::com
