// Object creation by CLSID through the registry store, ProgID <-> CLSID, GUID texts and task
// memory.
#include "ComInternal.h"
#include "ComText.h"
#include "RegistryHelpers.h"
#include "quarry/com/CodePages.h"
#include "quarry/com/ComObjectImpl.h"
#include "quarry/com/ComponentCategories.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include <dlfcn.h>

namespace quarry::com {
namespace {

// A class factory for a class this runtime builds in.
class BuiltInFactory final : public ComObjectImpl<IClassFactory> {
public:
    using Creator = HRESULT (*)(REFIID, void**);
    // Holds only a creation function; each CreateInstance call forwards to it once the pointer and
    // aggregation checks pass.
    explicit BuiltInFactory(Creator creator) : m_creator(creator) {}
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (object == nullptr)
            return E_POINTER;
        *object = nullptr;
        // *object is already cleared, so a caller that receives CLASS_E_NOAGGREGATION never sees a
        // stale pointer.
        if (outer != nullptr)
            return CLASS_E_NOAGGREGATION;
        return m_creator(iid, object);
    }
    // Does nothing and reports success, since a built-in class has no library to keep loaded.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    Creator m_creator;
};

// Server libraries stay loaded for the life of the process, as their objects may live on.
DllGetClassObjectFunction LoadServer(const std::string& path, HRESULT& failure) {
    // The mutex and the path-to-handle map are shared by every call. Handles are never closed, so
    // a repeated path reuses its first dlopen handle.
    static std::mutex mutex;
    static std::map<std::string, void*> loaded;
    std::lock_guard<std::mutex> lock(mutex);
    void* handle = nullptr;
    auto found = loaded.find(path);
    if (found != loaded.end()) {
        handle = found->second;
    } else {
        // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than
        // during a later call. RTLD_LOCAL keeps the server's symbols out of other libraries'
        // lookups.
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            failure = CO_E_DLLNOTFOUND;
            return nullptr;
        }
        // Only a successful load is recorded, so a path that failed is tried again on the next
        // call.
        loaded[path] = handle;
    }
    // The lookup runs even for a cached handle. A library without the export stays loaded but
    // yields CO_E_ERRORINDLL each time.
    void* entry = dlsym(handle, "DllGetClassObject");
    if (entry == nullptr) {
        failure = CO_E_ERRORINDLL;
        return nullptr;
    }
    return reinterpret_cast<DllGetClassObjectFunction>(entry);
}

// Parses exactly "{8-4-4-4-12}".
bool ParseGuid(const std::u16string& text, GUID& guid) {
    // 38 units are 2 braces, 32 hex digits and 4 hyphens. In
    // "{12345678-9ABC-DEF0-1234-56789ABCDEF0}" the hyphens sit at 9, 14, 19 and 24.
    if (text.size() != 38 || text[0] != u'{' || text[37] != u'}' || text[9] != u'-' || text[14] != u'-' ||
        text[19] != u'-' || text[24] != u'-')
        return false;
    // Reads count hex digits from start and fails on the first non-hex unit. At most 8 digits are
    // read, so value cannot overflow.
    auto hex = [&](size_t start, size_t count, uint64_t& value) {
        value = 0;
        for (size_t i = start; i < start + count; ++i) {
            const int digit = HexDigitValue(text[i]);
            if (digit < 0)
                return false;
            value = value * 16 + static_cast<uint64_t>(digit);
        }
        return true;
    };
    uint64_t value = 0;
    if (!hex(1, 8, value))
        return false;
    guid.Data1 = static_cast<uint32_t>(value);
    if (!hex(10, 4, value))
        return false;
    guid.Data2 = static_cast<uint16_t>(value);
    if (!hex(15, 4, value))
        return false;
    guid.Data3 = static_cast<uint16_t>(value);
    // Data4 takes two bytes from the fourth group (20, 22) and six from the last (25 to 35), each
    // written as two hex digits.
    const size_t byteStarts[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(byteStarts[i], 2, value))
            return false;
        guid.Data4[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// The braced text of a GUID and its NUL, made without allocating.
constexpr int kGuidTextSize = 39;
void FormatGuid(REFGUID guid, OLECHAR (&text)[kGuidTextSize]) {
    // 38 characters plus snprintf's NUL fit in 40 bytes. The loop below copies 39 of them,
    // including the NUL.
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                  guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                  guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    for (int i = 0; i < kGuidTextSize; ++i)
        text[i] = static_cast<unsigned char>(buffer[i]);
}

// The copy comes from CoTaskMemAlloc, so the caller frees it with CoTaskMemFree. *out is left
// unchanged when allocation fails.
HRESULT GiveTaskString(std::u16string_view text, LPOLESTR* out) {
    auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr)
        return E_OUTOFMEMORY;
    std::memcpy(copy, text.data(), text.size() * sizeof(OLECHAR));
    copy[text.size()] = 0;
    *out = copy;
    return S_OK;
}

} // namespace

std::u16string GuidText(REFGUID guid) {
    OLECHAR text[kGuidTextSize];
    FormatGuid(guid, text);
    // Leaves out the NUL, giving a 38-unit string.
    return std::u16string(text, text + kGuidTextSize - 1);
}

} // namespace quarry::com

using namespace quarry::com;

extern "C" {

HRESULT CoInitialize(void*) {
    return S_OK;
}
HRESULT CoInitializeEx(void*, DWORD) {
    return S_OK;
}
void CoUninitialize() {}

void* CoTaskMemAlloc(SIZE_T size) {
    // A zero-size request is turned into 1 byte, so a zero size never causes malloc's own
    // zero-size behaviour.
    return std::malloc(size == 0 ? 1 : size);
}
void* CoTaskMemRealloc(void* block, SIZE_T size) {
    return std::realloc(block, size == 0 ? 1 : size);
}
void CoTaskMemFree(void* block) {
    std::free(block);
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD, void*, REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    try {
        // The category manager is built in and served without any registry lookup.
        if (rclsid == CLSID_StdComponentCategoriesMgr) {
            ComPtr<IClassFactory> factory(new BuiltInFactory(&CreateCategoryManager));
            return factory->QueryInterface(riid, ppv);
        }
        // The server path is the default value of CLSID\{guid}\InprocServer32 under
        // HKEY_CLASSES_ROOT. A missing or empty value means the class is not registered.
        std::u16string path;
        if (!RegistryReadString(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidText(rclsid) + u"\\InprocServer32", u"",
                                path) ||
            path.empty())
            return REGDB_E_CLASSNOTREG;
        // Only an absolute path is loaded: a bare name would let the loader's search pick a file.
        if (path[0] != u'/')
            return CO_E_DLLNOTFOUND;
        HRESULT failure = S_OK;
        DllGetClassObjectFunction entry = LoadServer(ToUtf8(path), failure);
        if (entry == nullptr)
            return failure;
        // The server's own DllGetClassObject receives the original CLSID and the caller's IID.
        return entry(rclsid, riid, ppv);
    } catch (...) {
        // Any exception, from building strings or from the map insert, is reported as out of
        // memory.
        return E_OUTOFMEMORY;
    }
}

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD clsContext, REFIID riid, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    ComPtr<IClassFactory> factory;
    // IClassFactory is requested whatever riid is. riid and the outer unknown go only to
    // CreateInstance.
    HRESULT hr = CoGetClassObject(rclsid, clsContext, nullptr, IID_IClassFactory, factory.ReceiveVoid());
    if (FAILED(hr))
        return hr;
    return factory->CreateInstance(pUnkOuter, riid, ppv);
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (progId == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    try {
        // A name that is empty, longer than a registry key name may be, or contains a backslash is
        // refused. A backslash would address some other key path.
        const std::u16string name = ToU16(progId);
        std::u16string text;
        if (name.empty() || name.size() > kRegistryMaxKeyName || name.find(u'\\') != std::u16string::npos ||
            !RegistryReadString(HKEY_CLASSES_ROOT, name + u"\\CLSID", u"", text) || !ParseGuid(text, *clsid))
            return CO_E_CLASSSTRING;
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (progId == nullptr)
        return E_INVALIDARG;
    *progId = nullptr;
    try {
        std::u16string text;
        if (!RegistryReadString(HKEY_CLASSES_ROOT, u"CLSID\\" + GuidText(clsid) + u"\\ProgID", u"", text) ||
            text.empty())
            return REGDB_E_CLASSNOTREG;
        // The ProgID is handed back in task memory that the caller owns.
        return GiveTaskString(text, progId);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Returns 39 (the text plus its NUL), or 0 when buffer is null or holds fewer than 39 units.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax) {
    if (buffer == nullptr || cchMax < kGuidTextSize)
        return 0;
    OLECHAR text[kGuidTextSize];
    FormatGuid(guid, text);
    std::memcpy(buffer, text, sizeof text);
    return kGuidTextSize;
}

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
    if (text == nullptr)
        return E_INVALIDARG;
    *text = nullptr;
    OLECHAR formatted[kGuidTextSize];
    FormatGuid(clsid, formatted);
    // The view covers the 38 text units, and GiveTaskString adds the NUL.
    return GiveTaskString(std::u16string_view(formatted, kGuidTextSize - 1), text);
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) {
    // An IID has the same GUID layout, so the CLSID text form serves for both.
    return StringFromCLSID(iid, text);
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (text == nullptr || clsid == nullptr)
        return E_INVALIDARG;
    // Text that does not open with a brace is treated as a ProgID and resolved through the
    // registry.
    if (text[0] != u'{')
        return CLSIDFromProgID(text, clsid);
    try {
        return ParseGuid(ToU16(text), *clsid) ? S_OK : CO_E_CLASSSTRING;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT IIDFromString(LPCOLESTR text, IID* iid) {
    if (text == nullptr || iid == nullptr)
        return E_INVALIDARG;
    try {
        // Unlike CLSIDFromString, there is no ProgID fallback, and malformed text yields
        // E_INVALIDARG rather than CO_E_CLASSSTRING.
        return ParseGuid(ToU16(text), *iid) ? S_OK : E_INVALIDARG;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // extern "C"
