// The control's properties through IDispatch: names to DISPIDs, gets and puts by DISPID with the
// variant types a script host passes, and the type information behind them.
#include "TestHost.h"

#include "TypeLibrary.h"

#include <quarry/VariantTestHelpers.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace quarrywidget_test {
namespace {

using DispatchTest = ControlHostTest;
using quarry::testsupport::MakeBool;
using quarry::testsupport::MakeBorrowedText;
using quarry::testsupport::MakeI4;
using quarry::testsupport::MakeR8;

// Starts the result as an empty variant, so it holds nothing stale if Invoke fails and
// VariantClear can be called on it afterwards. The property get passes no arguments.
HRESULT InvokeGet(IDispatch* dispatch, DISPID dispid, VARIANT* result) {
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    VariantInit(result);
    return dispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, result, nullptr, nullptr);
}

// A property put needs its one argument to be named DISPID_PROPERTYPUT. The value is copied into
// this frame, so its address stays valid for the call. It is never cleared here, so text a case
// borrows stays owned by the caller's Bstr.
HRESULT InvokePut(IDispatch* dispatch, DISPID dispid, VARIANT value, EXCEPINFO* exception = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS arguments = {&value, &named, 1, 1};
    return dispatch->Invoke(dispid, IID_NULL, 0, DISPATCH_PROPERTYPUT, &arguments, nullptr, exception,
                            nullptr);
}

// Stock properties resolve to their negative standard DISPIDs. The control's own members resolve
// to the numbers in its IDL. The last case checks that a lower-case name finds the same DISPID as
// "Rows".
TEST_F(DispatchTest, NamesMapToTheirDispids) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    struct Case {
        const char16_t* name;
        DISPID dispid;
    } const cases[] = {
        {u"BackColor", -501},        {u"ForeColor", -513},    {u"Text", -517},
        {u"AspectRatio", 200},       {u"Cols", 210},          {u"CompactPDF", 211},
        {u"ModuleWidth", 300},       {u"Picture", -523},      {u"Rows", 301},
        {u"SecurityLevel", 302},     {u"TargetDPI", 303},     {u"YHeight", 304},
        {u"GetActualAttributes", 1}, {u"CopyToClipboard", 2}, {u"ExportImageRaster", 3},
        {u"ExportImageVector", 4},   {u"rows", 301}, // names compare without case, as script hosts expect
    };
    // Each name is resolved on its own. The names array points into the u16string's buffer, which
    // must stay alive until GetIDsOfNames returns.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        std::u16string name(c.name);
        LPOLESTR names[] = {name.data()};
        DISPID dispid = 0;
        EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK);
        EXPECT_EQ(dispid, c.dispid);
    }
    // An unknown name fails with DISP_E_UNKNOWNNAME and still writes DISPID_UNKNOWN into the
    // output slot.
    std::u16string unknown(u"Barcode");
    LPOLESTR names[] = {unknown.data()};
    DISPID dispid = 0;
    EXPECT_EQ(control->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(dispid, DISPID_UNKNOWN);
}

// All cases share one control and run in order, so a case can depend on the value an earlier case
// left behind.
TEST_F(DispatchTest, PutsAndGetsEveryPropertyByDispid) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    // These Bstr objects outlive every case whose VARIANT refers to their text through
    // MakeBorrowedText.
    Bstr text(u"through Invoke");
    Bstr width(u"0.4 mm");
    struct Case {
        const char* what;
        const char16_t* name; // resolved through GetIDsOfNames, as a script host does
        DISPID dispid;
        VARIANT value;    // what the host puts
        VARTYPE readType; // the type the getter hands back
        // Holds the expected value for every numeric result type. It is cast to the result's field
        // type before comparing, so VARIANT_TRUE (-1) survives as a double. readText is used only
        // for VT_BSTR.
        double readNumber;
        const char16_t* readText;
    };
    VARIANT textValue = MakeBorrowedText(text.get());
    VARIANT widthValue = MakeBorrowedText(width.get());
    VARIANT truthValue = MakeBool(true);
    Bstr colorText(u"255");
    VARIANT colorAsText = MakeBorrowedText(colorText.get());
    // The puts show conversions: the text "255" becomes the VT_UI4 colour 255, and the double 6.0
    // becomes the VT_I4 column count 6. The last case puts 91 under the name "ROWS". The put still
    // returns S_OK, but the getter shows the 15 that the earlier Rows case left.
    const Case cases[] = {
        {"BackColor from a long", u"BackColor", DISPID_BACKCOLOR, MakeI4(0x00C0C0C0), VT_UI4, 0x00C0C0C0,
         nullptr},
        {"ForeColor from a text, converted", u"ForeColor", DISPID_FORECOLOR, colorAsText, VT_UI4, 255,
         nullptr},
        {"Text", u"Text", DISPID_TEXT, textValue, VT_BSTR, 0, u"through Invoke"},
        {"AspectRatio", u"AspectRatio", 200, MakeR8(0.75), VT_R8, 0.75, nullptr},
        {"Cols from a double", u"Cols", 210, MakeR8(6.0), VT_I4, 6, nullptr},
        {"CompactPDF", u"CompactPDF", 211, truthValue, VT_BOOL, VARIANT_TRUE, nullptr},
        {"ModuleWidth", u"ModuleWidth", 300, widthValue, VT_BSTR, 0, u"0.4 mm"},
        {"Rows", u"Rows", 301, MakeI4(15), VT_I4, 15, nullptr},
        {"SecurityLevel", u"SecurityLevel", 302, MakeI4(5), VT_I4, 5, nullptr},
        {"TargetDPI", u"TargetDPI", 303, MakeI4(1200), VT_I4, 1200, nullptr},
        {"YHeight", u"YHeight", 304, MakeR8(4.0), VT_R8, 4.0, nullptr},
        {"Rows out of range is ignored", u"ROWS", 301, MakeI4(91), VT_I4, 15, nullptr},
    };
    // From here the puts and gets go through the IDispatch obtained by QueryInterface, not through
    // the dual interface's vtable.
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid()), S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::u16string name(c.name);
        LPOLESTR names[] = {name.data()};
        DISPID dispid = 0;
        ASSERT_EQ(dispatch->GetIDsOfNames(IID_NULL, names, 1, 0, &dispid), S_OK);
        EXPECT_EQ(dispid, c.dispid);
        // Every put is expected to return S_OK, including the out-of-range Rows value.
        EXPECT_EQ(InvokePut(dispatch.Get(), dispid, c.value), S_OK);
        VARIANT result;
        ASSERT_EQ(InvokeGet(dispatch.Get(), dispid, &result), S_OK);
        EXPECT_EQ(result.vt, c.readType);
        // The check dispatches on the type actually returned. If that type differs from readType,
        // the EXPECT above has already failed, and an unlisted type adds a failure here.
        switch (result.vt) {
        case VT_UI4:
            EXPECT_EQ(result.ulVal, static_cast<ULONG>(c.readNumber));
            break;
        case VT_I4:
            EXPECT_EQ(result.lVal, static_cast<LONG>(c.readNumber));
            break;
        case VT_R8:
            EXPECT_DOUBLE_EQ(result.dblVal, c.readNumber);
            break;
        case VT_BOOL:
            EXPECT_EQ(result.boolVal, static_cast<VARIANT_BOOL>(c.readNumber));
            break;
        case VT_BSTR:
            // The BSTR is read with its stored length, not up to the first null.
            EXPECT_EQ(std::u16string(result.bstrVal, SysStringLen(result.bstrVal)), c.readText);
            break;
        default:
            ADD_FAILURE() << "unexpected type " << result.vt;
        }
        // Frees the BSTR the getter allocated for text properties; for other types this is
        // harmless.
        VariantClear(&result);
    }
    // The same values through the vtable.
    LONG rows = 0;
    // The vtable getter must see the state left by the Invoke puts, that is, the 15 kept after the
    // rejected 91.
    EXPECT_EQ(control->get_Rows(&rows), S_OK);
    EXPECT_EQ(rows, 15);
}

TEST_F(DispatchTest, FailedPutThroughInvokeKeepsTheValueAndItsError) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<IDispatch> dispatch;
    ASSERT_EQ(control->QueryInterface(IID_IDispatch, dispatch.ReceiveVoid()), S_OK);
    // With 90 rows set, the 30 columns put next is rejected with 0x80500008.
    ASSERT_EQ(InvokePut(dispatch.Get(), 301, MakeI4(90)), S_OK);
    EXCEPINFO exception{};
    const HRESULT hr = InvokePut(dispatch.Get(), 210, MakeI4(30), &exception);
    // The runtime passes the member's failure on, either as it is or as an exception record.
    if (hr == DISP_E_EXCEPTION) {
        EXPECT_EQ(exception.scode, static_cast<SCODE>(0x80500008u));
        EXPECT_EQ(std::u16string(exception.bstrDescription ? exception.bstrDescription : u""),
                  u"Invalid size combination.");
        SysFreeString(exception.bstrSource);
        SysFreeString(exception.bstrDescription);
        SysFreeString(exception.bstrHelpFile);
    } else {
        EXPECT_EQ(hr, static_cast<HRESULT>(0x80500008u));
    }
    TakeErrorInfo();
    LONG cols = -1;
    EXPECT_EQ(control->get_Cols(&cols), S_OK);
    // The rejected put leaves Cols at 0, the value it had before.
    EXPECT_EQ(cols, 0);
    VARIANT result;
    // A DISPID the interface does not have fails with DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(InvokeGet(dispatch.Get(), 12345, &result), DISP_E_MEMBERNOTFOUND);
    // Any riid other than IID_NULL is refused with DISP_E_UNKNOWNINTERFACE, even though no
    // DISPPARAMS are passed.
    EXPECT_EQ(dispatch->Invoke(210, IID_IPDF417Control, 0, DISPATCH_PROPERTYGET, nullptr, &result, nullptr,
                               nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST_F(DispatchTest, TypeInformationDescribesTheDualInterface) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    UINT count = 0;
    EXPECT_EQ(control->GetTypeInfoCount(&count), S_OK);
    // The control offers exactly one type information, index 0. Index 1 fails with DISP_E_BADINDEX
    // below.
    EXPECT_EQ(count, 1u);
    ComPtr<ITypeInfo> info;
    // The type information describes IPDF417Control as dual, non-extensible and OLE-automation
    // compatible. Its attribute block must be handed back with ReleaseTypeAttr.
    ASSERT_EQ(control->GetTypeInfo(0, 0, info.Receive()), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttr(&attributes), S_OK);
    EXPECT_EQ(attributes->guid, IID_IPDF417Control);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FDUAL);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FNONEXTENSIBLE);
    EXPECT_TRUE(attributes->wTypeFlags & TYPEFLAG_FOLEAUTOMATION);
    info->ReleaseTypeAttr(attributes);
    ComPtr<ITypeInfo> none;
    EXPECT_EQ(control->GetTypeInfo(1, 0, none.Receive()), DISP_E_BADINDEX);
}

// The described members, read back from the IDL source the library was written from: kind,
// DISPID and name of every member, in vtable order.
TEST(TypeLibrarySource, DescriptionMatchesTheIdl) {
    // Maps the symbolic DISPIDs written in id() attributes to their numbers. Any other id text is
    // read as a decimal number by stoi.
    const std::map<std::string, DISPID> stockIds = {{"DISPID_BACKCOLOR", -501},
                                                    {"DISPID_FORECOLOR", -513},
                                                    {"DISPID_TEXT", -517},
                                                    {"DISPID_PICTURE", -523}};
    // QUARRY_SOURCE_DIR points at the source tree, so the test reads the IDL file itself rather
    // than a copy.
    std::ifstream file(std::string(QUARRY_SOURCE_DIR) + "/control/res/QuarryWidget.idl");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    const std::string idl = text.str();
    // Group 1 is the bracketed attribute list and group 2 is the method name before its
    // parenthesis. For example, "[propget, id(301)] HRESULT Rows(" gives "propget, id(301)" and
    // "Rows".
    const std::regex member(R"(\[([^\]]*)\]\s*HRESULT\s+(\w+)\s*\()");
    // Accepts a minus sign and word characters, so both "-501" and "DISPID_TEXT" match.
    const std::regex idPattern(R"(id\(([-\w]+)\))");
    struct Declared {
        INVOKEKIND kind;
        DISPID dispid;
        std::string name;
    };
    std::vector<Declared> declared;
    for (auto it = std::sregex_iterator(idl.begin(), idl.end(), member); it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[1];
        std::smatch id;
        // A member declared without id() fails the test and prints its attributes.
        ASSERT_TRUE(std::regex_search(attributes, id, idPattern)) << attributes;
        const std::string idText = id[1];
        const DISPID dispid = stockIds.count(idText) ? stockIds.at(idText) : std::stoi(idText);
        // propget is tested first. Any attribute text containing "propput", "propputref" included,
        // counts as a put. Everything else is a method.
        const INVOKEKIND kind = attributes.find("propget") != std::string::npos   ? INVOKE_PROPERTYGET
                                : attributes.find("propput") != std::string::npos ? INVOKE_PROPERTYPUT
                                                                                  : INVOKE_FUNC;
        declared.push_back({kind, dispid, (*it)[2]});
    }
    const TypeLibDescription& library = quarrywidget::QuarryWidgetTypeLibDescription();
    // Index 2 of the library's types must carry the interface description; the ASSERT stops the
    // test if it carries none.
    const InterfaceDescription* control = library.types[2].interfaceType;
    ASSERT_NE(control, nullptr);
    // Both the IDL scan and the description must list 27 members before they are compared one by
    // one in declaration order.
    ASSERT_EQ(declared.size(), 27u);
    ASSERT_EQ(control->memberCount, 27u);
    for (UINT i = 0; i < control->memberCount; ++i) {
        const MemberDescription& described = control->members[i];
        SCOPED_TRACE(Narrow(described.name));
        EXPECT_EQ(described.kind, declared[i].kind);
        EXPECT_EQ(described.dispid, declared[i].dispid);
        EXPECT_EQ(Narrow(described.name), declared[i].name);
        // The first member sits at slot 7, after the three IUnknown and four IDispatch methods.
        // Each later member follows in declaration order.
        EXPECT_EQ(described.vtableSlot, 7 + i);
    }
}

} // namespace
} // namespace quarrywidget_test
