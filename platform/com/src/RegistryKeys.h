// The registry's key tree (not exported): keys with their values and subkeys, names compared
// without regard to ASCII case, and the roots that handles stand for.
#pragma once

#include "quarry/com/Registry.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quarry::com::registry {

struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
};

struct Value {
    std::u16string name; // as first written
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

// A key by the names from its root down, the root's name first.
using KeyPath = std::vector<std::u16string>;

struct Key {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<Key>, NoCaseLess> children;
    std::map<std::u16string, Value, NoCaseLess> values;

    Key() = default;
    Key(Key&&) = default;
    Key& operator=(Key&&) = default;
    ~Key();

    // The key at path below this one; null when one of its keys is missing.
    Key* Find(const KeyPath& path);
    // Creates the missing keys of path; sets created when the last one is new.
    Key* Create(const KeyPath& path, bool& created);
    // Removes the key at path (a root and one name at least) with all below it; false when it is
    // missing.
    bool Remove(const KeyPath& path);

private:
    static void TakeChildren(Key& key, Key*& pending);

    Key* m_nextPending = nullptr;
};

// The name of a root key (HKEY_CLASSES_ROOT...); null for any other handle.
const char16_t* RootName(HKEY key);

// Whether name is one of the roots' names, in any case.
bool IsRootName(const std::u16string& name);

} // namespace quarry::com::registry
