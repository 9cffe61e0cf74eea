/*
 * Implements the key tree. Lookups and creation walk a path one name at a time through
 * case-insensitive child maps, and removal erases a subtree through its parent. The destructor
 * frees a tree of any depth without recursion. Root handles are recognised by their fixed handle
 * values, and root names are matched in any case.
 */
#include "RegistryKeys.h"

#include "ComText.h"

namespace quarry::com::registry {

bool NoCaseLess::operator()(const std::u16string& a, const std::u16string& b) const {
    return LessNoCase(a, b);
}

// Takes the tree apart level by level, so that no depth of keys deepens the stack. The keys still
// to take apart are chained through themselves: this allocates nothing, so that a store out of
// memory can still drop its tree.
Key::~Key() {
    // Each key taken here is deleted below only after its own children are chained, so its
    // destructor finds no children and never descends.
    Key* pending = nullptr;
    TakeChildren(*this, pending);
    while (pending != nullptr) {
        Key* key = pending;
        pending = key->m_nextPending;
        TakeChildren(*key, pending);
        delete key;
    }
}

void Key::TakeChildren(Key& key, Key*& pending) {
    for (auto& child : key.children) {
        Key* taken = child.second.release();
        taken->m_nextPending = pending;
        pending = taken;
    }
    // The map now holds only null pointers, so clearing it destroys no key.
    key.children.clear();
}

Key* Key::Find(const KeyPath& path) {
    Key* key = this;
    for (const auto& part : path) {
        auto found = key->children.find(part);
        if (found == key->children.end())
            return nullptr;
        key = found->second.get();
    }
    return key;
}

Key* Key::Create(const KeyPath& path, bool& created) {
    Key* key = this;
    // created is set again at each step, so it tells only about the last name: for A\B where only
    // B is missing it is true, and where B exists it is false.
    created = false;
    for (const auto& part : path) {
        auto found = key->children.find(part);
        if (found == key->children.end()) {
            auto child = std::make_unique<Key>();
            child->name = part;
            found = key->children.emplace(part, std::move(child)).first;
            created = true;
        } else {
            created = false;
        }
        key = found->second.get();
    }
    return key;
}

bool Key::Remove(const KeyPath& path) {
    // A root alone is never removed, as it has no parent in the tree to erase it from.
    if (path.size() < 2)
        return false;
    KeyPath parentPath(path.begin(), path.end() - 1);
    Key* parent = Find(parentPath);
    return parent != nullptr && parent->children.erase(path.back()) == 1;
}

const char16_t* RootName(HKEY key) {
    switch (reinterpret_cast<ULONG_PTR>(key)) {
    case 0x80000000u:
        return u"HKEY_CLASSES_ROOT";
    case 0x80000001u:
        return u"HKEY_CURRENT_USER";
    case 0x80000002u:
        return u"HKEY_LOCAL_MACHINE";
    default:
        return nullptr;
    }
}

bool IsRootName(const std::u16string& name) {
    return EqualNoCase(name, u"HKEY_CLASSES_ROOT") || EqualNoCase(name, u"HKEY_CURRENT_USER") ||
           EqualNoCase(name, u"HKEY_LOCAL_MACHINE");
}

} // namespace quarry::com::registry
