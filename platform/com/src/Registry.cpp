// The Reg* functions over the registry store, and the helpers that the runtime's other parts use.
#include "ComText.h"
#include "RegistryHelpers.h"
#include "RegistryStore.h"
#include "quarry/com/CodePages.h"

#include <cstring>
#include <mutex>
#include <new>

namespace quarry::com {
namespace {

using registry::FileDescriptor;
using registry::Key;
using registry::KeyPath;
using registry::RootName;
using registry::Store;
using registry::Value;

// The three types whose data is kept as UTF-16 text. SetValue pads them to end in a zero unit, and
// the narrow entry points convert them to and from the ANSI code page.
bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// Runs one change under the store: `body` makes it and saves it. A throw anywhere in it (memory
// running out) undoes the change in memory, as a failed save does.
template <class Body> LONG Change(Body body) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    // The store's mutex is held across both `body` and `Undo`, so no other thread sees a half-made
    // change.
    try {
        return body(store);
    } catch (...) {
        // The status returned is whatever Undo gives for this failure, not the body's own.
        return store.Undo(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// Appends the parts of "a\b\c" to parts; false for a part longer than a key name may be, or
// a key deeper below its root than the registry goes.
bool SplitPath(const std::u16string& text, KeyPath& parts) {
    size_t start = 0;
    // With `<=`, the part after the last backslash is still read. When `start` passes the end, the
    // loop stops. Trace "a\b": push "a", start 2, push "b", start 4, done. Empty text appends
    // nothing and gives true, so an empty subkey names the handle's own key.
    while (start <= text.size()) {
        size_t end = text.find(u'\\', start);
        if (end == std::u16string::npos)
            end = text.size();
        // Empty parts are skipped, so "a\\b", "\a" and "a\" all give the same parts as "a\b"
        // would.
        if (end > start) {
            // parts holds the root as well: a key kRegistryMaxDepth levels below it is the last.
            if (end - start > kRegistryMaxKeyName || parts.size() > kRegistryMaxDepth)
                return false;
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

std::u16string FromAnsi(const char* text, size_t length) {
    std::u16string out;
    // Each byte is converted alone into exactly one UTF-16 unit, so the length in units equals the
    // length in bytes. The call's result is not checked, so a byte it cannot convert becomes a 0
    // unit.
    for (size_t i = 0; i < length; ++i) {
        WCHAR unit = 0;
        MultiByteToWideChar(CP_ACP, 0, text + i, 1, &unit, 1);
        out += unit;
    }
    return out;
}

std::u16string FromAnsi(LPCSTR text) {
    // A null name is treated as the empty name.
    return text == nullptr ? std::u16string() : FromAnsi(text, std::strlen(text));
}

// The ANSI code page gives every character a byte, so a conversion fails only when memory runs
// out: that throws here, rather than passing for an empty text.
std::string ToAnsi(const std::u16string& text) {
    if (text.empty())
        return std::string();
    // The first call measures and the second fills. A size of 0 for non-empty text, or a short
    // second write, counts as failure and throws bad_alloc. Guarded or Change then turns that into
    // ERROR_NOT_ENOUGH_MEMORY.
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    if (size == 0 || WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                         size, nullptr, nullptr) != size)
        throw std::bad_alloc();
    return out;
}

// The key path of key\subKey; the error when the handle or the name is bad.
LONG ResolveSub(Store& store, HKEY key, const std::u16string& subKey, KeyPath& path) {
    // Resolve fills `path` with the handle's key, root included. The subkey's parts are appended
    // after it.
    if (!store.Resolve(key, path))
        return ERROR_INVALID_HANDLE;
    return SplitPath(subKey, path) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// The key an open handle stands for, the store brought up to date first (its mutex held): for a
// read, or with `changeLock` for a change (see Store::BeginChange). The error when the handle is
// bad, its key was deleted meanwhile, or the store takes no change.
LONG OpenedKey(Store& store, HKEY key, Key*& target, FileDescriptor* changeLock = nullptr) {
    KeyPath path;
    if (!store.Resolve(key, path))
        return ERROR_INVALID_HANDLE;
    // A read only brings the store up to date. A change instead begins one, which takes
    // `changeLock`.
    if (changeLock == nullptr) {
        store.EnsureCurrent();
    } else if (const LONG status = store.BeginChange(*changeLock); status != ERROR_SUCCESS) {
        return status;
    }
    // Find runs after the refresh, so a key that another writer deleted since the handle was
    // opened gives ERROR_BADKEY.
    target = store.Find(path);
    return target != nullptr ? ERROR_SUCCESS : ERROR_BADKEY;
}

// A change of key\subKey: body(store, path) makes it once the change has begun (see Change and
// Store::BeginChange).
template <class Body> LONG ChangeAt(HKEY key, const std::u16string& subKey, Body body) {
    return Change([&](Store& store) {
        KeyPath path;
        // The lock lives inside the lambda, so it lasts through `body` and its save.
        FileDescriptor changeLock;
        LONG status = ResolveSub(store, key, subKey, path);
        if (status == ERROR_SUCCESS)
            status = store.BeginChange(changeLock);
        return status != ERROR_SUCCESS ? status : body(store, path);
    });
}

// A change of the key an open handle stands for: body(store, key) makes it.
template <class Body> LONG ChangeOpened(HKEY key, Body body) {
    return Change([&](Store& store) {
        FileDescriptor changeLock;
        Key* target = nullptr;
        const LONG status = OpenedKey(store, key, target, &changeLock);
        return status != ERROR_SUCCESS ? status : body(store, *target);
    });
}

LONG CreateKey(HKEY key, const std::u16string& subKey, PHKEY result, DWORD* disposition) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return ChangeAt(key, subKey, [&](Store& store, const KeyPath& path) {
        // A handle whose own key was deleted meanwhile does not bring it back.
        KeyPath handlePath;
        // Resolve cannot fail here, because ResolveSub already resolved the same handle. A root's
        // path is one part long and is not checked.
        store.Resolve(key, handlePath);
        if (handlePath.size() > 1 && store.Find(handlePath) == nullptr)
            return ERROR_BADKEY;
        // The handle comes first: nothing may fail after the save.
        const HKEY handle = store.OpenHandle(path);
        bool created = false;
        LONG status = ERROR_SUCCESS;
        try {
            // Create reports through `created` whether the key is new. Opening an existing key
            // writes nothing, so only a new key is saved.
            store.Create(path, created);
            status = created ? store.Save() : ERROR_SUCCESS;
        } catch (...) {
            // The handle is closed before rethrowing, so Change's Undo never leaves a handle
            // behind to a key that was rolled back.
            store.CloseHandle(handle);
            throw;
        }
        if (status != ERROR_SUCCESS) {
            // A failed save hands back no handle and returns the save's status.
            store.CloseHandle(handle);
            return status;
        }
        if (disposition != nullptr)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = handle;
        return status;
    });
}

LONG OpenKey(HKEY key, const std::u16string& subKey, PHKEY result) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    // The store is refreshed before resolving, so keys made by another process are found.
    store.EnsureCurrent();
    KeyPath path;
    const LONG status = ResolveSub(store, key, subKey, path);
    if (status != ERROR_SUCCESS)
        return status;
    // A missing subkey gives ERROR_FILE_NOT_FOUND. A handle whose own key vanished gives
    // ERROR_BADKEY, in OpenedKey.
    if (store.Find(path) == nullptr)
        return ERROR_FILE_NOT_FOUND;
    *result = store.OpenHandle(path);
    return ERROR_SUCCESS;
}

LONG SetValue(HKEY key, const std::u16string& name, DWORD type, std::vector<BYTE> data) {
    // String data is made to end in a zero UTF-16 unit. An odd size first gains a byte to align,
    // then two zero bytes follow. Trace {41,0}: last two bytes not both zero, so it becomes
    // {41,0,0,0}. Trace {41,0,42}: it becomes {41,0,42,0,0,0}. Empty data becomes {0,0}.
    if (IsStringType(type) && (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)) {
        if (data.size() % 2 != 0)
            data.push_back(0);
        data.push_back(0);
        data.push_back(0);
    }
    return ChangeOpened(key, [&](Store& store, Key& target) {
        // operator[] adds the value when absent. A value already present keeps the name it was
        // first stored with.
        Value& value = target.values[name];
        if (value.name.empty())
            value.name = name;
        value.type = type;
        value.data = std::move(data);
        return store.Save();
    });
}

LONG QueryValue(HKEY key, const std::u16string& name, DWORD* type, std::vector<BYTE>& data) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    Key* target = nullptr;
    const LONG status = OpenedKey(store, key, target);
    if (status != ERROR_SUCCESS)
        return status;
    auto found = target->values.find(name);
    if (found == target->values.end())
        return ERROR_FILE_NOT_FOUND;
    if (type != nullptr)
        *type = found->second.type;
    // The bytes are copied out while the lock is held, so the caller may use them after the lock
    // is released.
    data = found->second.data;
    return ERROR_SUCCESS;
}

// Hands data out under the Windows size protocol.
LONG GiveData(const std::vector<BYTE>& data, BYTE* out, DWORD* size) {
    // A buffer without a size is invalid. With no size at all, nothing is handed out and the call
    // succeeds.
    if (out != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (size == nullptr)
        return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(data.size());
    if (out == nullptr) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    // Trace: a 6-byte value with *size 4 sets *size to 6, returns ERROR_MORE_DATA and copies
    // nothing.
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed != 0)
        std::memcpy(out, data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG DeleteKey(HKEY key, const std::u16string& subKey, bool tree) {
    return ChangeAt(key, subKey, [&](Store& store, const KeyPath& path) {
        Key* target = store.Find(path);
        if (target == nullptr)
            return ERROR_FILE_NOT_FOUND;
        // A tree deletion with an empty subkey empties the key in place and keeps the key itself.
        // This is also the only way this code clears a root.
        if (tree && subKey.empty()) {
            target->children.clear();
            target->values.clear();
            return store.Save();
        }
        // A path of one part is a root, which is never removed.
        if (path.size() < 2)
            return ERROR_ACCESS_DENIED;
        if (!tree && !target->children.empty())
            return ERROR_ACCESS_DENIED;
        store.Remove(path);
        return store.Save();
    });
}

LONG DeleteValue(HKEY key, const std::u16string& name) {
    return ChangeOpened(key, [&](Store& store, Key& target) {
        if (target.values.erase(name) == 0)
            return ERROR_FILE_NOT_FOUND;
        return store.Save();
    });
}

LONG EnumKey(HKEY key, DWORD index, std::u16string& name) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    Key* target = nullptr;
    const LONG status = OpenedKey(store, key, target);
    if (status != ERROR_SUCCESS)
        return status;
    // ERROR_NO_MORE_ITEMS past the last child is what stops the loops in RegistrySubKeys and in
    // callers of RegEnumKeyEx.
    if (index >= target->children.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = target->children.begin();
    // The lock is taken again on every call and the walk starts from the first child each time, so
    // children added or removed between calls shift the indexes.
    std::advance(it, index);
    name = it->second->name;
    return ERROR_SUCCESS;
}

template <class Unit> LONG GiveName(const std::basic_string<Unit>& name, Unit* out, DWORD* length) {
    if (out == nullptr || length == nullptr)
        return ERROR_INVALID_PARAMETER;
    // On input, *length counts units with room for the terminator. Trace "abc": a length of 3
    // gives ERROR_MORE_DATA with out[0] set to 0. A length of 4 copies it and sets *length to 3,
    // without the terminator. On failure, *length is left unchanged.
    if (*length <= name.size()) {
        if (*length > 0)
            out[0] = 0;
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

LONG RegistryCreateKey(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    const LONG status = CreateKey(root, path, &key, nullptr);
    // Only the key's existence is wanted, so the handle is closed at once.
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status;
}

LONG RegistryWriteString(HKEY root, const std::u16string& path, const std::u16string& valueName,
                         const std::u16string& value) {
    HKEY key = nullptr;
    LONG status = CreateKey(root, path, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    // The bytes cover the text and its terminating zero unit: "ab" gives 6 bytes. SetValue
    // therefore adds no padding.
    std::vector<BYTE> data(reinterpret_cast<const BYTE*>(value.c_str()),
                           reinterpret_cast<const BYTE*>(value.c_str() + value.size() + 1));
    status = SetValue(key, valueName, REG_SZ, std::move(data));
    RegCloseKey(key);
    return status;
}

bool RegistryReadString(HKEY root, const std::u16string& path, const std::u16string& valueName,
                        std::u16string& value) {
    HKEY key = nullptr;
    if (OpenKey(root, path, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    const LONG status = QueryValue(key, valueName, &type, data);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || !IsStringType(type))
        return false;
    // Reads size/2 units, so an odd last byte is dropped. Trailing zero units are stripped,
    // including the padding SetValue added. The inner zeros of REG_MULTI_SZ data remain.
    value.assign(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
    while (!value.empty() && value.back() == 0)
        value.pop_back();
    return true;
}

bool RegistryKeyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (OpenKey(root, path, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::u16string> RegistrySubKeys(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (OpenKey(root, path, &key) != ERROR_SUCCESS)
        return names;
    std::u16string name;
    for (DWORD index = 0; EnumKey(key, index, name) == ERROR_SUCCESS; ++index)
        names.push_back(name);
    RegCloseKey(key);
    return names;
}

bool RegistryHasValues(HKEY root, const std::u16string& path) {
    Store& store = Store::Instance();
    // This checks for values under one lock, with no handle opened.
    std::unique_lock<std::mutex> lock = store.Enter();
    store.EnsureCurrent();
    KeyPath keyPath;
    if (ResolveSub(store, root, path, keyPath) != ERROR_SUCCESS)
        return false;
    Key* key = store.Find(keyPath);
    return key != nullptr && !key->values.empty();
}

LONG RegistryDeleteTree(HKEY root, const std::u16string& path) {
    // With an empty path, the root's own children and values are cleared, but the root remains.
    return DeleteKey(root, path, true);
}

LONG RegistryDeleteValue(HKEY root, const std::u16string& path, const std::u16string& valueName) {
    HKEY key = nullptr;
    // Opening and deleting take the lock separately. A key deleted in between makes DeleteValue
    // give ERROR_BADKEY.
    LONG status = OpenKey(root, path, &key);
    if (status != ERROR_SUCCESS)
        return status;
    status = DeleteValue(key, valueName);
    RegCloseKey(key);
    return status;
}

namespace {

// The wide and the narrow entry points share one body each: a name arrives as UTF-16 or in the
// ANSI code page and leaves in the caller's form.
std::u16string NameIn(LPCWSTR text) {
    return ToU16(text);
}
std::u16string NameIn(LPCSTR text) {
    return FromAnsi(text);
}
// The pointer argument only picks the overload by the caller's character type. The wide form
// returns the name unconverted.
const std::u16string& NameOut(const std::u16string& name, WCHAR*) {
    return name;
}
std::string NameOut(const std::u16string& name, char*) {
    return ToAnsi(name);
}

// Runs `body`, answering ERROR_NOT_ENOUGH_MEMORY when it throws (no exception leaves an export).
// Memory running out outside the store (copying a name or a value) fails the caller's batch as
// well, as it would have failed inside.
template <class Body> LSTATUS Guarded(Body body) {
    try {
        return body();
    } catch (...) {
        Store::Instance().FailOwnBatch(ERROR_NOT_ENOUGH_MEMORY);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

template <class Char> LSTATUS CreateKeyEx(HKEY key, const Char* subKey, PHKEY result, DWORD* disposition) {
    return Guarded([&] { return CreateKey(key, NameIn(subKey), result, disposition); });
}

template <class Char> LSTATUS OpenKeyEx(HKEY key, const Char* subKey, PHKEY result) {
    return Guarded([&] { return OpenKey(key, NameIn(subKey), result); });
}

template <class Char> LSTATUS DeleteValueEx(HKEY key, const Char* valueName) {
    return Guarded([&] { return DeleteValue(key, NameIn(valueName)); });
}

// A key alone (`tree` false) must be named; a tree may be the key itself.
template <class Char> LSTATUS DeleteKeyEx(HKEY key, const Char* subKey, bool tree) {
    // This is checked before any conversion: deleting a key alone needs a non-empty name. For the
    // narrow tree form, a null name becomes empty and empties the handle's own key.
    if (!tree && (subKey == nullptr || subKey[0] == 0))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] { return DeleteKey(key, NameIn(subKey), tree); });
}

template <class Char>
LSTATUS EnumKeyEx(HKEY key, DWORD index, Char* name, DWORD* nameLength, Char* className, DWORD* classLength,
                  FILETIME* lastWriteTime) {
    return Guarded([&] {
        std::u16string found;
        const LONG status = EnumKey(key, index, found);
        if (status != ERROR_SUCCESS)
            return status;
        // No classes or write times are kept, so callers get an empty class and a zero time.
        if (className != nullptr && classLength != nullptr && *classLength > 0)
            className[0] = 0;
        if (classLength != nullptr)
            *classLength = 0;
        if (lastWriteTime != nullptr)
            *lastWriteTime = FILETIME{0, 0};
        // For the narrow form, the converted name is measured, so *nameLength counts ANSI bytes.
        return GiveName(NameOut(found, name), name, nameLength);
    });
}

} // namespace

} // namespace quarry::com

using namespace quarry::com;

extern "C" {

// The reserved, class, options, access and security arguments are ignored.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*,
                        PHKEY result, DWORD* disposition) {
    return CreateKeyEx(key, subKey, result, disposition);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*,
                        PHKEY result, DWORD* disposition) {
    return CreateKeyEx(key, subKey, result, disposition);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    return OpenKeyEx(key, subKey, result);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    return OpenKeyEx(key, subKey, result);
}

LSTATUS RegCloseKey(HKEY key) {
    // A predefined root is not a handle in the store, so closing one always succeeds and takes no
    // lock.
    if (RootName(key) != nullptr)
        return ERROR_SUCCESS;
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    return store.CloseHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        // Null data with size 0 becomes an empty value. SetValue pads it when it is a string type.
        std::vector<BYTE> bytes(data, data + (data ? dataSize : 0));
        return SetValue(key, ToU16(valueName), type, std::move(bytes));
    });
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] {
        std::vector<BYTE> bytes;
        if (IsStringType(type) && data != nullptr) {
            // Each ANSI byte becomes one UTF-16 unit, doubling the size. Trace: "ab\0" (3 bytes)
            // becomes 6 bytes ending in a zero unit, so SetValue adds nothing. Non-string data is
            // stored as given.
            const std::u16string wide = FromAnsi(reinterpret_cast<const char*>(data), dataSize);
            bytes.assign(reinterpret_cast<const BYTE*>(wide.data()),
                         reinterpret_cast<const BYTE*>(wide.data() + wide.size()));
        } else if (data != nullptr) {
            bytes.assign(data, data + dataSize);
        }
        return SetValue(key, FromAnsi(valueName), type, std::move(bytes));
    });
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    return Guarded([&] {
        std::vector<BYTE> bytes;
        const LONG status = QueryValue(key, ToU16(valueName), type, bytes);
        if (status != ERROR_SUCCESS)
            return status;
        // The wide form hands the stored bytes out unchanged.
        return GiveData(bytes, data, dataSize);
    });
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    return Guarded([&] {
        std::vector<BYTE> bytes;
        // The type is always read into a local variable, since it decides whether the data is
        // converted, even when the caller passes no `type`.
        DWORD valueType = 0;
        const LONG status = QueryValue(key, FromAnsi(valueName), &valueType, bytes);
        if (status != ERROR_SUCCESS)
            return status;
        if (type != nullptr)
            *type = valueType;
        if (IsStringType(valueType)) {
            // Stored units are converted back to ANSI, their terminator included. Trace: 6 stored
            // bytes "ab\0" are handed out as 3 bytes, and the size protocol reports 3.
            std::u16string wide(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
            const std::string narrow = ToAnsi(wide);
            bytes.assign(narrow.begin(), narrow.end());
        }
        return GiveData(bytes, data, dataSize);
    });
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    return DeleteValueEx(key, valueName);
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    return DeleteValueEx(key, valueName);
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    return DeleteKeyEx(key, subKey, false);
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    return DeleteKeyEx(key, subKey, false);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
    return DeleteKeyEx(key, subKey, true);
}

LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey) {
    return DeleteKeyEx(key, subKey, true);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, LPWSTR className,
                      DWORD* classLength, FILETIME* lastWriteTime) {
    return EnumKeyEx(key, index, name, nameLength, className, classLength, lastWriteTime);
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD*, LPSTR className,
                      DWORD* classLength, FILETIME* lastWriteTime) {
    return EnumKeyEx(key, index, name, nameLength, className, classLength, lastWriteTime);
}

} // extern "C"
