// VARIANT services: initialisation, clearing, copying and the coercions between the scalar types
// our dispatch uses.
#include "ComText.h"
#include "quarry/com/OleAutomation.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using quarry::com::FoldCase;

// A scalar read out of a source variant.
struct Scalar {
    // Which member holds the value: Integer, Boolean and Error all use integer (Boolean as -1 or
    // 0, Error as the scode), Real uses real, Text uses text and Object uses object.
    enum class Kind { Empty, Integer, Real, Boolean, Text, Error, Object } kind = Kind::Empty;
    long long integer = 0;
    double real = 0.0;
    std::u16string text;
    IUnknown* object = nullptr; // not owned
    bool isDispatch = false;
};

// True for the ten integer VARTYPEs. Convert produces these through ToInteger and a range check,
// while VT_R4, VT_R8, VT_BOOL and the rest go through the switch after it.
bool IsIntegerType(VARTYPE type) {
    switch (type) {
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_I8:
    case VT_UI1:
    case VT_UI2:
    case VT_UI4:
    case VT_UINT:
    case VT_UI8:
        return true;
    default:
        return false;
    }
}

// The inclusive range of an integer target type.
void IntegerRange(VARTYPE type, long long& low, long long& high) {
    // VT_I8 and VT_UI8 both fall to the default, the full signed 64-bit range, so the check in
    // ToInteger never rejects a long long for them.
    switch (type) {
    case VT_I1:
        low = -128, high = 127;
        break;
    case VT_I2:
        low = -32768, high = 32767;
        break;
    case VT_I4:
    case VT_INT:
        low = INT32_MIN, high = INT32_MAX;
        break;
    case VT_UI1:
        low = 0, high = 255;
        break;
    case VT_UI2:
        low = 0, high = 65535;
        break;
    case VT_UI4:
    case VT_UINT:
        low = 0, high = UINT32_MAX;
        break;
    default:
        low = INT64_MIN, high = INT64_MAX;
        break;
    }
}

// Reads the value of a non-reference variant of a supported type.
HRESULT ReadScalar(const VARIANT& source, Scalar& out) {
    // Each integer type is widened into the long long field, with unsigned ones read from their
    // unsigned member, so a VT_UI4 of 4294967295 stays 4294967295 rather than becoming -1.
    switch (source.vt) {
    case VT_EMPTY:
        out.kind = Scalar::Kind::Empty;
        return S_OK;
    case VT_I1:
        out.kind = Scalar::Kind::Integer, out.integer = source.cVal;
        return S_OK;
    case VT_I2:
        out.kind = Scalar::Kind::Integer, out.integer = source.iVal;
        return S_OK;
    case VT_I4:
    case VT_INT:
        out.kind = Scalar::Kind::Integer, out.integer = source.lVal;
        return S_OK;
    case VT_I8:
        out.kind = Scalar::Kind::Integer, out.integer = source.llVal;
        return S_OK;
    case VT_UI1:
        out.kind = Scalar::Kind::Integer, out.integer = source.bVal;
        return S_OK;
    case VT_UI2:
        out.kind = Scalar::Kind::Integer, out.integer = source.uiVal;
        return S_OK;
    case VT_UI4:
    case VT_UINT:
        out.kind = Scalar::Kind::Integer, out.integer = source.ulVal;
        return S_OK;
    case VT_R4:
        out.kind = Scalar::Kind::Real, out.real = source.fltVal;
        return S_OK;
    case VT_R8:
        out.kind = Scalar::Kind::Real, out.real = source.dblVal;
        return S_OK;
    case VT_BOOL:
        // Any nonzero boolVal counts as true and is stored as -1, matching VARIANT_TRUE, so a
        // later numeric conversion of True gives -1.
        out.kind = Scalar::Kind::Boolean, out.integer = source.boolVal ? -1 : 0;
        return S_OK;
    case VT_ERROR:
        out.kind = Scalar::Kind::Error, out.integer = source.scode;
        return S_OK;
    case VT_BSTR:
        out.kind = Scalar::Kind::Text;
        // A null BSTR reads as empty text, since SysStringLen of null is 0. The length comes from
        // the BSTR's own prefix, so embedded zero characters are kept.
        out.text.assign(source.bstrVal ? source.bstrVal : u"", SysStringLen(source.bstrVal));
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH:
        // The interface pointer is borrowed from the view with no AddRef. Convert takes its own
        // reference through QueryInterface when the result must keep one.
        out.kind = Scalar::Kind::Object, out.object = source.punkVal,
        out.isDispatch = source.vt == VT_DISPATCH;
        return S_OK;
    // VT_NULL is kept apart from unknown types: ChangeType handles null sources before reading a
    // scalar, so reaching here is a type mismatch rather than a bad type.
    case VT_NULL:
        return DISP_E_TYPEMISMATCH;
    default:
        return DISP_E_BADVARTYPE;
    }
}

// A view of what a VT_BYREF variant points at, as a plain variant (nothing owned).
HRESULT Dereference(const VARIANT& source, VARIANT& view) {
    // The view is a shallow copy: a BSTR or interface it holds still belongs to the source, so
    // callers must not clear it. VariantCopyInd duplicates it with VariantCopy instead.
    VariantInit(&view);
    if ((source.vt & VT_BYREF) == 0) {
        view = source;
        return S_OK;
    }
    // A by-reference variant with a null pointer is rejected before any referenced value is read.
    if (source.byref == nullptr)
        return E_INVALIDARG;
    const VARTYPE base = source.vt & ~VT_BYREF;
    view.vt = base;
    switch (base) {
    case VT_I1:
        view.cVal = *static_cast<CHAR*>(source.byref);
        break;
    case VT_I2:
        view.iVal = *source.piVal;
        break;
    case VT_I4:
    case VT_INT:
        view.lVal = *source.plVal;
        break;
    case VT_I8:
        std::memcpy(&view.llVal, source.byref, 8);
        break;
    case VT_UI1:
        view.bVal = *source.pbVal;
        break;
    case VT_UI2:
        view.uiVal = *static_cast<USHORT*>(source.byref);
        break;
    case VT_UI4:
    case VT_UINT:
        view.ulVal = *source.pulVal;
        break;
    case VT_R4:
        view.fltVal = *source.pfltVal;
        break;
    case VT_R8:
        view.dblVal = *source.pdblVal;
        break;
    case VT_BOOL:
        view.boolVal = *source.pboolVal;
        break;
    case VT_ERROR:
        view.scode = *source.pscode;
        break;
    case VT_BSTR:
        view.bstrVal = *source.pbstrVal;
        break;
    case VT_UNKNOWN:
        view.punkVal = *source.ppunkVal;
        break;
    case VT_DISPATCH:
        view.pdispVal = *source.ppdispVal;
        break;
    case VT_VARIANT:
        // Only one level of indirection is followed. A VT_VARIANT reference to another
        // by-reference variant is refused, so the view is never itself by-reference.
        if (source.pvarVal->vt & VT_BYREF)
            return DISP_E_BADVARTYPE;
        view = *source.pvarVal;
        break;
    default:
        return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// Removes only spaces and tabs from both ends. Other whitespace, such as line breaks, stays and
// then fails ParseNumber's character check.
std::u16string Trim(const std::u16string& text) {
    size_t begin = 0, end = text.size();
    while (begin < end && (text[begin] == u' ' || text[begin] == u'\t'))
        ++begin;
    while (end > begin && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.substr(begin, end - begin);
}

// Parses a decimal number (optional sign, digits, point, exponent) filling the whole text.
bool ParseNumber(const std::u16string& text, double& value) {
    const std::u16string trimmed = Trim(text);
    // Empty or all-blank text is not a number, and text longer than 64 characters is refused
    // before narrowing.
    if (trimmed.empty() || trimmed.size() > 64)
        return false;
    std::string narrow;
    // Only ASCII digits, the point, signs and e or E pass, so the cast to char loses nothing. Any
    // other character, including a thousands separator, fails the parse.
    for (char16_t c : trimmed) {
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            return false;
        narrow += static_cast<char>(c);
    }
    char* end = nullptr;
    value = std::strtod(narrow.c_str(), &end);
    // strtod must use every character: "1e" stops at the e and "1-2" stops at the minus, so both
    // fail, while "-1.5E3" gives -1500.
    return end != nullptr && *end == 0 && end != narrow.c_str();
}

// Matches the whole text case-insensitively after trimming, using FoldCase on both sides. " TRUE "
// matches "true" but "truex" does not, because the lengths must agree.
bool EqualsWord(const std::u16string& text, const char* word) {
    const std::u16string trimmed = Trim(text);
    size_t i = 0;
    for (; word[i] != 0; ++i)
        if (i >= trimmed.size() || FoldCase(trimmed[i]) != FoldCase(static_cast<char16_t>(word[i])))
            return false;
    return i == trimmed.size();
}

// The scalar as a number (double keeps every 32-bit value exactly).
HRESULT AsNumber(const Scalar& value, double& number, bool& isInteger, long long& integer) {
    // Empty counts as integer 0, and the words true and false give -1 and 0. Any other text must
    // parse as a number and is then reported as non-integral, so "42" goes through the rounding in
    // ToInteger and still gives 42.
    switch (value.kind) {
    case Scalar::Kind::Empty:
        number = 0, isInteger = true, integer = 0;
        return S_OK;
    case Scalar::Kind::Integer:
    case Scalar::Kind::Boolean:
        integer = value.integer, isInteger = true, number = static_cast<double>(value.integer);
        return S_OK;
    case Scalar::Kind::Real:
        number = value.real, isInteger = false;
        return S_OK;
    case Scalar::Kind::Text:
        if (EqualsWord(value.text, "true")) {
            number = -1, isInteger = true, integer = -1;
            return S_OK;
        }
        if (EqualsWord(value.text, "false")) {
            number = 0, isInteger = true, integer = 0;
            return S_OK;
        }
        if (!ParseNumber(value.text, number))
            return DISP_E_TYPEMISMATCH;
        isInteger = false;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

HRESULT ToInteger(const Scalar& value, VARTYPE type, long long& result) {
    double number = 0;
    bool isInteger = false;
    long long integer = 0;
    HRESULT hr = AsNumber(value, number, isInteger, integer);
    if (FAILED(hr))
        return hr;
    if (!isInteger) {
        // The ±9.2e18 bound lies inside the long long range of about ±9.22e18, so the cast after
        // rounding is defined. Infinities fail this test too.
        if (std::isnan(number) || number < -9.2e18 || number > 9.2e18)
            return DISP_E_OVERFLOW;
        // Half-way values go to the even neighbour, as OLE Automation rounds.
        integer = static_cast<long long>(std::nearbyint(number));
    }
    // Integral values skip rounding and go straight to the range check: 300 to VT_I1 fails against
    // 127 with DISP_E_OVERFLOW, while 2.5 to VT_I1 rounds to 2 and passes.
    long long low = 0, high = 0;
    IntegerRange(type, low, high);
    if (integer < low || integer > high)
        return DISP_E_OVERFLOW;
    result = integer;
    return S_OK;
}

std::u16string FormatInteger(long long value) {
    char buffer[32];
    // A 32-byte buffer holds any long long in decimal, which is at most 20 characters with the
    // sign.
    std::snprintf(buffer, sizeof buffer, "%lld", value);
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

std::u16string FormatReal(double value, int digits) {
    char buffer[64];
    // %G uses exponent form when the exponent is below -4 or not less than digits, and drops
    // trailing zeros: with 15 digits, 1e20 gives "1E+20" and 0.5 gives "0.5".
    std::snprintf(buffer, sizeof buffer, "%.*G", digits, value);
    return std::u16string(buffer, buffer + std::strlen(buffer));
}

HRESULT ToText(const Scalar& value, USHORT flags, std::u16string& text, bool sourceIsFloat) {
    switch (value.kind) {
    case Scalar::Kind::Empty:
        text.clear();
        return S_OK;
    case Scalar::Kind::Integer:
        text = FormatInteger(value.integer);
        return S_OK;
    case Scalar::Kind::Real:
        // A VT_R4 source gets 7 significant digits, so 0.1f, which widens to 0.100000001490116,
        // prints as "0.1". Doubles get 15.
        text = FormatReal(value.real, sourceIsFloat ? 7 : 15);
        return S_OK;
    case Scalar::Kind::Boolean:
        // With either flag a boolean becomes the English word True or False regardless of locale.
        // Otherwise it becomes the number -1 or 0.
        if (flags & (VARIANT_ALPHABOOL | VARIANT_LOCALBOOL))
            text = value.integer ? u"True" : u"False";
        else
            text = value.integer ? u"-1" : u"0";
        return S_OK;
    case Scalar::Kind::Text:
        text = value.text;
        return S_OK;
    default:
        return DISP_E_TYPEMISMATCH;
    }
}

// Converts a plain (non-dispatch, or wanted-as-object) scalar into result of type.
HRESULT Convert(const Scalar& value, VARTYPE sourceType, USHORT flags, VARTYPE type, VARIANT& result) {
    // result is zeroed first, so each failure path leaves it VT_EMPTY with nothing to free. A
    // VT_EMPTY target succeeds for any source, objects and errors included.
    VariantInit(&result);
    if (type == VT_EMPTY)
        return S_OK;
    if (IsIntegerType(type)) {
        // Errors and objects are refused here before the numeric conversion is tried.
        if (value.kind == Scalar::Kind::Error || value.kind == Scalar::Kind::Object)
            return DISP_E_TYPEMISMATCH;
        long long integer = 0;
        HRESULT hr = ToInteger(value, type, integer);
        if (FAILED(hr))
            return hr;
        result.vt = type;
        switch (type) {
        case VT_I1:
            // The range check in ToInteger makes each narrowing cast below keep the value exactly.
            result.cVal = static_cast<CHAR>(integer);
            break;
        case VT_I2:
            result.iVal = static_cast<SHORT>(integer);
            break;
        case VT_I4:
        case VT_INT:
            result.lVal = static_cast<LONG>(integer);
            break;
        case VT_UI1:
            result.bVal = static_cast<BYTE>(integer);
            break;
        case VT_UI2:
            result.uiVal = static_cast<USHORT>(integer);
            break;
        case VT_UI4:
        case VT_UINT:
            result.ulVal = static_cast<ULONG>(integer);
            break;
        default:
            result.llVal = integer;
            break;
        }
        return S_OK;
    }
    switch (type) {
    case VT_R4:
    case VT_R8: {
        double number = 0;
        bool isInteger = false;
        long long integer = 0;
        if (value.kind == Scalar::Kind::Error || value.kind == Scalar::Kind::Object)
            return DISP_E_TYPEMISMATCH;
        HRESULT hr = AsNumber(value, number, isInteger, integer);
        if (FAILED(hr))
            return hr;
        if (type == VT_R4) {
            // Doubles beyond FLT_MAX are refused for VT_R4. Infinities and NaN fail the isfinite
            // test, so they are not refused and are cast as they are.
            if (std::isfinite(number) && std::fabs(number) > FLT_MAX)
                return DISP_E_OVERFLOW;
            result.fltVal = static_cast<float>(number);
        } else {
            result.dblVal = number;
        }
        result.vt = type;
        return S_OK;
    }
    case VT_BOOL: {
        double number = 0;
        bool isInteger = false;
        long long integer = 0;
        if (value.kind == Scalar::Kind::Error || value.kind == Scalar::Kind::Object)
            return DISP_E_TYPEMISMATCH;
        HRESULT hr = AsNumber(value, number, isInteger, integer);
        if (FAILED(hr))
            return hr;
        result.vt = VT_BOOL;
        // Any nonzero value is true, so 0.5 and the text "-3" both give VARIANT_TRUE, while
        // "false", "0" and VT_EMPTY give VARIANT_FALSE.
        result.boolVal = (isInteger ? integer != 0 : number != 0.0) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    case VT_BSTR: {
        std::u16string text;
        HRESULT hr = ToText(value, flags, text, sourceType == VT_R4);
        if (FAILED(hr))
            return hr;
        result.bstrVal = quarry::com::MakeBstr(text);
        // A null result from MakeBstr is taken as allocation failure. result.vt is still VT_EMPTY
        // then, so nothing is left to free.
        if (result.bstrVal == nullptr)
            return E_OUTOFMEMORY;
        result.vt = VT_BSTR;
        return S_OK;
    }
    case VT_ERROR:
        // Plain integers are accepted as error codes and truncated to SCODE. Booleans, text and
        // every other kind are a type mismatch.
        if (value.kind != Scalar::Kind::Error && value.kind != Scalar::Kind::Integer)
            return DISP_E_TYPEMISMATCH;
        result.vt = VT_ERROR;
        result.scode = static_cast<SCODE>(value.integer);
        return S_OK;
    case VT_UNKNOWN:
    case VT_DISPATCH: {
        // VT_EMPTY becomes a null interface of the wanted type, and so does a null object pointer,
        // whose pointer VariantInit has already zeroed.
        if (value.kind == Scalar::Kind::Empty) {
            result.vt = type;
            result.punkVal = nullptr;
            return S_OK;
        }
        if (value.kind != Scalar::Kind::Object)
            return DISP_E_TYPEMISMATCH;
        if (value.object == nullptr) {
            result.vt = type;
            return S_OK;
        }
        void* object = nullptr;
        // The reference from QueryInterface becomes result's own, to be released later by
        // VariantClear. For VT_DISPATCH, an object without IDispatch is a type mismatch; for
        // VT_UNKNOWN, the failure code is passed through.
        HRESULT hr =
            value.object->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, &object);
        if (FAILED(hr))
            return type == VT_DISPATCH ? DISP_E_TYPEMISMATCH : hr;
        result.vt = type;
        result.punkVal = static_cast<IUnknown*>(object);
        return S_OK;
    }
    default:
        return DISP_E_BADVARTYPE;
    }
}

// The DISPID_VALUE property of a dispatch object, as a new variant.
HRESULT ValueProperty(IDispatch* object, LCID lcid, VARIANT& value) {
    // value starts empty so it can be cleared on each failure path. A DISPPARAMS with no arguments
    // asks for the default property.
    VariantInit(&value);
    if (object == nullptr)
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    HRESULT hr =
        object->Invoke(DISPID_VALUE, IID_NULL, lcid, DISPATCH_PROPERTYGET, &none, &value, nullptr, nullptr);
    if (FAILED(hr)) {
        VariantClear(&value);
        return DISP_E_TYPEMISMATCH;
    }
    // A value that is itself an object or a reference is refused, so the conversion ChangeType
    // makes of it never needs a second property lookup.
    if (value.vt == VT_DISPATCH || (value.vt & VT_BYREF)) {
        VariantClear(&value);
        return DISP_E_TYPEMISMATCH;
    }
    return S_OK;
}

// Converts into a local result, so dest changes only on success. lcid is used only for the
// default-property call; number and text formatting ignore it.
HRESULT ChangeType(VARIANT* dest, const VARIANT* source, LCID lcid, USHORT flags, VARTYPE type) {
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    // Arrays and by-reference targets are never produced.
    if (type & (VT_BYREF | VT_ARRAY))
        return DISP_E_BADVARTYPE;
    VARIANT view;
    HRESULT hr = Dereference(*source, view);
    if (FAILED(hr))
        return hr;
    VARIANT result;
    VariantInit(&result);
    // Null converts only to null or empty. Any other target is a type mismatch, and so is asking
    // for null from a non-null source.
    if (view.vt == VT_NULL) {
        if (type != VT_NULL && type != VT_EMPTY)
            return DISP_E_TYPEMISMATCH;
        result.vt = type;
    } else if (type == VT_NULL) {
        return DISP_E_TYPEMISMATCH;
    } else if (view.vt == VT_DISPATCH && type != VT_DISPATCH && type != VT_UNKNOWN && type != VT_EMPTY) {
        if (flags & VARIANT_NOVALUEPROP)
            return DISP_E_TYPEMISMATCH;
        VARIANT value;
        hr = ValueProperty(view.pdispVal, lcid, value);
        if (FAILED(hr))
            return hr;
        hr = ChangeType(&result, &value, lcid, flags | VARIANT_NOVALUEPROP, type);
        VariantClear(&value);
        if (FAILED(hr))
            return hr;
    } else {
        // Every other source is read into a Scalar and converted. view.vt is passed along so that
        // a VT_R4 source prints with float precision.
        Scalar scalar;
        hr = ReadScalar(view, scalar);
        if (FAILED(hr))
            return hr;
        hr = Convert(scalar, view.vt, flags, type, result);
        if (FAILED(hr))
            return hr;
    }
    // Only now is dest cleared: it may be the source itself.
    VariantClear(dest);
    *dest = result;
    return S_OK;
}

} // namespace

extern "C" {

void VariantInit(VARIANT* variant) {
    if (variant == nullptr)
        return;
    // Zeroing the whole union means the pointer members read as null, which VariantClear and
    // Convert rely on.
    std::memset(variant, 0, sizeof *variant);
    variant->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* variant) {
    if (variant == nullptr)
        return E_INVALIDARG;
    // A by-reference variant owns nothing. Only plain BSTR, IUnknown and IDispatch values release
    // anything before the variant is reset to VT_EMPTY.
    if ((variant->vt & VT_BYREF) == 0) {
        switch (variant->vt) {
        case VT_BSTR:
            SysFreeString(variant->bstrVal);
            break;
        case VT_UNKNOWN:
        case VT_DISPATCH:
            if (variant->punkVal != nullptr)
                variant->punkVal->Release();
            break;
        default:
            break;
        }
    }
    VariantInit(variant);
    return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* source) {
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    // Copying onto itself returns at once, because clearing dest would free what is about to be
    // copied.
    if (dest == source)
        return S_OK;
    // The copy is completed before dest is cleared, so a failed allocation leaves dest untouched.
    // By-reference variants are copied as the same pointer.
    VARIANT copy = *source;
    if ((source->vt & VT_BYREF) == 0) {
        if (source->vt == VT_BSTR && source->bstrVal != nullptr) {
            // The duplicate is made by byte length, so odd-length BSTRs and embedded zeros survive
            // the copy.
            copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<const char*>(source->bstrVal),
                                                 SysStringByteLen(source->bstrVal));
            if (copy.bstrVal == nullptr)
                return E_OUTOFMEMORY;
        } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal != nullptr) {
            source->punkVal->AddRef();
        } else if (source->vt & VT_ARRAY) {
            // Arrays are refused rather than copied.
            return DISP_E_BADVARTYPE;
        }
    }
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

// Dereferences one level, then deep-copies the borrowed view, so dest owns its own BSTR or
// interface reference even when source was by-reference.
HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* source) {
    if (dest == nullptr || source == nullptr)
        return E_INVALIDARG;
    VARIANT view;
    HRESULT hr = Dereference(*source, view);
    if (FAILED(hr))
        return hr;
    VARIANT copy;
    VariantInit(&copy);
    hr = VariantCopy(&copy, &view);
    if (FAILED(hr))
        return hr;
    VariantClear(dest);
    *dest = copy;
    return S_OK;
}

HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* source, LCID lcid, USHORT flags, VARTYPE type) {
    // Texts are worked on as strings; dest is written only once the whole conversion is made.
    try {
        return ChangeType(dest, source, lcid, flags, type);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* source, USHORT flags, VARTYPE type) {
    // Uses the user-default locale, which matters only when a dispatch object's default property
    // is fetched.
    return VariantChangeTypeEx(dest, source, LOCALE_USER_DEFAULT, flags, type);
}

} // extern "C"
