// The component-category manager over the registry store.
#include "ComInternal.h"
#include "ComText.h"
#include "RegistryBatch.h"
#include "RegistryHelpers.h"
#include "quarry/com/ComObjectImpl.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace quarry::com {
namespace {

// Key under HKCR that holds one subkey per category, named by the category's GUID text. The
// subkey's values are the category's descriptions, one per locale.
const std::u16string kCategories = u"Component Categories";

// Locale value names are the LCID in lowercase hex without leading zeros, so 0x0409 becomes "409",
// the name GetCategoryDesc falls back on. Sixteen bytes hold the at most eight digits of a DWORD
// and the NUL.
std::u16string LocaleName(LCID lcid) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%x", static_cast<unsigned>(lcid));
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

// False for any key name that IIDFromString does not accept; ClassCategories then skips that name.
bool ParseGuidText(const std::u16string& text, GUID& guid) {
    return SUCCEEDED(IIDFromString(text.c_str(), &guid));
}

// Enumerates a list copied at creation, so registry changes made afterwards do not show in it.
// m_position is the index of the next GUID to hand out.
class GuidEnumerator final : public ComObjectImpl<IEnumGUID> {
public:
    explicit GuidEnumerator(std::vector<GUID> guids) : m_guids(std::move(guids)) {}
    // fetched may be null only when at most one GUID is asked for. With three GUIDs and m_position
    // 2, Next(2) copies one GUID, sets *fetched to 1 and returns S_FALSE.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, GUID* out, ULONG* fetched) override {
        if (out == nullptr || (count > 1 && fetched == nullptr))
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_position < m_guids.size())
            out[n++] = m_guids[m_position++];
        if (fetched != nullptr)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    // Clamps at the end: with three GUIDs at position 1, Skip(5) moves to 3 and returns S_FALSE,
    // while Skip(2) returns S_OK.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const size_t left = m_guids.size() - m_position;
        m_position += count < left ? count : left;
        return count <= left ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    // The copy gets its own list and the same position, so the two advance independently
    // afterwards.
    HRESULT STDMETHODCALLTYPE Clone(IEnumGUID** clone) override {
        if (clone == nullptr)
            return E_POINTER;
        auto* copy = new (std::nothrow) GuidEnumerator(m_guids);
        if (copy == nullptr)
            return E_OUTOFMEMORY;
        copy->m_position = m_position;
        *clone = copy;
        return S_OK;
    }

private:
    std::vector<GUID> m_guids;
    size_t m_position = 0;
};

// Keeps no state of its own: each call goes to HKCR. There a class's categories are subkeys named
// by CATID under CLSID\{clsid}\Implemented Categories or Required Categories.
class CategoryManager final : public ComObjectImpl<ICatRegister, ICatInformation> {
public:
    // Each description is cut to 127 characters and written to the value named by its locale.
    // Categories are written one by one without a batch, so a failure stops the loop and keeps the
    // ones written before it.
    HRESULT STDMETHODCALLTYPE RegisterCategories(ULONG count, CATEGORYINFO infos[]) override {
        if (count != 0 && infos == nullptr)
            return E_POINTER;
        return Guard([&] {
            for (ULONG i = 0; i < count; ++i) {
                const OLECHAR* text = infos[i].szDescription;
                size_t length = 0;
                while (length < 127 && text[length] != 0)
                    ++length;
                const LONG status =
                    RegistryWriteString(HKEY_CLASSES_ROOT, kCategories + u"\\" + GuidText(infos[i].catid),
                                        LocaleName(infos[i].lcid), std::u16string(text, length));
                if (status != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(status);
            }
            return S_OK;
        });
    }
    // Returns S_OK whatever the deletions give, so a category that was never registered is no
    // error.
    HRESULT STDMETHODCALLTYPE UnRegisterCategories(ULONG count, CATID catids[]) override {
        if (count != 0 && catids == nullptr)
            return E_POINTER;
        return Guard([&] {
            for (ULONG i = 0; i < count; ++i)
                RegistryDeleteTree(HKEY_CLASSES_ROOT, kCategories + u"\\" + GuidText(catids[i]));
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE RegisterClassImplCategories(REFCLSID clsid, ULONG count,
                                                          CATID catids[]) override {
        return AddToClass(clsid, u"Implemented Categories", count, catids);
    }
    HRESULT STDMETHODCALLTYPE UnRegisterClassImplCategories(REFCLSID clsid, ULONG count,
                                                            CATID catids[]) override {
        return RemoveFromClass(clsid, u"Implemented Categories", count, catids);
    }
    HRESULT STDMETHODCALLTYPE RegisterClassReqCategories(REFCLSID clsid, ULONG count,
                                                         CATID catids[]) override {
        return AddToClass(clsid, u"Required Categories", count, catids);
    }
    HRESULT STDMETHODCALLTYPE UnRegisterClassReqCategories(REFCLSID clsid, ULONG count,
                                                           CATID catids[]) override {
        return RemoveFromClass(clsid, u"Required Categories", count, catids);
    }

    // Not supported; the out pointer is cleared so a caller never sees a stale value.
    HRESULT STDMETHODCALLTYPE EnumCategories(LCID, IEnumCATEGORYINFO** enumerator) override {
        if (enumerator != nullptr)
            *enumerator = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetCategoryDesc(REFCATID catid, LCID lcid, LPWSTR* description) override {
        if (description == nullptr)
            return E_POINTER;
        *description = nullptr;
        return Guard([&] {
            std::u16string text;
            const std::u16string path = kCategories + u"\\" + GuidText(catid);
            // The description for the requested locale is preferred, else the 409 one. With lcid
            // 0x407 and only a 409 value, that value is returned.
            if (!RegistryReadString(HKEY_CLASSES_ROOT, path, LocaleName(lcid), text) &&
                !RegistryReadString(HKEY_CLASSES_ROOT, path, u"409", text))
                return static_cast<HRESULT>(CAT_E_CATIDNOEXIST);
            // The copy is allocated with CoTaskMemAlloc and belongs to the caller, who frees it
            // with CoTaskMemFree.
            auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(OLECHAR)));
            if (copy == nullptr)
                return E_OUTOFMEMORY;
            std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(OLECHAR));
            *description = copy;
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE EnumClassesOfCategories(ULONG, const CATID[], ULONG, const CATID[],
                                                      IEnumGUID** enumerator) override {
        if (enumerator != nullptr)
            *enumerator = nullptr;
        return E_NOTIMPL;
    }
    // S_OK when every CATID in implemented is among the class's implemented categories and every
    // category the class requires is among required. An empty implemented list passes the first
    // test, and a class with no required categories passes the second. A class that requires a
    // category fails when required is null.
    HRESULT STDMETHODCALLTYPE IsClassOfCategories(REFCLSID clsid, ULONG implementedCount,
                                                  const CATID implemented[], ULONG requiredCount,
                                                  const CATID required[]) override {
        return Guard([&] {
            const std::vector<GUID> have = ClassCategories(clsid, u"Implemented Categories");
            for (ULONG i = 0; i < implementedCount; ++i)
                if (!Contains(have, implemented[i]))
                    return S_FALSE;
            const std::vector<GUID> needs = ClassCategories(clsid, u"Required Categories");
            for (const GUID& need : needs) {
                bool offered = false;
                for (ULONG i = 0; i < requiredCount && required != nullptr; ++i)
                    offered = offered || required[i] == need;
                if (!offered)
                    return S_FALSE;
            }
            return S_OK;
        });
    }
    HRESULT STDMETHODCALLTYPE EnumImplCategoriesOfClass(REFCLSID clsid, IEnumGUID** enumerator) override {
        return Enumerate(clsid, u"Implemented Categories", enumerator);
    }
    HRESULT STDMETHODCALLTYPE EnumReqCategoriesOfClass(REFCLSID clsid, IEnumGUID** enumerator) override {
        return Enumerate(clsid, u"Required Categories", enumerator);
    }

private:
    // Returned when neither the requested locale nor 409 has a description.
    static constexpr HRESULT CAT_E_CATIDNOEXIST = static_cast<HRESULT>(0x80040160u);

    // Turns any exception from the body, such as a failed string or vector allocation, into
    // E_OUTOFMEMORY, so no exception leaves a COM method.
    template <class Body> static HRESULT Guard(Body body) {
        try {
            return body();
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    static bool Contains(const std::vector<GUID>& guids, const GUID& guid) {
        for (const GUID& g : guids)
            if (g == guid)
                return true;
        return false;
    }

    static std::u16string ClassPath(REFCLSID clsid, const std::u16string& kind) {
        return u"CLSID\\" + GuidText(clsid) + u"\\" + kind;
    }

    // Lists the subkeys of the class's kind key and keeps those whose names parse as GUIDs, in the
    // order RegistrySubKeys gives them.
    static std::vector<GUID> ClassCategories(REFCLSID clsid, const std::u16string& kind) {
        std::vector<GUID> guids;
        for (const auto& name : RegistrySubKeys(HKEY_CLASSES_ROOT, ClassPath(clsid, kind))) {
            GUID guid;
            if (ParseGuidText(name, guid))
                guids.push_back(guid);
        }
        return guids;
    }

    // Creates every category key inside one RegistryBatch, so the whole set is saved together. The
    // status of batch.Finish becomes the result.
    HRESULT AddToClass(REFCLSID clsid, const std::u16string& kind, ULONG count, CATID catids[]) {
        if (count != 0 && catids == nullptr)
            return E_POINTER;
        return Guard([&] {
            RegistryBatch batch;
            for (ULONG i = 0; i < count; ++i) {
                const LONG status = RegistryCreateKey(HKEY_CLASSES_ROOT,
                                                      ClassPath(clsid, kind) + u"\\" + GuidText(catids[i]));
                if (status != ERROR_SUCCESS)
                    return HRESULT_FROM_WIN32(status);
            }
            const LONG status = batch.Finish();
            return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
        });
    }

    // Removes the categories, and the category key itself once it is empty.
    HRESULT RemoveFromClass(REFCLSID clsid, const std::u16string& kind, ULONG count, CATID catids[]) {
        if (count != 0 && catids == nullptr)
            return E_POINTER;
        return Guard([&] {
            RegistryBatch batch;
            const std::u16string path = ClassPath(clsid, kind);
            for (ULONG i = 0; i < count; ++i)
                RegistryDeleteTree(HKEY_CLASSES_ROOT, path + u"\\" + GuidText(catids[i]));
            // The kind key is removed only when it exists and holds neither subkeys nor values, so
            // categories not named in catids, and anything else stored there, stay.
            if (RegistryKeyExists(HKEY_CLASSES_ROOT, path) &&
                RegistrySubKeys(HKEY_CLASSES_ROOT, path).empty() &&
                !RegistryHasValues(HKEY_CLASSES_ROOT, path))
                RegistryDeleteTree(HKEY_CLASSES_ROOT, path);
            const LONG status = batch.Finish();
            return status == ERROR_SUCCESS ? S_OK : HRESULT_FROM_WIN32(status);
        });
    }

    // *enumerator is cleared first, so on any failure it stays null. This includes the exception
    // that Guard turns into E_OUTOFMEMORY.
    HRESULT Enumerate(REFCLSID clsid, const std::u16string& kind, IEnumGUID** enumerator) {
        if (enumerator == nullptr)
            return E_POINTER;
        *enumerator = nullptr;
        return Guard([&] {
            *enumerator = new GuidEnumerator(ClassCategories(clsid, kind));
            return S_OK;
        });
    }
};

} // namespace

// The manager is handed out through QueryInterface, so iid may ask for either ICatRegister or
// ICatInformation of the same object. A null from the nothrow new gives E_OUTOFMEMORY.
HRESULT CreateCategoryManager(REFIID iid, void** object) {
    ComPtr<ICatRegister> manager(new (std::nothrow) CategoryManager());
    if (!manager)
        return E_OUTOFMEMORY;
    return manager->QueryInterface(iid, object);
}

} // namespace quarry::com
