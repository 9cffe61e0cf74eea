// The control's properties through the vtable: values after construction, the ranges of the
// setters, the take-back of a failed encode with its error information, ModuleWidth texts and the
// change announcement.
#include "TestHost.h"

#include <quarry/AllocationWalk.h>

#include <cmath>
#include <limits>

namespace quarrywidget_test {
namespace {

using PropertyTest = ControlHostTest;

// Holds every value the getters report, so one Read captures the whole visible state and a test
// can compare the state before and after a setter. The fields start at zero, so a getter that
// fails still leaves a defined value for the comparisons.
struct Snapshot {
    OLE_COLOR foreColor = 0;
    OLE_COLOR backColor = 0;
    std::u16string text;
    std::u16string moduleWidth;
    double aspectRatio = 0;
    LONG cols = 0;
    LONG rows = 0;
    VARIANT_BOOL compact = 0;
    LONG securityLevel = 0;
    LONG targetDpi = 0;
    double yHeight = 0;
};

// Calls each getter once and checks each with EXPECT rather than ASSERT, so one failing getter is
// reported without hiding the rest. The two texts are kept as std::u16string, which gives the
// snapshot its own strings apart from the Bstr objects that die at the end of this function.
Snapshot Read(IPDF417Control* control) {
    Snapshot s;
    EXPECT_EQ(control->get_ForeColor(&s.foreColor), S_OK);
    EXPECT_EQ(control->get_BackColor(&s.backColor), S_OK);
    Bstr text;
    EXPECT_EQ(control->get_Text(text.out()), S_OK);
    s.text = text.str();
    Bstr width;
    EXPECT_EQ(control->get_ModuleWidth(width.out()), S_OK);
    s.moduleWidth = width.str();
    EXPECT_EQ(control->get_AspectRatio(&s.aspectRatio), S_OK);
    EXPECT_EQ(control->get_Cols(&s.cols), S_OK);
    EXPECT_EQ(control->get_Rows(&s.rows), S_OK);
    EXPECT_EQ(control->get_CompactPDF(&s.compact), S_OK);
    EXPECT_EQ(control->get_SecurityLevel(&s.securityLevel), S_OK);
    EXPECT_EQ(control->get_TargetDPI(&s.targetDpi), S_OK);
    EXPECT_EQ(control->get_YHeight(&s.yHeight), S_OK);
    return s;
}

// A fresh control is read through Read, so this also checks that every getter answers S_OK before
// any setter has run. The other tests lean on these values: an ignored or taken-back setter is
// expected to leave exactly these defaults.
TEST_F(PropertyTest, NewControlHoldsTheDefaults) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    const Snapshot s = Read(control.Get());
    EXPECT_EQ(s.text, u"Zentrik PDF417 Control");
    EXPECT_EQ(s.moduleWidth, u"20 mils");
    EXPECT_EQ(s.securityLevel, 9);
    EXPECT_EQ(s.targetDpi, 600);
    EXPECT_DOUBLE_EQ(s.yHeight, 3.1);
    EXPECT_EQ(s.rows, 0);
    EXPECT_EQ(s.cols, 0);
    EXPECT_DOUBLE_EQ(s.aspectRatio, 0.0);
    EXPECT_EQ(s.compact, VARIANT_FALSE);
    EXPECT_EQ(s.foreColor, 0u);
    EXPECT_EQ(s.backColor, 0xFFFFFFu);
}

// Each getter checks its out pointer before writing to it and answers E_POINTER, never a crash,
// for a null one.
TEST_F(PropertyTest, GettersRefuseNullPointers) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    EXPECT_EQ(control->get_ForeColor(nullptr), E_POINTER);
    EXPECT_EQ(control->get_BackColor(nullptr), E_POINTER);
    EXPECT_EQ(control->get_Text(nullptr), E_POINTER);
    EXPECT_EQ(control->get_ModuleWidth(nullptr), E_POINTER);
    EXPECT_EQ(control->get_AspectRatio(nullptr), E_POINTER);
    EXPECT_EQ(control->get_Cols(nullptr), E_POINTER);
    EXPECT_EQ(control->get_Rows(nullptr), E_POINTER);
    EXPECT_EQ(control->get_CompactPDF(nullptr), E_POINTER);
    EXPECT_EQ(control->get_SecurityLevel(nullptr), E_POINTER);
    EXPECT_EQ(control->get_TargetDPI(nullptr), E_POINTER);
    EXPECT_EQ(control->get_YHeight(nullptr), E_POINTER);
}

// Names a numeric property as data, so that a table of cases can pick which setter Put calls and
// which field Get returns.
enum class Property { Cols, Rows, SecurityLevel, TargetDPI, YHeight, AspectRatio };

// Every value travels as a double. The integer properties truncate it toward zero through
// static_cast, so 30.0 becomes 30 and -1.0 becomes -1. YHeight and AspectRatio get the double
// unchanged, and the NaN cases in the range table use only these two.
HRESULT Put(IPDF417Control* control, Property property, double value) {
    switch (property) {
    case Property::Cols:
        return control->put_Cols(static_cast<LONG>(value));
    case Property::Rows:
        return control->put_Rows(static_cast<LONG>(value));
    case Property::SecurityLevel:
        return control->put_SecurityLevel(static_cast<LONG>(value));
    case Property::TargetDPI:
        return control->put_TargetDPI(static_cast<LONG>(value));
    case Property::YHeight:
        return control->put_YHeight(value);
    case Property::AspectRatio:
        return control->put_AspectRatio(value);
    }
    // Reached only for a value outside the enumerators, because the switch lists every one of
    // them.
    return E_FAIL;
}

// Reads the whole snapshot and then picks one field. A LONG widens to double exactly, so
// EXPECT_DOUBLE_EQ compares the integer properties without rounding.
double Get(IPDF417Control* control, Property property) {
    const Snapshot s = Read(control);
    switch (property) {
    case Property::Cols:
        return s.cols;
    case Property::Rows:
        return s.rows;
    case Property::SecurityLevel:
        return s.securityLevel;
    case Property::TargetDPI:
        return s.targetDpi;
    case Property::YHeight:
        return s.yHeight;
    case Property::AspectRatio:
        return s.aspectRatio;
    }
    return 0;
}

// Each case gets a fresh control, so the expected value after an ignored input is the default: 0
// columns, 0 rows, level 9, 600 DPI, height 3.1, aspect 0. The edges the table pins down are Cols
// 0..30, Rows 0..90, SecurityLevel 0..9, TargetDPI 50..2400 and YHeight from 1.
TEST_F(PropertyTest, SettersAcceptTheirRangeAndIgnoreTheRest) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        Property property;
        double value;
        double expected; // what the getter reads afterwards
    } const cases[] = {
        {"Cols 30 is the largest", Property::Cols, 30, 30},
        {"Cols 31 is ignored", Property::Cols, 31, 0},
        {"Cols -1 is ignored", Property::Cols, -1, 0},
        {"Rows 90 is the largest", Property::Rows, 90, 90},
        {"Rows 91 is ignored", Property::Rows, 91, 0},
        {"Rows -1 is ignored", Property::Rows, -1, 0},
        {"Rows 1 is stored as given", Property::Rows, 1, 1},
        {"SecurityLevel 0", Property::SecurityLevel, 0, 0},
        {"SecurityLevel 10 is ignored", Property::SecurityLevel, 10, 9},
        {"SecurityLevel -1 is ignored", Property::SecurityLevel, -1, 9},
        {"TargetDPI 50 is the smallest", Property::TargetDPI, 50, 50},
        {"TargetDPI 2400 is the largest", Property::TargetDPI, 2400, 2400},
        {"TargetDPI 49 is ignored", Property::TargetDPI, 49, 600},
        {"TargetDPI 2401 is ignored", Property::TargetDPI, 2401, 600},
        {"YHeight 1 is the smallest", Property::YHeight, 1.0, 1.0},
        {"YHeight 0.99 is ignored", Property::YHeight, 0.99, 3.1},
        {"YHeight 100 is refused", Property::YHeight, 100.0, 3.1},
        {"YHeight NaN is ignored", Property::YHeight, nan, 3.1},
        {"AspectRatio 100 is the largest", Property::AspectRatio, 100.0, 100.0},
        {"AspectRatio 100.01 is ignored", Property::AspectRatio, 100.01, 0.0},
        {"AspectRatio -0.1 is ignored", Property::AspectRatio, -0.1, 0.0},
        {"AspectRatio NaN is ignored", Property::AspectRatio, nan, 0.0},
    };
    for (const Case& c : cases) {
        // Labels every failure with the case's text, since all cases run inside one test.
        SCOPED_TRACE(c.what);
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        // Even an out-of-range value gets S_OK. The setter drops the value quietly instead of
        // failing.
        EXPECT_EQ(Put(control.Get(), c.property, c.value), S_OK);
        EXPECT_DOUBLE_EQ(Get(control.Get(), c.property), c.expected);
        // An ignored value must also leave no error information behind, unlike the take-back
        // failures below.
        EXPECT_FALSE(TakeErrorInfo().present);
    }
}

// Each case sets rows, then columns, then possibly a text. A setter whose encode fails puts the
// previous value back, returns the encoder's status and leaves error information. In the first
// case 3 rows of 30 columns succeed, but the long text fails with the status paired with "size
// parameter is too small.". In the second case 90 times 30 is 2700 codewords, more than 928, so
// put_Cols itself fails and the columns stay as they were.
TEST_F(PropertyTest, FailedEncodeTakesTheValueBackAndReportsTheStatus) {
    struct Case {
        const char* what;
        LONG rows; // set first, with automatic columns
        LONG cols; // then set
        HRESULT colsResult;
        const char16_t* text; // then set; null leaves the text alone
        HRESULT textResult;
        const char16_t* description; // of the failure, null when nothing failed
    } const cases[] = {
        {"a long text in 3 rows of 30 columns", 3, 30, S_OK,
         u"a long text that needs more than the ninety "
         u"codewords that three rows of thirty columns hold, so the layout has to give up on it at once, "
         u"and the control puts the previous text back and reports the encoder's status",
         static_cast<HRESULT>(0x80500003u), u"size parameter is too small."},
        {"90 rows of 30 columns exceed 928 codewords", 90, 30, static_cast<HRESULT>(0x80500008u), nullptr,
         S_OK, u"Invalid size combination."},
        {"a short text fits", 3, 30, S_OK, u"short", S_OK, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        ASSERT_EQ(control->put_Rows(c.rows), S_OK);
        // Taken after put_Rows, so "before" includes the rows just set. It is the state that a
        // failed put_Cols or put_Text must restore.
        const Snapshot before = Read(control.Get());
        EXPECT_EQ(control->put_Cols(c.cols), c.colsResult);
        // SUCCEEDED chooses the expectation: after success the new column count, after a failure
        // the count from before.
        EXPECT_EQ(Read(control.Get()).cols, SUCCEEDED(c.colsResult) ? c.cols : before.cols);
        if (c.text) {
            Bstr text(c.text);
            EXPECT_EQ(control->put_Text(text.get()), c.textResult);
            EXPECT_EQ(Read(control.Get()).text, SUCCEEDED(c.textResult) ? c.text : before.text);
        }
        // Read once after all calls of the case. In the first case the information comes from
        // put_Text, because put_Cols succeeded there.
        const ErrorInfoSeen error = TakeErrorInfo();
        EXPECT_EQ(error.present, c.description != nullptr);
        if (c.description) {
            EXPECT_EQ(error.source, u"Zentrik.PDF417Control.1");
            EXPECT_EQ(error.description, c.description);
            // The interface in the error information is the control's own. This matches what
            // ISupportErrorInfo answers in the last test.
            EXPECT_EQ(error.iid, IID_IPDF417Control);
        }
    }
}

TEST_F(PropertyTest, EveryTakeBackSetterRestoresItsValue) {
    // 3 rows of 1 column hold only a short text; each setter below asks for a symbol that cannot
    // hold the long text.
    ComPtr<IPDF417Control> control(CreateControl());
    // The steps run in order. The 150-character text is set first while rows and columns are still
    // 0, and then columns 2, level 2 and rows 40 are each accepted with that text in place.
    ASSERT_NE(control.Get(), nullptr);
    Bstr longText(std::u16string(150, u'7').c_str());
    ASSERT_EQ(control->put_Text(longText.get()), S_OK);
    ASSERT_EQ(control->put_Cols(2), S_OK);
    ASSERT_EQ(control->put_SecurityLevel(2), S_OK);
    ASSERT_EQ(control->put_Rows(40), S_OK);
    // Each failing setter below is taken back, so each one starts again from rows 40, columns 2
    // and level 2. Each failure is then tested on its own rather than on top of the one before it.
    const Snapshot before = Read(control.Get());
    const HRESULT tooSmall = static_cast<HRESULT>(0x80500003u);
    EXPECT_EQ(control->put_Rows(3), tooSmall);
    EXPECT_EQ(Read(control.Get()).rows, before.rows);
    EXPECT_EQ(control->put_Cols(1), tooSmall);
    EXPECT_EQ(Read(control.Get()).cols, before.cols);
    EXPECT_EQ(control->put_SecurityLevel(8), tooSmall);
    EXPECT_EQ(Read(control.Get()).securityLevel, before.securityLevel);
    // Reads the error information that the three failures left, so none of it is still pending
    // when the test ends.
    TakeErrorInfo();
}

// Memory that runs out in a take-back setter, while it encodes or while it describes the failure,
// comes back as a status and never as an exception: E_OUTOFMEMORY, never the encoder's status for
// data beyond what fits, with the value taken back.
TEST_F(PropertyTest, TakeBackSettersReportMemoryRunningOut) {
    // The values lie inside the ranges that the range test accepts, so under the walk a refused
    // allocation is the only thing that should make the setter fail.
    struct Case {
        Property property;
        double value;
    } const cases[] = {
        {Property::Rows, 12}, {Property::Cols, 5}, {Property::SecurityLevel, 3}, {Property::YHeight, 4.5}};
    for (const Case& c : cases) {
        // Traces the enumerator as an int, because Property has no printer of its own.
        SCOPED_TRACE(static_cast<int>(c.property));
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        // The default value. After each successful run it is written back, so every run starts
        // from the same state.
        const double before = Get(control.Get(), c.property);
        bool outOfMemorySeen = false;
        quarry::testsupport::WalkBothWays([&] { return Put(control.Get(), c.property, c.value); },
                                          [&](HRESULT hr, bool refused) {
                                              // Takes the run's error information first, so that a
                                              // failure's description cannot carry over into the
                                              // next run's check.
                                              TakeErrorInfo();
                                              if (hr == S_OK) {
                                                  EXPECT_DOUBLE_EQ(Get(control.Get(), c.property), c.value);
                                                  // Puts the default back, so the next run asks for
                                                  // the same change as this one did.
                                                  ASSERT_EQ(Put(control.Get(), c.property, before),
                                                            S_OK); // for the next run
                                                  return;
                                              }
                                              // A failure is allowed only in a run where the walk
                                              // refused an allocation. Its status must be
                                              // E_OUTOFMEMORY, and the property must still read
                                              // its earlier value.
                                              EXPECT_TRUE(refused);
                                              EXPECT_EQ(hr, E_OUTOFMEMORY) << std::hex << hr;
                                              outOfMemorySeen |= hr == E_OUTOFMEMORY;
                                              EXPECT_DOUBLE_EQ(Get(control.Get(), c.property), before);
                                          });
        // At least one run must end in E_OUTOFMEMORY. This shows that the walk reached an
        // allocation inside the setter at all.
        EXPECT_TRUE(outOfMemorySeen);
    }
}

// All cases run in order on one control with one counting view sink, so the repaint column is
// cumulative. The first four cases add nothing, and the last three bring the count to 1, 2 and 3.
// The default text is 22 characters long, and the NUL case is 22 plus the NUL plus "tail", which
// makes 27.
TEST_F(PropertyTest, TextKeepsItsValueForEmptyAndEqualTexts) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    CountingAdviseSink sink;
    ComPtr<IViewObject> view;
    ASSERT_EQ(control->QueryInterface(IID_IViewObject, view.ReceiveVoid()), S_OK);
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &sink), S_OK);
    struct Case {
        const char* what;
        const char16_t* text; // null: a null BSTR
        UINT length;          // characters of the BSTR
        int repaints;         // view changes counted from the start
        const char16_t* expected;
    } const cases[] = {
        {"a null text changes nothing", nullptr, 0, 0, u"Zentrik PDF417 Control"},
        {"the empty text changes nothing", u"", 0, 0, u"Zentrik PDF417 Control"},
        {"the stored text again changes nothing", u"Zentrik PDF417 Control", 22, 0,
         u"Zentrik PDF417 Control"},
        {"text after a NUL is not looked at", u"Zentrik PDF417 Control\0tail", 27, 0,
         u"Zentrik PDF417 Control"},
        {"a new text is stored and repainted", u"ABC 123", 7, 1, u"ABC 123"},
        {"a character outside the code page becomes ?", u"\u0100z", 2, 2, u"?z"},
        {"Windows-1252 characters round-trip", u"\u20AC\u00E9", 2, 3, u"\u20AC\u00E9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SysAllocStringLen takes exactly c.length characters, embedded NUL included. The null
        // case passes a null BSTR. The BSTR is freed right after the call and the text is read
        // back later, so the control has to keep its own copy of the text.
        BSTR text = c.text ? SysAllocStringLen(c.text, c.length) : nullptr;
        EXPECT_EQ(control->put_Text(text), S_OK);
        SysFreeString(text);
        // Text that changes nothing must not announce a view change, and each new text announces
        // exactly one.
        EXPECT_EQ(sink.viewChanges, c.repaints);
        EXPECT_EQ(Read(control.Get()).text, c.expected);
    }
    // The last notification carried the content aspect and the index -1.
    EXPECT_EQ(sink.lastAspect, DVASPECT_CONTENT);
    EXPECT_EQ(sink.lastIndex, -1);
    // Takes the sink back before it goes out of scope, because the sink is a local object that the
    // control points to.
    view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
}

// An accepted text is stored exactly as given, spaces included. A rejected one keeps the default
// "20 mils" and returns 0x8050001E, with error information whose description is "Unspecified
// error.".
TEST_F(PropertyTest, ModuleWidthAcceptsLengthTextsOnly) {
    struct Case {
        const char16_t* text;
        HRESULT expected;
        const char16_t* stored;
    } const cases[] = {
        {u"12", S_OK, u"12"},                                              // a bare number (mils)
        {u"0.5 mm", S_OK, u"0.5 mm"},                                      // a number with a unit word
        {u" 12pt ", S_OK, u" 12pt "},                                      // stored as given, not trimmed
        {u"abc", static_cast<HRESULT>(0x8050001Eu), u"20 mils"},           // letters only
        {u"10 millimeter", static_cast<HRESULT>(0x8050001Eu), u"20 mils"}, // no such unit word
        {u"", static_cast<HRESULT>(0x8050001Eu), u"20 mils"},              // nothing to parse
    };
    for (const Case& c : cases) {
        // Narrow turns the UTF-16 case text into a string the trace can print.
        SCOPED_TRACE(Narrow(c.text));
        ComPtr<IPDF417Control> control(CreateControl());
        ASSERT_NE(control.Get(), nullptr);
        Bstr text(c.text);
        EXPECT_EQ(control->put_ModuleWidth(text.get()), c.expected);
        EXPECT_EQ(Read(control.Get()).moduleWidth, c.stored);
        const ErrorInfoSeen error = TakeErrorInfo();
        // Error information appears exactly for the cases that fail.
        EXPECT_EQ(error.present, FAILED(c.expected));
        if (error.present) {
            EXPECT_EQ(error.description, u"Unspecified error.");
            EXPECT_EQ(error.source, u"Zentrik.PDF417Control.1");
        }
    }
}

// The cases run on one control in this order. Any nonzero input, such as 1 or 2, reads back as
// VARIANT_TRUE, and 0 reads back as VARIANT_FALSE.
TEST_F(PropertyTest, CompactPdfReadsBackAsVariantTrue) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    struct Case {
        VARIANT_BOOL value;
        VARIANT_BOOL expected;
    } const cases[] = {
        {1, VARIANT_TRUE}, {0, VARIANT_FALSE}, {VARIANT_TRUE, VARIANT_TRUE}, {2, VARIANT_TRUE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(control->put_CompactPDF(c.value), S_OK);
        EXPECT_EQ(Read(control.Get()).compact, c.expected);
    }
}

// A view sink and a data sink both count announcements. The control is first saved with the dirty
// flag cleared, so IsDirty starts at S_FALSE. The cases run in order and their counts are
// cumulative. Setting a property to the value it already has, or to an out-of-range value,
// announces nothing and leaves the control clean. Rows is the exception: it announces even for its
// own value.
TEST_F(PropertyTest, ChangeAnnouncementOnlyForChanges) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    CountingAdviseSink viewSink;
    CountingAdviseSink dataSink;
    ComPtr<IViewObject> view;
    ASSERT_EQ(control->QueryInterface(IID_IViewObject, view.ReceiveVoid()), S_OK);
    ASSERT_EQ(view->SetAdvise(DVASPECT_CONTENT, 0, &viewSink), S_OK);
    ComPtr<IDataObject> data;
    ASSERT_EQ(control->QueryInterface(IID_IDataObject, data.ReceiveVoid()), S_OK);
    // The fields in order are clipboard format 0, no target device, the content aspect, index -1
    // and the metafile-picture medium.
    FORMATETC format = {0, nullptr, DVASPECT_CONTENT, -1, TYMED_MFPICT};
    DWORD connection = 0;
    // ADVF_NODATA asks for change notices without the data itself. The connection is kept so that
    // DUnadvise can end the advise at the end.
    ASSERT_EQ(data->DAdvise(&format, ADVF_NODATA, &dataSink, &connection), S_OK);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    // TRUE asks Save to clear the dirty flag, which gives the cases a clean start.
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);
    ASSERT_EQ(persist->IsDirty(), S_FALSE);

    struct Case {
        const char* what;
        // A plain function pointer, which each captureless lambda in the table converts to.
        HRESULT (*call)(IPDF417Control*);
        int announcements; // view and data changes expected after the call, counted from the start
        HRESULT dirty;
    } const cases[] = {
        {"ForeColor set to its value", [](IPDF417Control* c) { return c->put_ForeColor(0); }, 0, S_FALSE},
        {"BackColor set to its value", [](IPDF417Control* c) { return c->put_BackColor(0xFFFFFF); }, 0,
         S_FALSE},
        {"ModuleWidth set to its text",
         [](IPDF417Control* c) {
             // The Bstr lives inside the lambda and is freed only after put_ModuleWidth has
             // returned.
             Bstr same(u"20 mils");
             return c->put_ModuleWidth(same.get());
         },
         0, S_FALSE},
        {"TargetDPI out of range", [](IPDF417Control* c) { return c->put_TargetDPI(10); }, 0, S_FALSE},
        {"ForeColor changed", [](IPDF417Control* c) { return c->put_ForeColor(0xFF); }, 1, S_OK},
        {"Rows set to its value still announces", [](IPDF417Control* c) { return c->put_Rows(0); }, 2, S_OK},
        {"TargetDPI changed", [](IPDF417Control* c) { return c->put_TargetDPI(300); }, 3, S_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every call answers S_OK, even the TargetDPI of 10 that is ignored.
        EXPECT_EQ(c.call(control.Get()), S_OK);
        EXPECT_EQ(viewSink.viewChanges, c.announcements);
        EXPECT_EQ(dataSink.dataChanges, c.announcements);
        // No save happens between the cases, so once a change has made the control dirty it stays
        // dirty.
        EXPECT_EQ(persist->IsDirty(), c.dirty);
    }
    // Both advises are taken back before the local sinks go out of scope.
    EXPECT_EQ(data->DUnadvise(connection), S_OK);
    view->SetAdvise(DVASPECT_CONTENT, 0, nullptr);
}

// Only the control's own interface claims error information: S_OK for it, S_FALSE for IDispatch
// and IOleObject.
TEST_F(PropertyTest, ErrorInfoSupportedForTheControlInterfaceOnly) {
    ComPtr<IPDF417Control> control(CreateControl());
    ASSERT_NE(control.Get(), nullptr);
    ComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(control->QueryInterface(IID_ISupportErrorInfo, support.ReceiveVoid()), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPDF417Control), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IOleObject), S_FALSE);
}

} // namespace
} // namespace quarrywidget_test
