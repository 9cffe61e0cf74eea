// The registry store behind the Reg* functions (not exported): a tree of keys with values, loaded
// from and saved to one file, and the handle table. Helpers for the runtime's other parts read
// and write through the public W functions.
#pragma once

#include "quarry/com/Registry.h"

#include <string>
#include <vector>

namespace quarry::com {

// While a batch lives, the changes of its thread are saved once, when the outermost batch ends (a
// script of many keys is one write of the file). From the batch's first call on, the store holds
// the file's exclusive lock until the outermost batch ends, so what the batch read still holds
// when it saves and no other process writes in between. The batch belongs to the thread that made
// it: every call of another thread waits until it has ended. A batch whose save fails, or in which
// a call of its thread failed for want of memory (in the store, or before it, copying a name or a
// value), is undone whole, and so is one left by an exception. Finish() saves and gives the outcome
// (once; later calls give ERROR_SUCCESS); for a batch inside another, it gives the failure met so
// far and the outermost saves. The destructor finishes when Finish was not called. Neither throws.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    LONG Finish() noexcept;

private:
    int m_exceptions; // in flight when the batch began
    bool m_finished = false;
};

// The file the store uses now (see quarry/com/Registry.h); empty when no location is known.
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
