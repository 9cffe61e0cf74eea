// Registration of type libraries under HKCR\TypeLib and HKCR\Interface.
#include "ComInternal.h"
#include "ComText.h"
#include "RegistryBatch.h"
#include "RegistryHelpers.h"
#include "TypeLibRegistry.h"
#include "quarry/com/ComObjectImpl.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace quarry::com {
namespace {

// The proxy/stub classes of OLE Automation: dual and automation interfaces, and dispinterfaces.
const std::u16string kAutomationProxy = u"{00020424-0000-0000-C000-000000000046}";
const std::u16string kDispatchProxy = u"{00020420-0000-0000-C000-000000000046}";

// Produces lower-case hex without leading zeros: 10 gives "a", so version 1.10 is written as
// "1.a".
std::u16string Hex(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", value);
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

std::u16string VersionText(WORD major, WORD minor) {
    return Hex(major) + u"." + Hex(minor);
}

// The mutex and map are function-local statics built on first use. The map holds pointers to
// descriptions that callers own, and every read or write of it takes this mutex.
std::mutex& KnownMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::u16string, const TypeLibDescription*>& Known() {
    static std::map<std::u16string, const TypeLibDescription*> known;
    return known;
}

// The key is the GUID text followed by the version text, the same pair that names the registry key
// LoadRegTypeLib checks.
std::u16string KnownKey(REFGUID libid, WORD major, WORD minor) {
    return GuidText(libid) + VersionText(major, minor);
}

// A BSTR handed out by the type library, freed also when copying it throws.
struct OwnedBstr {
    BSTR text = nullptr;
    OwnedBstr() = default;
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(text); }
    // Length comes from SysStringLen rather than a scan for NUL, and a null BSTR gives an empty
    // string.
    std::u16string Text() const { return text ? std::u16string(text, SysStringLen(text)) : std::u16string(); }
};

// Memory running out is told apart from a registry that cannot be written.
HRESULT Check(LONG status) {
    if (status == ERROR_SUCCESS)
        return S_OK;
    return status == ERROR_NOT_ENOUGH_MEMORY ? E_OUTOFMEMORY : TYPE_E_REGISTRYACCESS;
}

HRESULT RegisterInterfaces(ITypeLib* typeLib, const std::u16string& libid, const std::u16string& version) {
    const UINT count = typeLib->GetTypeInfoCount();
    for (UINT i = 0; i < count; ++i) {
        TYPEKIND kind;
        // Coclasses and other kinds get no Interface key. A type whose kind cannot be read is
        // skipped rather than failing the registration.
        if (FAILED(typeLib->GetTypeInfoType(i, &kind)) || (kind != TKIND_INTERFACE && kind != TKIND_DISPATCH))
            continue;
        ComPtr<ITypeInfo> info;
        TYPEATTR* attributes = nullptr;
        HRESULT hr = typeLib->GetTypeInfo(i, info.Receive());
        if (SUCCEEDED(hr))
            hr = info->GetTypeAttr(&attributes);
        // Failures other than running out of memory become TYPE_E_REGISTRYACCESS, and
        // RegisterTypeLib then undoes the batch.
        if (FAILED(hr))
            return hr == E_OUTOFMEMORY ? hr : TYPE_E_REGISTRYACCESS;
        const GUID iid = attributes->guid;
        // A plain interface needs the oleautomation flag, and a dispinterface the dual flag, to
        // get the automation proxy.
        const bool automation = kind == TKIND_INTERFACE
                                    ? (attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION) != 0
                                    : (attributes->wTypeFlags & TYPEFLAG_FDUAL) != 0;
        info->ReleaseTypeAttr(attributes);
        OwnedBstr name;
        // Any failure other than running out of memory leaves the name empty, and the key's
        // default value is written empty.
        if (typeLib->GetDocumentation(static_cast<INT>(i), &name.text, nullptr, nullptr, nullptr) ==
            E_OUTOFMEMORY)
            return E_OUTOFMEMORY;
        const std::u16string nameText = name.Text();
        const std::u16string path = u"Interface\\" + GuidText(iid);
        const std::u16string proxy = automation ? kAutomationProxy : kDispatchProxy;
        // The five values are written in order, and the first failure stops both the rest and the
        // loop.
        hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path, u"", nameText));
        if (SUCCEEDED(hr))
            hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\ProxyStubClsid", u"", proxy));
        if (SUCCEEDED(hr))
            hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\ProxyStubClsid32", u"", proxy));
        if (SUCCEEDED(hr))
            hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\TypeLib", u"", libid));
        if (SUCCEEDED(hr))
            hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\TypeLib", u"Version", version));
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

std::u16string FolderOf(const std::u16string& path) {
    // Only '/' counts as a separator. "/lib/a.tlb" gives "/lib", "/a.tlb" keeps the root "/", and
    // a bare "a.tlb" gives an empty folder.
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash == 0 ? 1 : slash);
}

// Writes the type library's keys and those of its interfaces, inside the caller's batch; the first
// failure ends it. Memory running out gives E_OUTOFMEMORY (or throws), a registry that cannot be
// written TYPE_E_REGISTRYACCESS.
HRESULT WriteTypeLibKeys(ITypeLib* typeLib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
    TLIBATTR* attributes = nullptr;
    HRESULT hr = typeLib->GetLibAttr(&attributes);
    if (FAILED(hr))
        return hr;
    // The attributes are copied so they can be released at once, before any early return below.
    const TLIBATTR attr = *attributes;
    typeLib->ReleaseTLibAttr(attributes);
    OwnedBstr name;
    OwnedBstr help;
    if (typeLib->GetDocumentation(-1, &name.text, &help.text, nullptr, nullptr) == E_OUTOFMEMORY)
        return E_OUTOFMEMORY;
    // A non-empty help string titles the key; otherwise the name does, which is empty if neither
    // was found.
    const std::u16string title = SysStringLen(help.text) ? help.Text() : name.Text();
    const std::u16string libid = GuidText(attr.guid);
    const std::u16string version = VersionText(attr.wMajorVerNum, attr.wMinorVerNum);
    const std::u16string path = u"TypeLib\\" + libid + u"\\" + version;
    const std::u16string platform = attr.syskind == SYS_WIN64 ? u"win64" : u"win32";
    const std::u16string file = ToU16(fullPath);
    // An empty helpDir counts as absent, in which case the folder of fullPath is used.
    const std::u16string folder = (helpDir && helpDir[0]) ? ToU16(helpDir) : FolderOf(file);
    hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path, u"", title));
    if (SUCCEEDED(hr))
        hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\FLAGS", u"", Hex(attr.wLibFlags)));
    if (SUCCEEDED(hr))
        hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\HELPDIR", u"", folder));
    if (SUCCEEDED(hr))
        hr = Check(RegistryWriteString(HKEY_CLASSES_ROOT, path + u"\\" + Hex(attr.lcid) + u"\\" + platform,
                                       u"", file));
    if (SUCCEEDED(hr))
        hr = RegisterInterfaces(typeLib, libid, version);
    return hr;
}

} // namespace

void RememberTypeLib(const TypeLibDescription& description) {
    std::lock_guard<std::mutex> lock(KnownMutex());
    // A later description with the same library id and version replaces the earlier one.
    Known()[KnownKey(description.libid, description.majorVersion, description.minorVersion)] = &description;
}

} // namespace quarry::com

using namespace quarry::com;

extern "C" {

// All writes happen inside one RegistryBatch, which is marked failed on any error so that Finish
// undoes it. A write failure is returned in preference to Finish's result.
HRESULT RegisterTypeLib(ITypeLib* typeLib, LPCOLESTR fullPath, LPCOLESTR helpDir) {
    if (typeLib == nullptr || fullPath == nullptr)
        return E_INVALIDARG;
    try {
        RegistryBatch batch;
        const HRESULT hr = WriteTypeLibKeys(typeLib, fullPath, helpDir);
        // A step that failed would leave the keys before it without the rest (the type library's
        // key without its interfaces): the batch is undone whole.
        if (FAILED(hr))
            batch.Fail(hr == E_OUTOFMEMORY ? ERROR_NOT_ENOUGH_MEMORY : ERROR_CANTWRITE);
        const HRESULT saved = Check(batch.Finish());
        return SUCCEEDED(hr) ? saved : hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// The LCID and SYSKIND arguments are ignored: the whole version key is removed, with every locale
// and platform under it.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD majorVersion, WORD minorVersion, LCID, SYSKIND) {
    try {
        const std::u16string libText = GuidText(libid);
        const std::u16string version = VersionText(majorVersion, minorVersion);
        const std::u16string libraryPath = u"TypeLib\\" + libText;
        RegistryBatch batch;
        // A version that was never registered is reported as a registry access failure.
        if (!RegistryKeyExists(HKEY_CLASSES_ROOT, libraryPath + u"\\" + version))
            return TYPE_E_REGISTRYACCESS;
        // Each interface whose TypeLib key names this library and version, compared
        // case-insensitively, is deleted; interfaces of other versions are kept.
        for (const auto& iid : RegistrySubKeys(HKEY_CLASSES_ROOT, u"Interface")) {
            const std::u16string typeLibKey = u"Interface\\" + iid + u"\\TypeLib";
            std::u16string owner, ownerVersion;
            if (RegistryReadString(HKEY_CLASSES_ROOT, typeLibKey, u"", owner) &&
                EqualNoCase(owner, libText) &&
                RegistryReadString(HKEY_CLASSES_ROOT, typeLibKey, u"Version", ownerVersion) &&
                EqualNoCase(ownerVersion, version))
                RegistryDeleteTree(HKEY_CLASSES_ROOT, u"Interface\\" + iid);
        }
        if (RegistryDeleteTree(HKEY_CLASSES_ROOT, libraryPath + u"\\" + version) != ERROR_SUCCESS)
            return TYPE_E_REGISTRYACCESS;
        // The library key itself is removed only when no other version remains under it.
        if (RegistrySubKeys(HKEY_CLASSES_ROOT, libraryPath).empty())
            RegistryDeleteTree(HKEY_CLASSES_ROOT, libraryPath);
        return Check(batch.Finish());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

// Needs both the registry key and a description remembered in this process. A library whose key
// exists but which was never remembered here gives TYPE_E_LIBNOTREGISTERED. The LCID is ignored.
HRESULT LoadRegTypeLib(REFGUID libid, WORD majorVersion, WORD minorVersion, LCID, ITypeLib** typeLib) {
    if (typeLib == nullptr)
        return E_INVALIDARG;
    *typeLib = nullptr;
    try {
        if (!RegistryKeyExists(HKEY_CLASSES_ROOT, u"TypeLib\\" + GuidText(libid) + u"\\" +
                                                      VersionText(majorVersion, minorVersion)))
            return TYPE_E_LIBNOTREGISTERED;
        const TypeLibDescription* description = nullptr;
        {
            // The lock covers only the lookup. The pointer is used after the lock is released,
            // which relies on the description staying alive.
            std::lock_guard<std::mutex> lock(KnownMutex());
            auto found = Known().find(KnownKey(libid, majorVersion, minorVersion));
            if (found != Known().end())
                description = found->second;
        }
        if (description == nullptr)
            return TYPE_E_LIBNOTREGISTERED;
        return MakeTypeLib(*description, typeLib);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

} // extern "C"
