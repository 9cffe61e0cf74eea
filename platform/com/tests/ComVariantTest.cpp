// BSTR services and VARIANT coercions.
#include "ComTestSupport.h"

#include <quarry/VariantTestHelpers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using quarry::comtest::Describe;
using quarry::comtest::FromBstr;
using quarry::testsupport::MakeBool;
using quarry::testsupport::MakeEmpty;
using quarry::testsupport::MakeI2;
using quarry::testsupport::MakeI4;
using quarry::testsupport::MakeNull;
using quarry::testsupport::MakeR8;
using quarry::testsupport::MakeText;
using quarry::testsupport::MakeUi1;

namespace {

TEST(ComBstr, KeepsLengthPrefixEmbeddedNulAndTerminator) {
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR value = SysAllocStringLen(text, 3);
    ASSERT_NE(value, nullptr);
    // Three characters with a NUL in the middle give 6 bytes (3 × 2), and the length counts past
    // the embedded NUL.
    EXPECT_EQ(SysStringLen(value), 3u);
    EXPECT_EQ(SysStringByteLen(value), 6u);
    EXPECT_EQ(value[1], 0);
    EXPECT_EQ(value[3], 0) << "a wide NUL follows the text";
    uint32_t prefix = 0;
    // Reads the 4 bytes just before the returned pointer, where the byte count is stored.
    std::memcpy(&prefix, reinterpret_cast<char*>(value) - 4, 4);
    EXPECT_EQ(prefix, 6u) << "the prefix holds the byte count";
    // SysReAllocString takes the address because the string may move, and `value` is updated in
    // place.
    EXPECT_TRUE(SysReAllocString(&value, u"longer text"));
    EXPECT_EQ(FromBstr(value), u"longer text");
    SysFreeString(value);

    BSTR odd = SysAllocStringByteLen("abc", 3);
    EXPECT_EQ(SysStringByteLen(odd), 3u);
    // An odd byte length of 3 gives a character length of 1, because 3 / 2 rounds down.
    EXPECT_EQ(SysStringLen(odd), 1u);
    SysFreeString(odd);

    // A null input yields a null string, a null BSTR has length 0, and freeing null is a no-op.
    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x40000000u), nullptr) << "a length past the limit is refused";
    SysFreeString(nullptr);
}

TEST(ComVariant, ChangeTypeCoercesBetweenTheDispatchTypes) {
    struct Case {
        const char* what;
        VARIANT source;
        VARTYPE target;
        USHORT flags;
        HRESULT hr;
        const char* expected;
    };
    // Worked cases: 40000 exceeds the i2 maximum of 32767, and -1 has no ui4 value. 3e9 exceeds
    // the i4 maximum of 2147483647, and 1e300 exceeds the r4 range. Halves go to the even
    // neighbour, so 2.5 gives 2, 3.5 gives 4 and "12.5" gives 12.
    const Case cases[] = {
        // integers widen and narrow within range
        {"i4 to i2", MakeI4(-1234), VT_I2, 0, S_OK, "i2 -1234"},
        {"i4 too big for i2", MakeI4(40000), VT_I2, 0, DISP_E_OVERFLOW, ""},
        {"negative i4 to ui4", MakeI4(-1), VT_UI4, 0, DISP_E_OVERFLOW, ""},
        {"i4 to ui1 at the top", MakeI4(255), VT_UI1, 0, S_OK, "ui1 255"},
        {"ui1 to i4", MakeUi1(200), VT_I4, 0, S_OK, "i4 200"},
        // reals round half to even, as OLE Automation does
        {"2.5 rounds to 2", MakeR8(2.5), VT_I4, 0, S_OK, "i4 2"},
        {"3.5 rounds to 4", MakeR8(3.5), VT_I4, 0, S_OK, "i4 4"},
        {"-2.5 rounds to -2", MakeR8(-2.5), VT_I4, 0, S_OK, "i4 -2"},
        {"real past i4", MakeR8(3e9), VT_I4, 0, DISP_E_OVERFLOW, ""},
        {"NaN to i4", MakeR8(std::nan("")), VT_I4, 0, DISP_E_OVERFLOW, ""},
        {"real to r4", MakeR8(0.5), VT_R4, 0, S_OK, "r4 0.5"},
        {"real past r4", MakeR8(1e300), VT_R4, 0, DISP_E_OVERFLOW, ""},
        // booleans: nonzero is VARIANT_TRUE (-1)
        {"1 to bool", MakeI4(1), VT_BOOL, 0, S_OK, "bool -1"},
        {"0 to bool", MakeI4(0), VT_BOOL, 0, S_OK, "bool 0"},
        {"true to i4", MakeBool(true), VT_I4, 0, S_OK, "i4 -1"},
        {"true to text", MakeBool(true), VT_BSTR, 0, S_OK, "bstr '-1'"},
        {"true to text, alpha", MakeBool(true), VT_BSTR, VARIANT_ALPHABOOL, S_OK, "bstr 'True'"},
        // text both ways
        {"i4 to text", MakeI4(-42), VT_BSTR, 0, S_OK, "bstr '-42'"},
        {"real to text", MakeR8(3.1), VT_BSTR, 0, S_OK, "bstr '3.1'"},
        {"text to i4", MakeText(u" 123 "), VT_I4, 0, S_OK, "i4 123"},
        {"text with decimals to i4", MakeText(u"12.5"), VT_I4, 0, S_OK, "i4 12"},
        {"text to r8", MakeText(u"0.25"), VT_R8, 0, S_OK, "r8 0.25"},
        {"word to i4", MakeText(u"twelve"), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
        {"empty text to i4", MakeText(u""), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
        {"text True to bool", MakeText(u"true"), VT_BOOL, 0, S_OK, "bool -1"},
        {"text 0 to bool", MakeText(u"0"), VT_BOOL, 0, S_OK, "bool 0"},
        // empty and null
        {"empty to i4", MakeEmpty(), VT_I4, 0, S_OK, "i4 0"},
        {"empty to text", MakeEmpty(), VT_BSTR, 0, S_OK, "bstr ''"},
        {"null to i4", MakeNull(), VT_I4, 0, DISP_E_TYPEMISMATCH, ""},
        // errors only as errors or integers
        {"i4 to error", MakeI4(5), VT_ERROR, 0, S_OK, "error 00000005"},
        {"text to error", MakeText(u"5"), VT_ERROR, 0, DISP_E_TYPEMISMATCH, ""},
        {"i2 to ui4", MakeI2(7), VT_UI4, 0, S_OK, "ui4 7"},
        {"text to object", MakeText(u"x"), VT_DISPATCH, 0, DISP_E_TYPEMISMATCH, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // `source` is a shallow copy of the case. Clearing it frees the string the case's maker
        // allocated, which is fine because each case is used once.
        VARIANT source = c.source;
        VARIANT result;
        // VariantInit sets VT_EMPTY, so the failure branch can check that the target was left
        // untouched.
        VariantInit(&result);
        EXPECT_EQ(VariantChangeType(&result, &source, c.flags, c.target), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(Describe(result), c.expected);
        } else {
            EXPECT_EQ(result.vt, VT_EMPTY) << "a failed conversion leaves the target alone";
        }
        VariantClear(&result);
        VariantClear(&source);
    }
}

TEST(ComVariant, ChangeTypeInPlaceAndThroughReferences) {
    VARIANT v = MakeText(u"77");
    // Passing the same variant as source and target converts it in place, and the old string is
    // replaced by the number.
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK) << "the source may be the target";
    EXPECT_EQ(Describe(v), "i4 77");

    LONG number = 9;
    VARIANT reference;
    VariantInit(&reference);
    // A by-reference i4 pointing at a local. The conversion reads through plVal, so the text shows
    // the local's value, 9.
    reference.vt = VT_I4 | VT_BYREF;
    reference.plVal = &number;
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(VariantChangeType(&result, &reference, 0, VT_BSTR), S_OK);
    EXPECT_EQ(Describe(result), "bstr '9'");
    // Clears the string result before reusing the variant for the next call.
    VariantClear(&result);
    // A by-reference type as the target is refused with DISP_E_BADVARTYPE.
    EXPECT_EQ(VariantChangeType(&result, &reference, 0, VT_I4 | VT_BYREF), DISP_E_BADVARTYPE);

    VARIANT text = MakeText(u"copy me");
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &text), S_OK);
    EXPECT_NE(copy.bstrVal, text.bstrVal) << "the copy owns its own string";
    EXPECT_EQ(FromBstr(copy.bstrVal), u"copy me");
    VariantClear(&copy);
    VariantClear(&text);
    // VariantClear frees the string and resets the type to VT_EMPTY.
    EXPECT_EQ(text.vt, VT_EMPTY);
}

// An automation object whose value property is a number.
class ValueObject final : public ComObjectImpl<IDispatch> {
public:
    // Reports no type information, so callers can reach the object only through Invoke with known
    // DISPIDs.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return DISP_E_UNKNOWNNAME;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result,
                                     EXCEPINFO*, UINT*) override {
        // Only a property get of DISPID_VALUE with somewhere to put the result is answered.
        // Anything else is DISP_E_MEMBERNOTFOUND.
        if (id != DISPID_VALUE || !(flags & DISPATCH_PROPERTYGET) || result == nullptr)
            return DISP_E_MEMBERNOTFOUND;
        VariantInit(result);
        result->vt = VT_R8;
        result->dblVal = 41.5;
        return S_OK;
    }
};

TEST(ComVariant, ObjectsConvertThroughTheirValueProperty) {
    VARIANT object;
    VariantInit(&object);
    object.vt = VT_DISPATCH;
    // The new object's single reference is owned by `object`, and the counts below assume it.
    object.pdispVal = new ValueObject();
    struct Case {
        const char* what;
        VARTYPE target;
        USHORT flags;
        HRESULT hr;
        const char* expected;
    };
    // 41.5 lies halfway between 41 and 42, and 42 is the even one. VARIANT_NOVALUEPROP stops the
    // Invoke call, leaving no way to get a number. VT_UNKNOWN is 13, so Describe falls to its
    // default text.
    const Case cases[] = {
        {"value as long (half to even)", VT_I4, 0, S_OK, "i4 42"},
        {"value as text", VT_BSTR, 0, S_OK, "bstr '41.5'"},
        {"value property not wanted", VT_I4, VARIANT_NOVALUEPROP, DISP_E_TYPEMISMATCH, ""},
        {"as unknown", VT_UNKNOWN, 0, S_OK, "vt 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VARIANT result;
        VariantInit(&result);
        EXPECT_EQ(VariantChangeType(&result, &object, c.flags, c.target), c.hr);
        if (c.hr == S_OK) {
            EXPECT_EQ(Describe(result), c.expected);
        }
        VariantClear(&result);
    }
    VARIANT copy;
    VariantInit(&copy);
    ASSERT_EQ(VariantCopy(&copy, &object), S_OK);
    EXPECT_EQ(copy.pdispVal, object.pdispVal);
    // The count is 3: one for `object`, one for the copy and one for this AddRef, which the next
    // line undoes.
    EXPECT_EQ(copy.pdispVal->AddRef(), 3u) << "the copy holds its own reference";
    copy.pdispVal->Release();
    VariantClear(&copy);
    // After the copy is cleared the count drops to 2, `object`'s reference plus this AddRef.
    EXPECT_EQ(object.pdispVal->AddRef(), 2u);
    object.pdispVal->Release();
    // Releases the last reference, which ends the object's lifetime.
    VariantClear(&object);
}

} // namespace
