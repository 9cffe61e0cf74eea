// Type libraries and type information over a TypeLibDescription.
#include "ComDispatchCall.h"
#include "ComText.h"
#include "TypeLibRegistry.h"
#include "quarry/com/ComObjectImpl.h"

#include <cstring>
#include <new>

namespace quarry::com {
namespace {

// Reference handles: a library type by its index, or IDispatch (the base of every interface).
constexpr HREFTYPE kHrefTypeIndexBase = 0x1000;
// This handle is below kHrefTypeIndexBase. GetRefTypeInfo only resolves handles from that base up,
// so it reports this one as not found.
constexpr HREFTYPE kHrefIDispatch = 0x0FFF;

class TypeLib;

// Hands out a name and a help text as new BSTRs. A copy that memory ran out for hands out none.
HRESULT CopyDocumentation(const OLECHAR* foundName, const OLECHAR* foundHelp, BSTR* name, BSTR* docString,
                          DWORD* helpContext, BSTR* helpFile) {
    // Only texts that are both requested and present are copied. If either copy fails, both are
    // freed and no output is written. On success, the help context and help file are reported as 0
    // and null.
    BSTR nameCopy = (name != nullptr && foundName != nullptr) ? SysAllocString(foundName) : nullptr;
    BSTR helpCopy = (docString != nullptr && foundHelp != nullptr) ? SysAllocString(foundHelp) : nullptr;
    if ((name != nullptr && foundName != nullptr && nameCopy == nullptr) ||
        (docString != nullptr && foundHelp != nullptr && helpCopy == nullptr)) {
        SysFreeString(nameCopy);
        SysFreeString(helpCopy);
        return E_OUTOFMEMORY;
    }
    if (name != nullptr)
        *name = nameCopy;
    if (docString != nullptr)
        *docString = helpCopy;
    if (helpContext != nullptr)
        *helpContext = 0;
    if (helpFile != nullptr)
        *helpFile = nullptr;
    return S_OK;
}

// Describes one entry of the library's description, either an interface or a coclass, chosen by
// index at construction. It keeps references into the description rather than copies, so the
// description must outlive it. It holds a reference on its library from construction to
// destruction, which GetRefTypeInfo and GetContainingTypeLib use.
class TypeInfo final : public ComObjectImpl<ITypeInfo> {
public:
    TypeInfo(ITypeLib* library, const TypeLibDescription& description, UINT index)
        : m_library(library), m_description(description), m_index(index), m_entry(description.types[index]) {
        m_library->AddRef();
    }
    ~TypeInfo() override { m_library->Release(); }

    HRESULT STDMETHODCALLTYPE GetTypeAttr(TYPEATTR** attributes) override {
        if (attributes == nullptr)
            return E_INVALIDARG;
        // Allocated with new, so only ReleaseTypeAttr, which deletes it, may free it. Fields not
        // set below stay zero from value-initialisation.
        auto* attr = new (std::nothrow) TYPEATTR();
        if (attr == nullptr)
            return E_OUTOFMEMORY;
        attr->lcid = m_description.lcid;
        attr->memidConstructor = MEMBERID_NIL;
        attr->memidDestructor = MEMBERID_NIL;
        attr->cbAlignment = sizeof(void*);
        attr->wMajorVerNum = m_description.majorVersion;
        attr->wMinorVerNum = m_description.minorVersion;
        if (const InterfaceDescription* type = m_entry.interfaceType) {
            attr->guid = type->iid;
            attr->typekind = type->kind;
            attr->cFuncs = static_cast<WORD>(type->memberCount);
            // Each interface reports exactly one implemented type, IDispatch, which matches what
            // GetRefTypeOfImplType returns for index 0.
            attr->cImplTypes = 1;
            attr->wTypeFlags = type->typeFlags;
            // The vtable is at least the seven IDispatch slots. A member at vtableSlot 9 widens it
            // to 10 slots, which is 80 bytes on a 64-bit build. Dispinterfaces report only the
            // seven slots.
            USHORT slots = 7;
            for (UINT i = 0; i < type->memberCount; ++i)
                if (type->members[i].vtableSlot + 1 > slots)
                    slots = static_cast<USHORT>(type->members[i].vtableSlot + 1);
            attr->cbSizeVft = static_cast<WORD>((type->kind == TKIND_DISPATCH ? 7 : slots) * sizeof(void*));
            attr->cbSizeInstance = sizeof(void*);
        } else {
            // An entry that is not an interface is a coclass: CreateTypeLibFromDescription admits
            // only entries with exactly one of the two set.
            const CoClassDescription* coClass = m_entry.coClass;
            attr->guid = coClass->clsid;
            attr->typekind = TKIND_COCLASS;
            attr->cImplTypes = static_cast<WORD>(coClass->interfaceCount);
            attr->wTypeFlags = coClass->typeFlags;
            attr->cbSizeInstance = sizeof(void*);
        }
        *attributes = attr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** typeComp) override {
        if (typeComp != nullptr)
            *typeComp = nullptr;
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE GetFuncDesc(UINT index, FUNCDESC** description) override {
        if (description == nullptr)
            return E_INVALIDARG;
        *description = nullptr;
        const InterfaceDescription* type = m_entry.interfaceType;
        if (type == nullptr || index >= type->memberCount)
            return TYPE_E_ELEMENTNOTFOUND;
        const MemberDescription& member = type->members[index];
        // The FUNCDESC and its parameter array share one allocation. Because desc is the block's
        // first member, ReleaseFuncDesc can cast the FUNCDESC pointer back to the block.
        auto* block = new (std::nothrow) FuncDescBlock();
        if (block == nullptr)
            return E_OUTOFMEMORY;
        FUNCDESC& desc = block->desc;
        desc.memid = member.dispid;
        desc.lprgelemdescParam = block->params;
        desc.funckind = type->kind == TKIND_DISPATCH ? FUNC_DISPATCH : FUNC_PUREVIRTUAL;
        desc.invkind = member.kind;
        desc.callconv = CC_STDCALL;
        desc.oVft = static_cast<SHORT>(member.vtableSlot * sizeof(void*));
        desc.wFuncFlags = member.funcFlags;
        desc.elemdescFunc.tdesc.vt = VT_HRESULT;
        // Parameters beyond kMaxDescribedParams are not described, because the block's array has
        // that fixed size.
        UINT count = member.paramCount < kMaxDescribedParams ? member.paramCount : kMaxDescribedParams;
        // The dispatch view shows the retval as the function's result, as type libraries do.
        if (type->kind == TKIND_DISPATCH) {
            desc.elemdescFunc.tdesc.vt = VT_VOID;
            // Only the last described parameter is checked. A method (in long a, out retval long*
            // r) shows as returning VT_I4 with one parameter, with the BYREF bit stripped.
            if (count > 0 && (member.params[count - 1].flags & PARAMFLAG_FRETVAL)) {
                desc.elemdescFunc.tdesc.vt = member.params[count - 1].type & ~VT_BYREF;
                --count;
            }
        }
        for (UINT i = 0; i < count; ++i) {
            block->params[i].tdesc.vt = member.params[i].type;
            block->params[i].paramdesc.wParamFlags = member.params[i].flags;
        }
        desc.cParams = static_cast<SHORT>(count);
        *description = &block->desc;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetVarDesc(UINT, VARDESC** description) override {
        if (description != nullptr)
            *description = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE GetNames(MEMBERID memid, BSTR* names, UINT maxNames, UINT* count) override {
        if (names == nullptr || count == nullptr)
            return E_INVALIDARG;
        *count = 0;
        const InterfaceDescription* type = m_entry.interfaceType;
        if (type == nullptr)
            return TYPE_E_ELEMENTNOTFOUND;
        const MemberDescription* member = nullptr;
        for (UINT i = 0; i < type->memberCount && member == nullptr; ++i)
            if (type->members[i].dispid == memid)
                member = &type->members[i];
        if (member == nullptr)
            return TYPE_E_ELEMENTNOTFOUND;
        // When there is no room, the member has still been confirmed to exist, but nothing is
        // allocated and the count stays 0.
        if (maxNames == 0)
            return S_OK;
        UINT given = 0;
        // given counts a failed copy too, so its null slot is included in the cleanup, where
        // freeing null does nothing.
        const auto give = [&](const OLECHAR* text) {
            names[given] = SysAllocString(text);
            return names[given++] != nullptr;
        };
        bool whole = give(member->name);
        for (UINT i = 0; whole && i < member->paramCount && given < maxNames; ++i) {
            // Nameless and retval parameters are skipped, matching the dispatch view of
            // GetFuncDesc, where the retval is the result rather than a parameter.
            if (member->params[i].name == nullptr || (member->params[i].flags & PARAMFLAG_FRETVAL))
                continue;
            whole = give(member->params[i].name);
        }
        if (!whole) {
            for (UINT i = 0; i < given; ++i) {
                SysFreeString(names[i]);
                names[i] = nullptr;
            }
            return E_OUTOFMEMORY;
        }
        *count = given;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetRefTypeOfImplType(UINT index, HREFTYPE* reference) override {
        if (reference == nullptr)
            return E_INVALIDARG;
        if (m_entry.interfaceType != nullptr) {
            if (index != 0)
                return TYPE_E_ELEMENTNOTFOUND;
            *reference = kHrefIDispatch;
            return S_OK;
        }
        const CoClassDescription* coClass = m_entry.coClass;
        if (index >= coClass->interfaceCount)
            return TYPE_E_ELEMENTNOTFOUND;
        for (UINT i = 0; i < m_description.typeCount; ++i) {
            if (m_description.types[i].interfaceType == coClass->interfaces[index].type) {
                *reference = kHrefTypeIndexBase + i;
                return S_OK;
            }
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE GetImplTypeFlags(UINT index, INT* flags) override {
        if (flags == nullptr)
            return E_INVALIDARG;
        if (m_entry.interfaceType != nullptr) {
            if (index != 0)
                return TYPE_E_ELEMENTNOTFOUND;
            *flags = 0;
            return S_OK;
        }
        if (index >= m_entry.coClass->interfaceCount)
            return TYPE_E_ELEMENTNOTFOUND;
        *flags = m_entry.coClass->interfaces[index].implTypeFlags;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override {
        if (names == nullptr || ids == nullptr)
            return E_INVALIDARG;
        // Each id starts as MEMBERID_NIL, so any name not found below stays marked as unknown.
        for (UINT i = 0; i < count; ++i)
            ids[i] = MEMBERID_NIL;
        const InterfaceDescription* type = m_entry.interfaceType;
        if (count == 0)
            return S_OK;
        if (type == nullptr)
            return DISP_E_UNKNOWNNAME;
        try {
            const std::u16string wanted = ToU16(names[0]);
            const MemberDescription* member = nullptr;
            // Names match case-insensitively. If the table lists Count as put first and then as
            // get, the get wins. A second match only replaces a kept putter.
            for (UINT i = 0; i < type->memberCount; ++i) {
                if (type->members[i].name != nullptr && EqualNoCase(ToU16(type->members[i].name), wanted)) {
                    // Prefer the member whose parameters carry names (a method or getter).
                    if (member == nullptr || member->kind == INVOKE_PROPERTYPUT)
                        member = &type->members[i];
                }
            }
            if (member == nullptr)
                return DISP_E_UNKNOWNNAME;
            ids[0] = member->dispid;
            bool allFound = true;
            // Later names are parameter names, and each receives its zero-based position. For
            // Move(x, y), the names Move and y give ids {Move's dispid, 1}. If several parameters
            // match a name, the last one wins.
            for (UINT n = 1; n < count; ++n) {
                const std::u16string parameter = ToU16(names[n]);
                for (UINT p = 0; p < member->paramCount; ++p)
                    if (member->params[p].name != nullptr &&
                        EqualNoCase(ToU16(member->params[p].name), parameter))
                        ids[n] = static_cast<MEMBERID>(p);
                allFound = allFound && ids[n] != MEMBERID_NIL;
            }
            // The ids that were found are kept even when some other name is unknown.
            return allFound ? S_OK : DISP_E_UNKNOWNNAME;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE Invoke(PVOID instance, MEMBERID memid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr) override {
        const InterfaceDescription* type = m_entry.interfaceType;
        if (type == nullptr)
            return E_INVALIDARG;
        try {
            // The shared call routine does the work from the member table. Any exception it throws
            // is reported as running out of memory.
            return InvokeDescribedMember(instance, type->members, type->memberCount, memid, flags, params,
                                         result, excepInfo, argErr);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE GetDocumentation(MEMBERID memid, BSTR* name, BSTR* docString,
                                               DWORD* helpContext, BSTR* helpFile) override {
        const OLECHAR* foundName = nullptr;
        const OLECHAR* foundHelp = nullptr;
        // MEMBERID_NIL asks about the type itself rather than one of its members.
        if (memid == MEMBERID_NIL) {
            foundName = m_entry.interfaceType ? m_entry.interfaceType->name : m_entry.coClass->name;
            foundHelp =
                m_entry.interfaceType ? m_entry.interfaceType->helpString : m_entry.coClass->helpString;
        } else if (const InterfaceDescription* type = m_entry.interfaceType) {
            // The get and put of a property share the DISPID; the one with a help string speaks.
            for (UINT i = 0; i < type->memberCount; ++i) {
                if (type->members[i].dispid != memid)
                    continue;
                if (foundName == nullptr)
                    foundName = type->members[i].name;
                if (foundHelp == nullptr)
                    foundHelp = type->members[i].helpString;
            }
        }
        // This is reached when the member id is not in the table or the type has no name.
        if (foundName == nullptr)
            return TYPE_E_ELEMENTNOTFOUND;
        return CopyDocumentation(foundName, foundHelp, name, docString, helpContext, helpFile);
    }

    HRESULT STDMETHODCALLTYPE GetDllEntry(MEMBERID, INVOKEKIND, BSTR*, BSTR*, WORD*) override {
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE GetRefTypeInfo(HREFTYPE reference, ITypeInfo** info) override {
        if (info == nullptr)
            return E_INVALIDARG;
        *info = nullptr;
        // Only handles that GetRefTypeOfImplType made for coclass interfaces resolve. The lower
        // bound is checked before the unsigned subtraction, so the subtraction cannot wrap.
        if (reference < kHrefTypeIndexBase || reference - kHrefTypeIndexBase >= m_description.typeCount)
            return TYPE_E_ELEMENTNOTFOUND;
        // The type info comes from the library, so it views the same description.
        return m_library->GetTypeInfo(reference - kHrefTypeIndexBase, info);
    }

    HRESULT STDMETHODCALLTYPE AddressOfMember(MEMBERID, INVOKEKIND, PVOID* address) override {
        if (address != nullptr)
            *address = nullptr;
        return TYPE_E_ELEMENTNOTFOUND;
    }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, PVOID* object) override {
        if (object != nullptr)
            *object = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMops(MEMBERID, BSTR* mops) override {
        if (mops != nullptr)
            *mops = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetContainingTypeLib(ITypeLib** library, UINT* index) override {
        if (library != nullptr) {
            // The caller receives its own reference and must release it.
            m_library->AddRef();
            *library = m_library;
        }
        if (index != nullptr)
            *index = m_index;
        return S_OK;
    }
    void STDMETHODCALLTYPE ReleaseTypeAttr(TYPEATTR* attributes) override { delete attributes; }
    void STDMETHODCALLTYPE ReleaseFuncDesc(FUNCDESC* description) override {
        // Reverses the allocation in GetFuncDesc: the FUNCDESC handed out is the address of the
        // block's first member.
        delete reinterpret_cast<FuncDescBlock*>(description);
    }
    void STDMETHODCALLTYPE ReleaseVarDesc(VARDESC*) override {}

private:
    // One block is allocated per GetFuncDesc call. Its params are zeroed, so fields not described
    // read as empty.
    struct FuncDescBlock {
        FUNCDESC desc{};
        ELEMDESC params[kMaxDescribedParams]{};
    };

    ITypeLib* m_library;
    // Both the description and m_entry (types[index], fixed at construction) are references into
    // the caller's TypeLibDescription.
    const TypeLibDescription& m_description;
    UINT m_index;
    const TypeEntryDescription& m_entry;
};

// The library object is a view over a TypeLibDescription held by reference. That description must
// stay alive while the library or any of its type infos exist.
class TypeLib final : public ComObjectImpl<ITypeLib> {
public:
    explicit TypeLib(const TypeLibDescription& description) : m_description(description) {}

    UINT STDMETHODCALLTYPE GetTypeInfoCount() override { return m_description.typeCount; }

    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, ITypeInfo** info) override {
        if (info == nullptr)
            return E_INVALIDARG;
        *info = nullptr;
        if (index >= m_description.typeCount)
            return TYPE_E_ELEMENTNOTFOUND;
        *info = new (std::nothrow) TypeInfo(this, m_description, index);
        return *info ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoType(UINT index, TYPEKIND* kind) override {
        if (kind == nullptr)
            return E_INVALIDARG;
        if (index >= m_description.typeCount)
            return TYPE_E_ELEMENTNOTFOUND;
        const TypeEntryDescription& entry = m_description.types[index];
        *kind = entry.interfaceType ? entry.interfaceType->kind : TKIND_COCLASS;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoOfGuid(REFGUID guid, ITypeInfo** info) override {
        if (info == nullptr)
            return E_INVALIDARG;
        *info = nullptr;
        for (UINT i = 0; i < m_description.typeCount; ++i) {
            const TypeEntryDescription& entry = m_description.types[i];
            // Interfaces match on their IID and coclasses on their CLSID; the first entry with the
            // GUID wins.
            const GUID& own = entry.interfaceType ? entry.interfaceType->iid : entry.coClass->clsid;
            if (own == guid)
                return GetTypeInfo(i, info);
        }
        return TYPE_E_ELEMENTNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE GetLibAttr(TLIBATTR** attributes) override {
        if (attributes == nullptr)
            return E_INVALIDARG;
        auto* attr = new (std::nothrow) TLIBATTR();
        if (attr == nullptr)
            return E_OUTOFMEMORY;
        attr->guid = m_description.libid;
        attr->lcid = m_description.lcid;
        attr->syskind = m_description.syskind;
        attr->wMajorVerNum = m_description.majorVersion;
        attr->wMinorVerNum = m_description.minorVersion;
        attr->wLibFlags = m_description.libFlags;
        *attributes = attr;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE GetTypeComp(ITypeComp** typeComp) override {
        if (typeComp != nullptr)
            *typeComp = nullptr;
        return E_NOTIMPL;
    }

    HRESULT STDMETHODCALLTYPE GetDocumentation(INT index, BSTR* name, BSTR* docString, DWORD* helpContext,
                                               BSTR* helpFile) override {
        const OLECHAR* foundName = nullptr;
        const OLECHAR* foundHelp = nullptr;
        // An index of -1 asks about the library itself; any other value must be a valid type
        // index.
        if (index == -1) {
            foundName = m_description.name;
            foundHelp = m_description.helpString;
        } else if (index >= 0 && static_cast<UINT>(index) < m_description.typeCount) {
            const TypeEntryDescription& entry = m_description.types[index];
            foundName = entry.interfaceType ? entry.interfaceType->name : entry.coClass->name;
            foundHelp = entry.interfaceType ? entry.interfaceType->helpString : entry.coClass->helpString;
        } else {
            return TYPE_E_ELEMENTNOTFOUND;
        }
        return CopyDocumentation(foundName, foundHelp, name, docString, helpContext, helpFile);
    }

    HRESULT STDMETHODCALLTYPE IsName(LPOLESTR name, ULONG, BOOL* found) override {
        if (name == nullptr || found == nullptr)
            return E_INVALIDARG;
        *found = FALSE;
        try {
            const std::u16string wanted = ToU16(name);
            // Searches type names and, for interfaces, their member names, stopping at the first
            // case-insensitive match. Parameter names are not searched, the ULONG argument is
            // unused, and name is left unchanged.
            for (UINT i = 0; i < m_description.typeCount && !*found; ++i) {
                const TypeEntryDescription& entry = m_description.types[i];
                const OLECHAR* typeName =
                    entry.interfaceType ? entry.interfaceType->name : entry.coClass->name;
                *found = typeName && EqualNoCase(ToU16(typeName), wanted);
                for (UINT m = 0; entry.interfaceType && m < entry.interfaceType->memberCount && !*found; ++m)
                    *found = EqualNoCase(ToU16(entry.interfaceType->members[m].name), wanted);
            }
        } catch (...) {
            *found = FALSE;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE FindName(LPOLESTR, ULONG, ITypeInfo**, MEMBERID*, USHORT* found) override {
        if (found != nullptr)
            *found = 0;
        return E_NOTIMPL;
    }

    void STDMETHODCALLTYPE ReleaseTLibAttr(TLIBATTR* attributes) override { delete attributes; }

private:
    const TypeLibDescription& m_description;
};

} // namespace

// Performs no checks on the description and keeps it by reference.
HRESULT MakeTypeLib(const TypeLibDescription& description, ITypeLib** typeLib) {
    *typeLib = new (std::nothrow) TypeLib(description);
    return *typeLib ? S_OK : E_OUTOFMEMORY;
}

} // namespace quarry::com

extern "C" HRESULT CreateTypeLibFromDescription(const TypeLibDescription* description, ITypeLib** typeLib) {
    if (typeLib == nullptr)
        return E_POINTER;
    *typeLib = nullptr;
    // A null types array is accepted only when the count is zero.
    if (description == nullptr || (description->typeCount != 0 && description->types == nullptr))
        return E_INVALIDARG;
    for (UINT i = 0; i < description->typeCount; ++i) {
        const TypeEntryDescription& entry = description->types[i];
        // Each entry must be exactly one of an interface or a coclass; an entry with both or
        // neither is rejected. The type info code relies on this when it reads coClass whenever
        // interfaceType is null.
        if ((entry.interfaceType == nullptr) == (entry.coClass == nullptr))
            return E_INVALIDARG;
    }
    try {
        // The description's address is recorded before the library is made, so LoadRegTypeLib can
        // later build a library from it. The caller must keep the description alive for that.
        quarry::com::RememberTypeLib(*description);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return quarry::com::MakeTypeLib(*description, typeLib);
}
