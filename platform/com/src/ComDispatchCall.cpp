// Dispatch by description. A member is called through its vtable slot with a call shape made
// from its parameters: on this platform's calling convention every integer or pointer argument is
// passed as a full-width integer (sign- or zero-extended here) and every double in a floating
// register, so two argument classes cover all the parameter types dispatch supports.
#include "ComDispatchCall.h"

#include "ComText.h"

#include <array>
#include <cstring>

namespace quarry::com {
namespace {

struct ArgumentSlot {
    bool isDouble = false;
    intptr_t integer = 0;
    double real = 0.0;
};

using Slots = std::array<ArgumentSlot, kMaxDescribedParams>;
using Member = void*;

// Builds the exact call from the argument classes, one recursion level per argument.
template <class... Types> struct CallShape {
    template <class... Values>
    static HRESULT Call(Member function, void* self, const Slots& slots, UINT count, UINT index,
                        Values... values) {
        if constexpr (sizeof...(Types) < kMaxDescribedParams) {
            if (index < count) {
                if (slots[index].isDouble)
                    return CallShape<Types..., double>::Call(function, self, slots, count, index + 1,
                                                             values..., slots[index].real);
                return CallShape<Types..., intptr_t>::Call(function, self, slots, count, index + 1, values...,
                                                           slots[index].integer);
            }
        }
        using Function = HRESULT (*)(void*, Types...);
        return reinterpret_cast<Function>(function)(self, values...);
    }
};

// Storage the member writes its retval into.
union RetvalStorage {
    int16_t i2;
    int32_t i4;
    uint32_t ui4;
    uint8_t ui1;
    double r8;
    float r4;
    BSTR bstr;
    IUnknown* unknown;
    SCODE error;
    uint64_t raw;
};

bool IsSupportedValueType(VARTYPE type) {
    switch (type) {
    case VT_I2:
    case VT_I4:
    case VT_UI4:
    case VT_R8:
    case VT_BOOL:
    case VT_BSTR:
    case VT_DISPATCH:
    case VT_UNKNOWN:
    case VT_UI1:
    case VT_ERROR:
        return true;
    default:
        return false;
    }
}

// Turns a converted VARIANT into the integer or double the callee receives.
ArgumentSlot SlotOf(const VARIANT& value) {
    ArgumentSlot slot;
    switch (value.vt) {
    case VT_I2:
        slot.integer = value.iVal;
        break;
    case VT_BOOL:
        slot.integer = value.boolVal;
        break;
    case VT_I4:
        slot.integer = value.lVal;
        break;
    case VT_UI4:
        slot.integer = static_cast<intptr_t>(value.ulVal);
        break;
    case VT_ERROR:
        slot.integer = value.scode;
        break;
    case VT_UI1:
        slot.integer = value.bVal;
        break;
    case VT_R8:
        slot.isDouble = true, slot.real = value.dblVal;
        break;
    case VT_BSTR:
        slot.integer = reinterpret_cast<intptr_t>(value.bstrVal);
        break;
    default:
        slot.integer = reinterpret_cast<intptr_t>(value.punkVal);
        break;
    }
    return slot;
}

// Puts the retval into *result (or frees it when the caller wants no result).
void DeliverRetval(VARTYPE type, RetvalStorage& storage, VARIANT* result) {
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    switch (type) {
    case VT_I2:
        value.iVal = storage.i2;
        break;
    case VT_BOOL:
        value.boolVal = storage.i2;
        break;
    case VT_I4:
        value.lVal = storage.i4;
        break;
    case VT_UI4:
        value.ulVal = storage.ui4;
        break;
    case VT_UI1:
        value.bVal = storage.ui1;
        break;
    case VT_R8:
        value.dblVal = storage.r8;
        break;
    case VT_R4:
        value.fltVal = storage.r4;
        break;
    case VT_ERROR:
        value.scode = storage.error;
        break;
    case VT_BSTR:
        value.bstrVal = storage.bstr;
        break;
    default:
        value.punkVal = storage.unknown;
        break;
    }
    if (result != nullptr) {
        VariantClear(result);
        *result = value;
    } else {
        VariantClear(&value);
    }
}

const MemberDescription* FindMember(const MemberDescription* members, UINT count, MEMBERID memid,
                                    WORD flags) {
    const MemberDescription* method = nullptr;
    const MemberDescription* getter = nullptr;
    const MemberDescription* putter = nullptr;
    const MemberDescription* putRef = nullptr;
    for (UINT i = 0; i < count; ++i) {
        if (members[i].dispid != memid)
            continue;
        switch (members[i].kind) {
        case INVOKE_FUNC:
            method = method ? method : &members[i];
            break;
        case INVOKE_PROPERTYGET:
            getter = getter ? getter : &members[i];
            break;
        case INVOKE_PROPERTYPUT:
            putter = putter ? putter : &members[i];
            break;
        case INVOKE_PROPERTYPUTREF:
            putRef = putRef ? putRef : &members[i];
            break;
        }
    }
    if (flags & DISPATCH_PROPERTYPUT)
        return putter;
    if (flags & DISPATCH_PROPERTYPUTREF)
        return putRef ? putRef : putter;
    if ((flags & DISPATCH_METHOD) && method)
        return method;
    if (flags & DISPATCH_PROPERTYGET)
        return getter;
    return nullptr;
}

void FillException(HRESULT failure, EXCEPINFO& info) {
    std::memset(&info, 0, sizeof info);
    info.scode = failure;
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) == S_OK && error != nullptr) {
        error->GetSource(&info.bstrSource);
        error->GetDescription(&info.bstrDescription);
        error->GetHelpFile(&info.bstrHelpFile);
        error->GetHelpContext(&info.dwHelpContext);
        error->Release();
    }
}

// Where an [out] parameter of type (VT_xxx | VT_BYREF) writes: a reference of exactly that type,
// or a referenced VARIANT (as script hosts pass them), which is first made of the parameter's
// type (an empty one) or converted to it. Null when the argument cannot take the value.
void* OutTarget(const VARIANT& argument, VARTYPE type) {
    if (argument.vt == type)
        return argument.byref;
    if (argument.vt != (VT_VARIANT | VT_BYREF) || argument.pvarVal == nullptr)
        return nullptr;
    VARIANT* inner = argument.pvarVal;
    const VARTYPE base = type & ~VT_BYREF;
    if (inner->vt & (VT_BYREF | VT_ARRAY))
        return nullptr;
    if (inner->vt == VT_EMPTY) {
        VariantInit(inner);
        inner->vt = base;
    } else if (inner->vt != base && FAILED(VariantChangeType(inner, inner, 0, base))) {
        return nullptr;
    }
    return &inner->lVal; // the start of the value union, whatever member the type uses
}

// Owns the converted argument values until the call is over.
struct ConvertedArguments {
    std::array<VARIANT, kMaxDescribedParams> values;
    ConvertedArguments() {
        for (auto& value : values)
            VariantInit(&value);
    }
    ~ConvertedArguments() {
        for (auto& value : values)
            VariantClear(&value);
    }
};

} // namespace

HRESULT InvokeDescribedMember(void* instance, const MemberDescription* members, UINT memberCount,
                              MEMBERID memid, WORD flags, DISPPARAMS* params, VARIANT* result,
                              EXCEPINFO* excepInfo, UINT* argErr) {
    if (instance == nullptr)
        return E_INVALIDARG;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    if (params == nullptr)
        params = &none;
    if ((params->cArgs != 0 && params->rgvarg == nullptr) ||
        (params->cNamedArgs != 0 && params->rgdispidNamedArgs == nullptr) ||
        params->cNamedArgs > params->cArgs)
        return E_INVALIDARG;
    const MemberDescription* member = FindMember(members, memberCount, memid, flags);
    if (member == nullptr)
        return DISP_E_MEMBERNOTFOUND;
    const bool isPut = member->kind == INVOKE_PROPERTYPUT || member->kind == INVOKE_PROPERTYPUTREF;
    if (params->cNamedArgs > 0 &&
        !(isPut && params->cNamedArgs == 1 && params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT))
        return DISP_E_NONAMEDARGS;
    if (member->paramCount > kMaxDescribedParams || (member->paramCount != 0 && member->params == nullptr))
        return E_UNEXPECTED;

    UINT inputs = member->paramCount;
    VARTYPE retvalType = VT_EMPTY;
    if (inputs > 0 && (member->params[inputs - 1].flags & PARAMFLAG_FRETVAL)) {
        retvalType = member->params[inputs - 1].type & ~VT_BYREF;
        --inputs;
    }
    if (params->cArgs != inputs)
        return DISP_E_BADPARAMCOUNT;

    Slots slots;
    ConvertedArguments converted;
    for (UINT i = 0; i < inputs; ++i) {
        const UINT position = params->cArgs - 1 - i; // arguments come last first
        const VARIANT& argument = params->rgvarg[position];
        const VARTYPE type = member->params[i].type;
        if (type & VT_BYREF) {
            void* target = OutTarget(argument, type);
            if (target == nullptr) {
                if (argErr != nullptr)
                    *argErr = position;
                return DISP_E_TYPEMISMATCH;
            }
            slots[i].integer = reinterpret_cast<intptr_t>(target);
            continue;
        }
        if (!IsSupportedValueType(type))
            return DISP_E_BADVARTYPE;
        const HRESULT hr = VariantChangeType(&converted.values[i], &argument, 0, type);
        if (FAILED(hr)) {
            if (argErr != nullptr)
                *argErr = position;
            // Memory running out is no mismatch of the caller's argument.
            return hr == DISP_E_OVERFLOW || hr == E_OUTOFMEMORY ? hr : DISP_E_TYPEMISMATCH;
        }
        slots[i] = SlotOf(converted.values[i]);
    }
    RetvalStorage retval;
    retval.raw = 0;
    UINT count = inputs;
    if (retvalType != VT_EMPTY)
        slots[count++].integer = reinterpret_cast<intptr_t>(&retval);

    void** table = *static_cast<void***>(instance);
    const HRESULT hr = CallShape<>::Call(table[member->vtableSlot], instance, slots, count, 0);
    if (FAILED(hr)) {
        if (excepInfo == nullptr)
            return hr;
        FillException(hr, *excepInfo);
        return DISP_E_EXCEPTION;
    }
    if (retvalType != VT_EMPTY)
        DeliverRetval(retvalType, retval, result);
    return hr;
}

} // namespace quarry::com
