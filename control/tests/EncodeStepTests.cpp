// The encode step inside the control: the current result after construction, after a take-back
// and after a setter that keeps a failed value, and the options it hands to the encoder.
#include "TestHost.h"

#include "QuarryWidgetObj.h"

#include "ModuleArray.h"
#include "Pdf417Result.h"

#include <quarry/Decode.h>

#include <vector>

namespace quarrywidget_test {
namespace {

using quarrywidget::CQuarryWidgetObj;

// The control object behind a fresh control of this test program's own copy of the code.
class EncodeStepTest : public ControlHostTest {
protected:
    // The control is created through the class's own CreateInstance with no outer object, so each
    // test gets a fresh instance. If creation fails, the ASSERT ends SetUp with m_control still
    // null.
    void SetUp() override {
        ControlHostTest::SetUp();
        ASSERT_EQ(CQuarryWidgetObj::CreateInstance(nullptr, IID_IPDF417Control,
                                                   reinterpret_cast<void**>(&m_control)),
                  S_OK);
        // The cast relies on the IPDF417Control pointer from CreateInstance being a base of
        // CQuarryWidgetObj. m_object only borrows that pointer and holds no reference of its own.
        m_object = static_cast<CQuarryWidgetObj*>(m_control);
    }
    // Only the one reference from SetUp is released, and only if creation got that far. m_object
    // aliases the same object and needs no release.
    void TearDown() override {
        if (m_control)
            m_control->Release();
        ControlHostTest::TearDown();
    }
    IPDF417Control* m_control = nullptr;
    // The implementation view of m_control, used for CurrentResult, RebuildSymbol and
    // ReportEncoderError, which these tests call outside the COM interface.
    CQuarryWidgetObj* m_object = nullptr;
};

// Construction itself encodes. With no property set, CurrentResult is already non-null and holds
// at least three rows, a YHeight of 3.1 and no compact form.
TEST_F(EncodeStepTest, NewControlAlreadyHoldsASymbol) {
    vantrel2::IPdf417Result* result = m_object->CurrentResult();
    ASSERT_NE(result, nullptr);
    EXPECT_GE(result->GetNumRows(), 3);
    EXPECT_DOUBLE_EQ(result->GetYHeight(), 3.1);
    EXPECT_FALSE(result->IsCompact());
}

// Each case builds its own control, so one setter's effect cannot carry into the next case. Rows
// and cols of 0 and a level of -1 skip those checks, while compactness is compared every time.
TEST_F(EncodeStepTest, PropertiesReachTheEncoder) {
    struct Case {
        const char* what;
        HRESULT (*set)(IPDF417Control*);
        int rows; // 0: not checked
        int cols;
        int level; // -1: not checked
        bool compact;
    } const cases[] = {
        {"Rows 1 is stored as 1 and encoded as 3", [](IPDF417Control* c) { return c->put_Rows(1); }, 3, 0, -1,
         false},
        {"fixed columns", [](IPDF417Control* c) { return c->put_Cols(7); }, 0, 7, -1, false},
        {"fixed level", [](IPDF417Control* c) { return c->put_SecurityLevel(4); }, 0, 0, 4, false},
        {"compact symbol", [](IPDF417Control* c) { return c->put_CompactPDF(VARIANT_TRUE); }, 0, 0, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IPDF417Control* control = nullptr;
        ASSERT_EQ(
            CQuarryWidgetObj::CreateInstance(nullptr, IID_IPDF417Control, reinterpret_cast<void**>(&control)),
            S_OK);
        EXPECT_EQ(c.set(control), S_OK);
        vantrel2::IPdf417Result* result = static_cast<CQuarryWidgetObj*>(control)->CurrentResult();
        ASSERT_NE(result, nullptr);
        if (c.rows) {
            EXPECT_EQ(result->GetNumRows(), c.rows);
        }
        if (c.cols) {
            EXPECT_EQ(result->GetNumCols(), c.cols);
        }
        if (c.level >= 0) {
            EXPECT_EQ(result->GetSecurityLevel(), c.level);
        }
        EXPECT_EQ(result->IsCompact(), c.compact);
        control->Release();
    }
    // The fixture's control shows the other half of the first case: get_Rows gives back the 1 the
    // caller set, while the symbol built from it has 3 rows.
    LONG rows = 0;
    ASSERT_EQ(m_control->put_Rows(1), S_OK);
    EXPECT_EQ(m_control->get_Rows(&rows), S_OK);
    EXPECT_EQ(rows, 1);
}

// The module array of a control's current symbol.
std::vector<unsigned char> Modules(CQuarryWidgetObj* object, int& rows, int& width) {
    vantrel2::pdf417encode::ModuleBuffer buffer;
    // Both sizes are reset first, so with no current result (as after a take-back) the caller sees
    // 0 by 0 and an empty vector.
    rows = 0;
    width = 0;
    if (!object->CurrentResult())
        return {};
    // BuildModuleArray fills buffer and sets rows and width. The copy below then takes exactly
    // rows times width bytes from it, with the product widened to size_t first.
    vantrel2::pdf417encode::BuildModuleArray(object->CurrentResult(), buffer, rows, width);
    return std::vector<unsigned char>(buffer.get(), buffer.get() + static_cast<size_t>(rows) * width);
}

TEST_F(EncodeStepTest, SymbolCarriesTheTextInTheAnsiCodePage) {
    // Each text is set on the same control and read back by an independent decoder, so the
    // expectation is the byte string in the symbol, not the UTF-16 given to put_Text. The literal
    // is split because \x805 would be read as a single hex escape.
    struct Case {
        const char16_t* text;
        std::string bytes; // what an independent decoder reads from the symbol
    } const cases[] = {
        {u"Zentrik PDF417 Control", "Zentrik PDF417 Control"}, // the default text, set again
        {u"Caf\u00E9 \u20AC5", "Caf\xE9 \x80"
                               "5"}, // Windows-1252 bytes
        {u"0123456789012345678901234567890", "0123456789012345678901234567890"},
        {u"line~Jbreak", "line\nbreak"}, // tilde escapes reach the encoder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        Bstr text(c.text);
        ASSERT_EQ(m_control->put_Text(text.get()), S_OK);
        int rows = 0;
        int width = 0;
        const std::vector<unsigned char> modules = Modules(m_object, rows, width);
        // Modules is empty only when there is no current result, which would mean this put_Text
        // left the control without a symbol.
        ASSERT_FALSE(modules.empty());
        const quarry::testsupport::Decoded decoded =
            quarry::testsupport::DecodeModules(modules.data(), rows, width);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_EQ(decoded.bytes, c.bytes);
    }
}

// Cols 4 and SecurityLevel 3 make the saved state differ from a new control's. A second control
// loaded from it then gives the same module array and sizes only if Load encodes the loaded
// properties.
TEST_F(EncodeStepTest, LoadedStreamGivesTheSameSymbol) {
    ASSERT_EQ(m_control->put_Cols(4), S_OK);
    ASSERT_EQ(m_control->put_SecurityLevel(3), S_OK);
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(m_control->QueryInterface(IID_IPersistStreamInit, persist.ReceiveVoid()), S_OK);
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    ASSERT_EQ(persist->Save(stream.Get(), TRUE), S_OK);

    IPDF417Control* other = nullptr;
    ASSERT_EQ(CQuarryWidgetObj::CreateInstance(nullptr, IID_IPDF417Control, reinterpret_cast<void**>(&other)),
              S_OK);
    ComPtr<IPersistStreamInit> otherPersist;
    ASSERT_EQ(other->QueryInterface(IID_IPersistStreamInit, otherPersist.ReceiveVoid()), S_OK);
    LARGE_INTEGER start{};
    // Save leaves the stream's seek pointer after the written bytes; without going back to the
    // start, Load would read from the end.
    ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
    EXPECT_EQ(otherPersist->Load(stream.Get()), S_OK);
    int rows = 0;
    int width = 0;
    int otherRows = 0;
    int otherWidth = 0;
    const std::vector<unsigned char> modules = Modules(m_object, rows, width);
    const std::vector<unsigned char> otherModules =
        Modules(static_cast<CQuarryWidgetObj*>(other), otherRows, otherWidth);
    EXPECT_EQ(otherRows, rows);
    EXPECT_EQ(otherWidth, width);
    EXPECT_EQ(otherModules, modules);
    // Equal arrays would also pass if both controls had ignored Cols, so the loaded control's
    // column count is checked directly.
    EXPECT_EQ(static_cast<CQuarryWidgetObj*>(other)->CurrentResult()->GetNumCols(), 4);
    otherPersist.Reset();
    other->Release();
}

// Setters that only change how the symbol is drawn keep the encode result: CurrentResult returns
// the very same pointer afterwards. Since all cases run on one control, each case also shows that
// the previous case's result survived.
TEST_F(EncodeStepTest, DisplayPropertiesDoNotReEncode) {
    struct Case {
        const char* what;
        HRESULT (*set)(IPDF417Control*);
    } const cases[] = {
        {"TargetDPI", [](IPDF417Control* c) { return c->put_TargetDPI(1200); }},
        {"ForeColor", [](IPDF417Control* c) { return c->put_ForeColor(0x00FF00); }},
        {"BackColor", [](IPDF417Control* c) { return c->put_BackColor(0x000080); }},
        {"ModuleWidth",
         [](IPDF417Control* c) {
             Bstr width(u"0.3 mm");
             return c->put_ModuleWidth(width.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vantrel2::IPdf417Result* before = m_object->CurrentResult();
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(c.set(m_control), S_OK);
        EXPECT_EQ(m_object->CurrentResult(), before); // the same result object, still alive
    }
}

// Rows 3 and Cols 30 fix the symbol's size before the 300-character text arrives. put_Text then
// fails with the encoder's status, takes the text back, and leaves no current result rather than
// one for the restored text.
TEST_F(EncodeStepTest, TakeBackLeavesNoResultUntilTheNextEncode) {
    ASSERT_EQ(m_control->put_Rows(3), S_OK);
    Bstr longText(std::u16string(300, u'q').c_str());
    ASSERT_EQ(m_control->put_Cols(30), S_OK);
    EXPECT_EQ(m_control->put_Text(longText.get()), static_cast<HRESULT>(0x80500003u));
    EXPECT_EQ(m_object->CurrentResult(), nullptr);
    // The restored properties encode again.
    EXPECT_EQ(m_object->RebuildSymbol(), 0);
    EXPECT_NE(m_object->CurrentResult(), nullptr);
    // The failed put_Text left error information on this thread; taking it clears it for whatever
    // runs on the thread next.
    TakeErrorInfo();
}

// ReportEncoderError turns an encoder status into the HRESULT it returns and sets error
// information naming the control's source string and interface. Traced from the cases: 0x00500003
// comes back as 0x80500003, and 0x1E, which lacks the encoder's facility, comes back as
// 0x8050001E. A status with no known text gets "Unspecified error."
TEST_F(EncodeStepTest, ReportEncoderErrorNamesTheStatus) {
    struct Case {
        int status;
        HRESULT returned;
        const char16_t* description;
    } const cases[] = {
        {static_cast<int>(0x80500001u), static_cast<HRESULT>(0x80500001u),
         u"The data encoded exceeds the max capacity of a PDF417 symbol."},
        {static_cast<int>(0x80500005u), static_cast<HRESULT>(0x80500005u),
         u"Invalid `SegCount' in Macro PDF417 block."},
        {0x00500003, static_cast<HRESULT>(0x80500003u),
         u"size parameter is too small."}, // bits 29-31 ignored
        {static_cast<int>(0x80500009u), static_cast<HRESULT>(0x80500009u), u"Unspecified error."},
        {0x1E, static_cast<HRESULT>(0x8050001Eu), u"Unspecified error."}, // not the encoder's facility
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(m_object->ReportEncoderError(c.status), c.returned);
        const ErrorInfoSeen error = TakeErrorInfo();
        ASSERT_TRUE(error.present);
        EXPECT_EQ(error.description, c.description);
        EXPECT_EQ(error.source, u"Zentrik.PDF417Control.1");
        EXPECT_EQ(error.iid, IID_IPDF417Control);
    }
}

TEST_F(EncodeStepTest, AspectRatioAndCompactKeepTheirValueWhateverTheEncode) {
    // A very tall wanted ratio for a long text: whether the size search meets it or not, the new
    // value stays and the setter reports nothing; a failure waits for the next output.
    Bstr text(std::u16string(500, u'w').c_str());
    ASSERT_EQ(m_control->put_Text(text.get()), S_OK);
    EXPECT_EQ(m_control->put_AspectRatio(100.0), S_OK);
    EXPECT_EQ(m_control->put_CompactPDF(VARIANT_TRUE), S_OK);
    double ratio = 0;
    EXPECT_EQ(m_control->get_AspectRatio(&ratio), S_OK);
    EXPECT_DOUBLE_EQ(ratio, 100.0);
    VARIANT_BOOL compact = 0;
    EXPECT_EQ(m_control->get_CompactPDF(&compact), S_OK);
    EXPECT_EQ(compact, VARIANT_TRUE);
    EXPECT_FALSE(TakeErrorInfo().present);
    // The encode may have failed for this ratio and left no result, so the symbol's compact form
    // is checked only when a result exists.
    if (vantrel2::IPdf417Result* result = m_object->CurrentResult()) {
        EXPECT_TRUE(result->IsCompact());
    }
}

} // namespace
} // namespace quarrywidget_test
