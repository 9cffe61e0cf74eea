// Type information and dispatch through a described dual interface.
#include "ComTestSupport.h"

#include <quarry/VariantTestHelpers.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using quarry::comtest::ClassesKeyExists;
using quarry::comtest::Describe;
using quarry::comtest::FromBstr;
using quarry::comtest::ReadClassesString;
using quarry::comtest::TemporaryRegistry;
using quarry::testsupport::MakeEmpty;
using quarry::testsupport::MakeI2;
using quarry::testsupport::MakeI4;
using quarry::testsupport::MakeR8;
using quarry::testsupport::MakeText;
using quarry::testsupport::MakeVariant;

namespace {

// {6A0E1B52-3C41-4F5D-9E27-1B2C3D4E5F60}
constexpr IID IID_ITestWidget = {
    0x6A0E1B52, 0x3C41, 0x4F5D, {0x9E, 0x27, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};
// {6A0E1B53-3C41-4F5D-9E27-1B2C3D4E5F60}
constexpr CLSID CLSID_TestWidget = {
    0x6A0E1B53, 0x3C41, 0x4F5D, {0x9E, 0x27, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};
// {6A0E1B54-3C41-4F5D-9E27-1B2C3D4E5F60}
constexpr GUID LIBID_TestWidgetLib = {
    0x6A0E1B54, 0x3C41, 0x4F5D, {0x9E, 0x27, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};
// {6A0E1B55-3C41-4F5D-9E27-1B2C3D4E5F60}
constexpr IID DIID_TestEvents = {
    0x6A0E1B55, 0x3C41, 0x4F5D, {0x9E, 0x27, 0x1B, 0x2C, 0x3D, 0x4E, 0x5F, 0x60}};

// The failure code that Fail returns. The test expects it in EXCEPINFO's scode, or as Invoke's own
// result when no EXCEPINFO is passed.
constexpr HRESULT kCapacityFailure = static_cast<HRESULT>(0x80500003u);

// A dual interface in the shape of a control's: property puts and gets, methods with [out] and
// retval parameters.
struct ITestWidget : IDispatch {
    // The trailing numbers are vtable slots: IUnknown fills 0-2 and IDispatch 3-6, so the first
    // method here is 7. The slot field of kMembers must match this declaration order.
    virtual HRESULT STDMETHODCALLTYPE put_Number(LONG value) = 0;                                 // 7
    virtual HRESULT STDMETHODCALLTYPE get_Number(LONG* value) = 0;                                // 8
    virtual HRESULT STDMETHODCALLTYPE put_Ratio(double value) = 0;                                // 9
    virtual HRESULT STDMETHODCALLTYPE get_Ratio(double* value) = 0;                               // 10
    virtual HRESULT STDMETHODCALLTYPE put_Label(BSTR value) = 0;                                  // 11
    virtual HRESULT STDMETHODCALLTYPE get_Label(BSTR* value) = 0;                                 // 12
    virtual HRESULT STDMETHODCALLTYPE put_Flag(VARIANT_BOOL value) = 0;                           // 13
    virtual HRESULT STDMETHODCALLTYPE get_Flag(VARIANT_BOOL* value) = 0;                          // 14
    // Color declares its get before its put, unlike the other properties, and kMembers gives them
    // slots 15 and 16 to match.
    virtual HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR* value) = 0;                            // 15
    virtual HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR value) = 0;                             // 16
    virtual HRESULT STDMETHODCALLTYPE Measure(LONG* rows, LONG* cols, double* ratio) = 0;         // 17
    virtual HRESULT STDMETHODCALLTYPE Mix(BSTR text, double scale, LONG count, BSTR* result) = 0; // 18
    virtual HRESULT STDMETHODCALLTYPE Fail() = 0;                                                 // 19
};

} // namespace

QUARRY_INTERFACE_TRAITS(ITestWidget, IDispatch);

namespace {

// Put parameters are unnamed inputs. Get parameters are pointers flagged out and retval, which the
// dispatch view turns into the function's result rather than a parameter.
const ParamDescription kPutLong[] = {{nullptr, VT_I4, PARAMFLAG_FIN}};
const ParamDescription kGetLong[] = {{u"pVal", VT_I4 | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
const ParamDescription kPutDouble[] = {{nullptr, VT_R8, PARAMFLAG_FIN}};
const ParamDescription kGetDouble[] = {{u"pVal", VT_R8 | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
const ParamDescription kPutText[] = {{nullptr, VT_BSTR, PARAMFLAG_FIN}};
const ParamDescription kGetText[] = {{u"pstrText", VT_BSTR | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
const ParamDescription kPutBool[] = {{nullptr, VT_BOOL, PARAMFLAG_FIN}};
const ParamDescription kGetBool[] = {{u"pVal", VT_BOOL | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
const ParamDescription kPutColor[] = {{nullptr, VT_UI4, PARAMFLAG_FIN}};
const ParamDescription kGetColor[] = {{u"pclr", VT_UI4 | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
// Three out-only pointers with no retval, so a dispatch caller must pass references of these
// types.
const ParamDescription kMeasure[] = {{u"Rows", VT_I4 | VT_BYREF, PARAMFLAG_FOUT},
                                     {u"Cols", VT_I4 | VT_BYREF, PARAMFLAG_FOUT},
                                     {u"AspectRatio", VT_R8 | VT_BYREF, PARAMFLAG_FOUT}};
// The retval comes last, after the three inputs. Its name is one GetIDsOfNames can resolve, along
// with the others.
const ParamDescription kMix[] = {{u"text", VT_BSTR, PARAMFLAG_FIN},
                                 {u"scale", VT_R8, PARAMFLAG_FIN},
                                 {u"count", VT_I4, PARAMFLAG_FIN},
                                 {u"result", VT_BSTR | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};

// The fields, from the uses below, are: DISPID, invoke kind, name, parameters, parameter count,
// vtable slot, function flags and help text. A put and a get share a DISPID and differ by kind.
// The array index is the function index: entry 1 is get_Number.
const MemberDescription kMembers[] = {
    {10, INVOKE_PROPERTYPUT, u"Number", kPutLong, 1, 7, 0, nullptr},
    {10, INVOKE_PROPERTYGET, u"Number", kGetLong, 1, 8, 0, u"property Number"},
    {11, INVOKE_PROPERTYPUT, u"Ratio", kPutDouble, 1, 9, 0, nullptr},
    {11, INVOKE_PROPERTYGET, u"Ratio", kGetDouble, 1, 10, 0, nullptr},
    {DISPID_TEXT, INVOKE_PROPERTYPUT, u"Label", kPutText, 1, 11, FUNCFLAG_FBINDABLE, nullptr},
    {DISPID_TEXT, INVOKE_PROPERTYGET, u"Label", kGetText, 1, 12, FUNCFLAG_FBINDABLE, nullptr},
    {12, INVOKE_PROPERTYPUT, u"Flag", kPutBool, 1, 13, 0, nullptr},
    {12, INVOKE_PROPERTYGET, u"Flag", kGetBool, 1, 14, 0, nullptr},
    {DISPID_FORECOLOR, INVOKE_PROPERTYGET, u"Color", kGetColor, 1, 15, 0, nullptr},
    {DISPID_FORECOLOR, INVOKE_PROPERTYPUT, u"Color", kPutColor, 1, 16, 0, nullptr},
    {1, INVOKE_FUNC, u"Measure", kMeasure, 3, 17, 0, nullptr},
    {2, INVOKE_FUNC, u"Mix", kMix, 4, 18, 0, nullptr},
    {3, INVOKE_FUNC, u"Fail", nullptr, 0, 19, 0, nullptr},
};

// An event dispinterface with no members. It appears only as the coclass's source interface.
const InterfaceDescription kEvents = {
    DIID_TestEvents, u"_TestEvents", TKIND_DISPATCH, 0, nullptr, nullptr, 0};
// A dual, Automation-compatible dispinterface whose members are all of kMembers; the count is
// taken from the array so the two stay in step.
const InterfaceDescription kWidgetInterface = {IID_ITestWidget,
                                               u"ITestWidget",
                                               TKIND_DISPATCH,
                                               TYPEFLAG_FDUAL | TYPEFLAG_FNONEXTENSIBLE |
                                                   TYPEFLAG_FOLEAUTOMATION,
                                               u"ITestWidget Interface",
                                               kMembers,
                                               sizeof kMembers / sizeof kMembers[0]};
// Implemented type 0 is the default incoming interface and type 1 the default source. The library
// test checks both positions.
const ImplementedInterface kImplemented[] = {{&kWidgetInterface, IMPLTYPEFLAG_FDEFAULT},
                                             {&kEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const CoClassDescription kCoClass = {CLSID_TestWidget, u"TestWidget", TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL,
                                     u"Test widget",   kImplemented,  2};
// Each entry points to an interface or a coclass, never both. The position is the type's index in
// the library, and the library's count must match.
const TypeEntryDescription kTypes[] = {
    {&kEvents, nullptr}, {nullptr, &kCoClass}, {&kWidgetInterface, nullptr}};
// Version 1.0 with locale 0 and SYS_WIN32, the same values LoadRegTypeLib and UnRegisterTypeLib
// are called with below.
const TypeLibDescription kLibrary = {
    LIBID_TestWidgetLib, 1, 0, 0, SYS_WIN32, 0, u"TestWidgetLib", u"Test Widget Type Library", kTypes, 3};

// IDispatch is handled entirely by the ITestWidget type info, which maps DISPIDs to the vtable
// slots in kMembers and coerces arguments. The widget's own methods only store and return fields.
class TestWidget final : public ComObjectImpl<ITestWidget> {
public:
    // The library built here goes out of scope at the end of the constructor; the widget keeps
    // only the interface's type info.
    TestWidget() {
        ComPtr<ITypeLib> library;
        if (SUCCEEDED(CreateTypeLibFromDescription(&kLibrary, library.Receive())))
            library->GetTypeInfoOfGuid(IID_ITestWidget, m_typeInfo.Receive());
    }
    ~TestWidget() override { SysFreeString(m_label); }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        // The caller releases what it receives, so a reference is added for it. The index and
        // locale are ignored since there is one type.
        m_typeInfo->AddRef();
        *info = m_typeInfo.Get();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        return m_typeInfo->GetIDsOfNames(names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        // The cast hands the type info a pointer whose vtable has the ITestWidget layout, so the
        // slot numbers in kMembers land on these overrides.
        return m_typeInfo->Invoke(static_cast<ITestWidget*>(this), id, flags, params, result, excepInfo,
                                  argErr);
    }

    HRESULT STDMETHODCALLTYPE put_Number(LONG value) override {
        m_number = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Number(LONG* value) override {
        *value = m_number;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Ratio(double value) override {
        m_ratio = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Ratio(double* value) override {
        *value = m_ratio;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Label(BSTR value) override {
        // A null BSTR is stored as an empty string. SysReAllocString replaces the old copy in
        // place.
        SysReAllocString(&m_label, value ? value : u"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Label(BSTR* value) override {
        *value = SysAllocString(m_label ? m_label : u"");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Flag(VARIANT_BOOL value) override {
        // Any non-zero value counts as true and reads back as VARIANT_TRUE (-1). That is why a put
        // of 1 reads back as "bool -1".
        m_flag = value != 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Flag(VARIANT_BOOL* value) override {
        *value = m_flag ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_Color(OLE_COLOR* value) override {
        *value = m_color;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_Color(OLE_COLOR value) override {
        m_color = value;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Measure(LONG* rows, LONG* cols, double* ratio) override {
        *rows = 10, *cols = 3, *ratio = 0.25;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Mix(BSTR text, double scale, LONG count, BSTR* result) override {
        char numbers[64];
        // For example, text "abc", scale 2.5 and count -7 give "|2.5|-7", so the result is
        // "abc|2.5|-7".
        std::snprintf(numbers, sizeof numbers, "|%g|%d", scale, static_cast<int>(count));
        std::u16string mixed = FromBstr(text) + quarry::comtest::Wide(numbers);
        *result = SysAllocString(mixed.c_str());
        return S_OK;
    }
    // The description goes to the thread's error info before the failure code is returned. Invoke
    // moves it into EXCEPINFO and answers DISP_E_EXCEPTION.
    HRESULT STDMETHODCALLTYPE Fail() override {
        ComPtr<ICreateErrorInfo> create;
        CreateErrorInfo(create.Receive());
        create->SetGUID(IID_ITestWidget);
        create->SetSource(const_cast<LPOLESTR>(u"Test.Widget.1"));
        create->SetDescription(const_cast<LPOLESTR>(u"size parameter is too small."));
        ComPtr<IErrorInfo> info;
        create->QueryInterface(IID_IErrorInfo, info.ReceiveVoid());
        SetErrorInfo(0, info.Get());
        return kCapacityFailure;
    }

private:
    ComPtr<ITypeInfo> m_typeInfo;
    LONG m_number = 0;
    double m_ratio = 0.0;
    BSTR m_label = nullptr;
    bool m_flag = false;
    OLE_COLOR m_color = 0;
};

// A property put must name its single argument DISPID_PROPERTYPUT. The VARIANT arrives as a
// shallow copy and is cleared here, which frees what the caller's VARIANT points at, so each value
// may go through Put only once.
HRESULT Put(IDispatch* object, DISPID id, VARIANT value, UINT* argErr = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS params = {&value, &named, 1, 1};
    // Invoke always gets somewhere to report the bad argument, even when the caller does not ask.
    UINT ignored = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &params, nullptr, nullptr,
                                      argErr ? argErr : &ignored);
    VariantClear(&value);
    return hr;
}

HRESULT Get(IDispatch* object, DISPID id, VARIANT& result) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(&result);
    // Both flags are passed, as script hosts read values. result is initialised first so the
    // caller can clear it whatever Invoke returns.
    return object->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none, &result, nullptr,
                          nullptr);
}

// The cases share one widget in order, so a failing put leaves the last good value. After 6.5 is
// stored as 6, the word and the 1e12 cases still read "i4 6", and the negative colour still reads
// 255.
TEST(ComDispatch, PutsAndGetsPropertiesWithCoercion) {
    ComPtr<IDispatch> widget(new TestWidget());
    struct Case {
        const char* what;
        DISPID id;
        VARIANT value;
        HRESULT hr;
        const char* readBack;
    };
    const Case cases[] = {
        {"long from long", 10, MakeI4(42), S_OK, "i4 42"},
        {"long from text", 10, MakeText(u"17"), S_OK, "i4 17"},
        {"long from a real rounds half to even", 10, MakeR8(6.5), S_OK, "i4 6"},
        {"long from a word", 10, MakeText(u"many"), DISP_E_TYPEMISMATCH, "i4 6"},
        {"long from a real too large", 10, MakeR8(1e12), DISP_E_OVERFLOW, "i4 6"},
        {"double from long", 11, MakeI4(3), S_OK, "r8 3"},
        {"double from text", 11, MakeText(u"0.5"), S_OK, "r8 0.5"},
        {"text from text", DISPID_TEXT, MakeText(u"Zentrik PDF417 Control"), S_OK,
         "bstr 'Zentrik PDF417 Control'"},
        {"text from long", DISPID_TEXT, MakeI4(12), S_OK, "bstr '12'"},
        {"bool from 1 reads back -1", 12, MakeI4(1), S_OK, "bool -1"},
        {"bool from text", 12, MakeText(u"False"), S_OK, "bool 0"},
        {"colour from long", DISPID_FORECOLOR, MakeI4(0xFF), S_OK, "ui4 255"},
        {"colour from a negative long", DISPID_FORECOLOR, MakeI4(-1), DISP_E_OVERFLOW, "ui4 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Seeded with 99 so a failure must overwrite it with 0, the index of the only argument.
        UINT argErr = 99;
        EXPECT_EQ(Put(widget.Get(), c.id, c.value, &argErr), c.hr);
        if (FAILED(c.hr)) {
            EXPECT_EQ(argErr, 0u) << "the bad argument is named";
        }
        VARIANT result;
        ASSERT_EQ(Get(widget.Get(), c.id, result), S_OK);
        EXPECT_EQ(Describe(result), c.readBack);
        VariantClear(&result);
    }
}

// The first name is the member and any further names are its parameters, resolved to their
// positions: for Mix, COUNT is 2 and text is 0. An unknown name gets DISPID_UNKNOWN in its own
// slot, while the known names are still filled in.
TEST(ComDispatch, FindsMembersByNameWithoutCase) {
    ComPtr<IDispatch> widget(new TestWidget());
    struct Case {
        std::vector<const char16_t*> names;
        HRESULT hr;
        std::vector<DISPID> ids;
    };
    const Case cases[] = {
        {{u"Number"}, S_OK, {10}},
        {{u"nUMBER"}, S_OK, {10}},
        {{u"label"}, S_OK, {DISPID_TEXT}},
        {{u"Mix", u"COUNT", u"text"}, S_OK, {2, 2, 0}},
        {{u"Mix", u"nothing"}, DISP_E_UNKNOWNNAME, {2, DISPID_UNKNOWN}},
        {{u"NoSuchMember"}, DISP_E_UNKNOWNNAME, {DISPID_UNKNOWN}},
    };
    LPOLESTR label = const_cast<LPOLESTR>(u"LABEL");
    DISPID labelId = 0;
    // "LABEL" in any case resolves to DISPID_TEXT, and that id then works for both put and get.
    ASSERT_EQ(widget->GetIDsOfNames(IID_NULL, &label, 1, 0, &labelId), S_OK);
    VARIANT text = MakeText(u"by name");
    ASSERT_EQ(Put(widget.Get(), labelId, text), S_OK);
    VARIANT readBack;
    ASSERT_EQ(Get(widget.Get(), labelId, readBack), S_OK);
    EXPECT_EQ(Describe(readBack), "bstr 'by name'");
    VariantClear(&readBack);

    for (const Case& c : cases) {
        SCOPED_TRACE(quarry::comtest::Narrow(c.names[0]));
        std::vector<LPOLESTR> names;
        for (const char16_t* name : c.names)
            names.push_back(const_cast<LPOLESTR>(name));
        // Seeded so each slot must be written by the call, including the slots of names it fails
        // to find.
        std::vector<DISPID> ids(names.size(), 12345);
        EXPECT_EQ(
            widget->GetIDsOfNames(IID_NULL, names.data(), static_cast<UINT>(names.size()), 0, ids.data()),
            c.hr);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST(ComDispatch, CallsMethodsWithArgumentsOutParametersAndFailures) {
    ComPtr<IDispatch> widget(new TestWidget());
    // Mix(text, scale, count): arguments arrive last first.
    VARIANT args[3];
    // rgvarg holds the arguments in reverse, so the last element is the first parameter.
    args[2] = MakeText(u"abc");
    args[1] = MakeText(u"2.5"); // coerced to double
    args[0] = MakeI2(-7);       // coerced to long
    // The fields are arguments, named DISPIDs, argument count and named count; here there are
    // three positional arguments.
    DISPPARAMS params = {args, nullptr, 3, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(widget->Invoke(2, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr), S_OK);
    EXPECT_EQ(Describe(result), "bstr 'abc|2.5|-7'");
    VariantClear(&result);
    // Invoke coerces into its own copies, so the caller still owns the arguments and clears them.
    for (VARIANT& arg : args)
        VariantClear(&arg);

    // Measure(long*, long*, double*) takes references of exactly those types.
    LONG rows = 0, cols = 0;
    double ratio = 0;
    VARIANT outs[3];
    // Again reversed: outs[2] feeds Rows, outs[1] Cols and outs[0] AspectRatio.
    outs[2] = MakeVariant(VT_I4 | VT_BYREF);
    outs[2].plVal = &rows;
    outs[1] = MakeVariant(VT_I4 | VT_BYREF);
    outs[1].plVal = &cols;
    outs[0] = MakeVariant(VT_R8 | VT_BYREF);
    outs[0].pdblVal = &ratio;
    DISPPARAMS outParams = {outs, nullptr, 3, 0};
    ASSERT_EQ(widget->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &outParams, nullptr, nullptr, nullptr), S_OK);
    EXPECT_EQ(rows, 10);
    EXPECT_EQ(cols, 3);
    EXPECT_EQ(ratio, 0.25);

    // Script hosts pass referenced VARIANTs: an empty one takes the parameter's type, another
    // is converted to it first.
    VARIANT inner[3] = {MakeEmpty(), MakeI2(5), MakeText(u"text")};
    VARIANT scriptOuts[3];
    // Reversed order puts inner[2] at Rows, inner[1] at Cols and inner[0] at AspectRatio. The text
    // cannot become Rows, so the first call fails. The I2 at Cols is converted to I4 and the empty
    // one takes R8.
    for (int i = 0; i < 3; ++i) {
        scriptOuts[i] = MakeVariant(VT_VARIANT | VT_BYREF);
        scriptOuts[i].pvarVal = &inner[i];
    }
    DISPPARAMS scriptParams = {scriptOuts, nullptr, 3, 0};
    EXPECT_EQ(widget->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &scriptParams, nullptr, nullptr, nullptr),
              DISP_E_TYPEMISMATCH)
        << "a word cannot become the rows";
    // The string is freed before the type is reset to empty, since nothing frees it afterwards.
    SysFreeString(inner[2].bstrVal);
    inner[2].vt = VT_EMPTY;
    ASSERT_EQ(widget->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &scriptParams, nullptr, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(Describe(inner[2]), "i4 10");
    EXPECT_EQ(Describe(inner[1]), "i4 3");
    EXPECT_EQ(Describe(inner[0]), "r8 0.25");

    struct Case {
        const char* what;
        DISPID id;
        WORD flags;
        DISPPARAMS params;
        HRESULT hr;
    };
    // Shallow copies of the two by-reference outs, with a by-value I4 in the Rows position.
    VARIANT wrongOut[3] = {outs[0], outs[1], MakeVariant(VT_I4)};
    DISPID named = 0;
    const Case cases[] = {
        {"an out parameter given by value",
         1,
         DISPATCH_METHOD,
         {wrongOut, nullptr, 3, 0},
         DISP_E_TYPEMISMATCH},
        {"too few arguments", 1, DISPATCH_METHOD, {outs, nullptr, 2, 0}, DISP_E_BADPARAMCOUNT},
        {"named arguments to a method", 1, DISPATCH_METHOD, {outs, &named, 3, 1}, DISP_E_NONAMEDARGS},
        {"unknown member", 77, DISPATCH_METHOD, {nullptr, nullptr, 0, 0}, DISP_E_MEMBERNOTFOUND},
        {"put of a read-only member", 1, DISPATCH_PROPERTYPUT, {outs, nullptr, 1, 0}, DISP_E_MEMBERNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Copied because Invoke takes a non-const DISPPARAMS.
        DISPPARAMS p = c.params;
        EXPECT_EQ(widget->Invoke(c.id, IID_NULL, 0, c.flags, &p, nullptr, nullptr, nullptr), c.hr);
    }

    // A failing member: its error information comes back in the exception record.
    EXCEPINFO exception{};
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    // Zero-filled so that bstrHelpFile, which Fail never sets, can be freed along with the other
    // strings.
    ASSERT_EQ(widget->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, &exception, nullptr),
              DISP_E_EXCEPTION);
    EXPECT_EQ(exception.scode, kCapacityFailure);
    EXPECT_EQ(FromBstr(exception.bstrSource), u"Test.Widget.1");
    EXPECT_EQ(FromBstr(exception.bstrDescription), u"size parameter is too small.");
    SysFreeString(exception.bstrSource);
    SysFreeString(exception.bstrDescription);
    SysFreeString(exception.bstrHelpFile);
    // Without an EXCEPINFO, the member's own failure code is returned unchanged.
    EXPECT_EQ(widget->Invoke(3, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
              kCapacityFailure)
        << "without an exception record the member's result comes back";
    // Clears the thread's error info so later tests do not pick it up.
    SetErrorInfo(0, nullptr);
}

TEST(ComDispatch, DescribesTheLibraryItsTypesAndMembers) {
    ComPtr<ITypeLib> library;
    ASSERT_EQ(CreateTypeLibFromDescription(&kLibrary, library.Receive()), S_OK);
    EXPECT_EQ(library->GetTypeInfoCount(), 3u);
    BSTR name = nullptr, help = nullptr;
    // Index -1 asks for the library's own name and help string instead of a type's.
    ASSERT_EQ(library->GetDocumentation(-1, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(FromBstr(name), u"TestWidgetLib");
    EXPECT_EQ(FromBstr(help), u"Test Widget Type Library");
    SysFreeString(name);
    SysFreeString(help);

    ComPtr<ITypeInfo> coClass;
    // The lookup is by CLSID, even though the coclass is the second type entry.
    ASSERT_EQ(library->GetTypeInfoOfGuid(CLSID_TestWidget, coClass.Receive()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(coClass->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->typekind, TKIND_COCLASS);
    EXPECT_EQ(attributes->cImplTypes, 2);
    EXPECT_EQ(attributes->wTypeFlags, TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
    coClass->ReleaseTypeAttr(attributes);
    INT flags = 0;
    ASSERT_EQ(coClass->GetImplTypeFlags(1, &flags), S_OK);
    EXPECT_EQ(flags, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE);
    HREFTYPE reference = 0;
    ASSERT_EQ(coClass->GetRefTypeOfImplType(0, &reference), S_OK);
    ComPtr<ITypeInfo> defaultInterface;
    ASSERT_EQ(coClass->GetRefTypeInfo(reference, defaultInterface.Receive()), S_OK);
    ASSERT_EQ(defaultInterface->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_ITestWidget);
    EXPECT_EQ(attributes->typekind, TKIND_DISPATCH);
    // 13 functions, one per kMembers entry; a put and a get each count.
    EXPECT_EQ(attributes->cFuncs, 13);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    defaultInterface->ReleaseTypeAttr(attributes);

    BSTR names[5] = {};
    UINT count = 0;
    // For memid 1 the method name comes first, then its parameters: Measure, Rows, Cols,
    // AspectRatio. That is four, and the fifth slot stays unused.
    ASSERT_EQ(defaultInterface->GetNames(1, names, 5, &count), S_OK);
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(FromBstr(names[0]), u"Measure");
    EXPECT_EQ(FromBstr(names[3]), u"AspectRatio");
    for (UINT i = 0; i < count; ++i)
        SysFreeString(names[i]);

    FUNCDESC* function = nullptr;
    // Function index 1 is the second kMembers entry, get_Number, with memid 10.
    ASSERT_EQ(defaultInterface->GetFuncDesc(1, &function), S_OK);
    EXPECT_EQ(function->memid, 10);
    EXPECT_EQ(function->invkind, INVOKE_PROPERTYGET);
    EXPECT_EQ(function->cParams, 0) << "the dispatch view shows the retval as the result";
    EXPECT_EQ(function->elemdescFunc.tdesc.vt, VT_I4);
    // oVft is a byte offset, slot 8 times the pointer size: 64 on a 64-bit build.
    EXPECT_EQ(function->oVft, static_cast<SHORT>(8 * sizeof(void*)));
    defaultInterface->ReleaseFuncDesc(function);

    ASSERT_EQ(defaultInterface->GetDocumentation(10, &name, &help, nullptr, nullptr), S_OK);
    EXPECT_EQ(FromBstr(name), u"Number");
    EXPECT_EQ(FromBstr(help), u"property Number");
    SysFreeString(name);
    SysFreeString(help);
    // No member has memid 999.
    EXPECT_EQ(defaultInterface->GetDocumentation(999, &name, nullptr, nullptr, nullptr),
              TYPE_E_ELEMENTNOTFOUND);
}

TEST(ComDispatch, RegistersAndRemovesTheTypeLibrary) {
    TemporaryRegistry registry;
    ComPtr<ITypeLib> library;
    ASSERT_EQ(CreateTypeLibFromDescription(&kLibrary, library.Receive()), S_OK);
    // HELPDIR is the directory part of this path, /opt/quarry.
    ASSERT_EQ(RegisterTypeLib(library.Get(), u"/opt/quarry/libQuarryWidget.so", nullptr), S_OK);

    const std::string lib = "TypeLib\\{6A0E1B54-3C41-4F5D-9E27-1B2C3D4E5F60}\\1.0";
    const std::string iface = "Interface\\{6A0E1B52-3C41-4F5D-9E27-1B2C3D4E5F60}";
    struct Case {
        std::string path;
        const char* name;
        const char* expected;
    };
    // The dual ITestWidget and the dispinterface _TestEvents get different ProxyStubClsid32
    // values. The interface's TypeLib key also carries the library version.
    const Case cases[] = {
        {lib, "", "Test Widget Type Library"},
        {lib + "\\0\\win32", "", "/opt/quarry/libQuarryWidget.so"},
        {lib + "\\FLAGS", "", "0"},
        {lib + "\\HELPDIR", "", "/opt/quarry"},
        {iface, "", "ITestWidget"},
        {iface + "\\ProxyStubClsid32", "", "{00020424-0000-0000-C000-000000000046}"},
        {iface + "\\TypeLib", "", "{6A0E1B54-3C41-4F5D-9E27-1B2C3D4E5F60}"},
        {iface + "\\TypeLib", "Version", "1.0"},
        {"Interface\\{6A0E1B55-3C41-4F5D-9E27-1B2C3D4E5F60}\\ProxyStubClsid32", "",
         "{00020420-0000-0000-C000-000000000046}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ReadClassesString(c.path, c.name), c.expected);
    }
    ComPtr<ITypeLib> loaded;
    // Loading by LIBID works for version 1.0 and gives back all three types, while version 2 was
    // never registered.
    ASSERT_EQ(LoadRegTypeLib(LIBID_TestWidgetLib, 1, 0, 0, loaded.Receive()), S_OK);
    EXPECT_EQ(loaded->GetTypeInfoCount(), 3u);
    EXPECT_EQ(LoadRegTypeLib(LIBID_TestWidgetLib, 2, 0, 0, loaded.Receive()), TYPE_E_LIBNOTREGISTERED);

    // Unregistering removes the TypeLib key and the interface keys. A second call finds nothing to
    // remove and fails.
    ASSERT_EQ(UnRegisterTypeLib(LIBID_TestWidgetLib, 1, 0, 0, SYS_WIN32), S_OK);
    EXPECT_FALSE(ClassesKeyExists("TypeLib\\{6A0E1B54-3C41-4F5D-9E27-1B2C3D4E5F60}"));
    EXPECT_FALSE(ClassesKeyExists(iface));
    EXPECT_EQ(UnRegisterTypeLib(LIBID_TestWidgetLib, 1, 0, 0, SYS_WIN32), TYPE_E_REGISTRYACCESS);
}

} // namespace
