#include <quarry/lengthunits/LengthUnits.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One misuse report as the observer received it.
struct MisuseReport {
    std::string file;
    std::string message;
};

std::vector<MisuseReport> g_reports;

void CollectReport(const char* file, int, const char* message) {
    g_reports.push_back(MisuseReport{file, message});
}

// Installs an observer that collects the misuse reports while it lives.
class ReportCollector {
public:
    ReportCollector() : m_previous(SetLengthUnitsMisuseObserver(&CollectReport)) { g_reports.clear(); }
    ~ReportCollector() { SetLengthUnitsMisuseObserver(m_previous); }
    ReportCollector(const ReportCollector&) = delete;
    ReportCollector& operator=(const ReportCollector&) = delete;
    const std::vector<MisuseReport>& Reports() const { return g_reports; }

private:
    LengthUnitsMisuseObserver m_previous;
};

TEST(LengthUnitsTest, ParsesTextsWithAndWithoutUnits) {
    struct Case {
        const char* text;
        bool matched;
        float value;
        UnitType unit;
    };
    const Case cases[] = {
        {"20 mils", true, 20.0f, UNIT_MILS},              // unit word after a blank
        {"20mil", true, 20.0f, UNIT_MILS},                // shorter word, no blank
        {"20", true, 20.0f, UNIT_MILS},                   // a plain number reads as mils
        {"0.5 MM", true, 0.5f, UNIT_MM},                  // case does not matter
        {"  12pt  ", true, 12.0f, UNIT_POINT},            // outer blanks trimmed
        {"\t12 points\r\n", true, 12.0f, UNIT_POINT},     // outer tabs and line ends trimmed too
        {"+3 Inch", true, 3.0f, UNIT_INCH},               // explicit plus sign
        {".5 cm", true, 0.5f, UNIT_CM},                   // no digit before the point
        {"-3 cm", true, -3.0f, UNIT_CM},                  // negative numbers pass
        {"100 high metric", true, 100.0f, UNIT_HIMETRIC}, // two-word unit
        {"100 hm", true, 100.0f, UNIT_HIMETRIC},          // its short form
        {"7 himetric", true, 7.0f, UNIT_HIMETRIC},        // its long form
        {"10 milimeter", true, 10.0f, UNIT_MM},           // the word with one l
        {"4 centimeter", true, 4.0f, UNIT_CM},            // long centimetre word
        {"1 point", true, 1.0f, UNIT_POINT},              // singular point
        {"10 millimeter", false, 10.0f, UNIT_UNKNOWN},    // two l's match nothing
        {"2 inches", false, 2.0f, UNIT_UNKNOWN},          // plural inch is not a unit word
        {"2 pts", false, 2.0f, UNIT_UNKNOWN},             // nor is pts
        {"20\tmils", false, 20.0f, UNIT_UNKNOWN},         // a tab may not separate number and unit
        {"5.", false, 5.0f, UNIT_UNKNOWN},                // a point needs a digit after it
        {"1,5 mm", false, 1.0f, UNIT_UNKNOWN},            // a comma is no decimal point
        {"mils", false, 0.0f, UNIT_UNKNOWN},              // letters only
        {"", false, 0.0f, UNIT_UNKNOWN},                  // empty text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        float value = -99.0f;
        UnitType unit = UNIT_INCH;
        EXPECT_EQ(ParseMeasurement(c.text, &value, &unit), c.matched);
        EXPECT_FLOAT_EQ(value, c.value);
        EXPECT_EQ(unit, c.unit);
    }
}

TEST(LengthUnitsTest, MissingPlacesAreReportedAndGiveFalse) {
    ReportCollector collector;
    float value = 0.0f;
    UnitType unit = UNIT_MILS;
    EXPECT_FALSE(ParseMeasurement("20 mils", &value, nullptr));
    EXPECT_FALSE(ParseMeasurement("20 mils", nullptr, &unit));
    EXPECT_EQ(unit, UNIT_MILS); // untouched: the call gave up before writing anything
    ASSERT_EQ(collector.Reports().size(), 2u);
    EXPECT_EQ(collector.Reports()[0].message, "unit_type");
    EXPECT_EQ(collector.Reports()[1].message, "result");
    EXPECT_EQ(collector.Reports()[0].file, "units");
}

TEST(LengthUnitsTest, ConvertsByTheRouteTable) {
    struct Case {
        float value;
        int32_t from;
        int32_t to;
        float expected;
        bool reported;
    };
    const Case cases[] = {
        {20.0f, UNIT_MILS, UNIT_HIMETRIC, 20.0f * 2.54f, false},     // the usual module width
        {1.0f, UNIT_INCH, UNIT_HIMETRIC, 2540.0f, false},            // inch to hundredths of a mm
        {2.0f, UNIT_MM, UNIT_HIMETRIC, 200.0f, false},               // millimetres
        {3.0f, UNIT_CM, UNIT_MM, 30.0f, false},                      // centimetres
        {72.0f, UNIT_POINT, UNIT_INCH, 72.0f * 0.013888889f, false}, // points to inches
        {7.5f, UNIT_UNKNOWN, UNIT_HIMETRIC, 7.5f, false},            // unknown source: unchanged
        {7.5f, UNIT_MM, UNIT_MM, 7.5f, false},                       // same unit: unchanged
        {7.5f, UNIT_MILS, UNIT_UNKNOWN, 7.5f, true},                 // no route to unknown
        {7.5f, 9, UNIT_MM, 7.5f, true},                              // code out of range
        {7.5f, UNIT_MM, -1, 7.5f, true},                             // negative target code
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " from " << c.from << " to " << c.to);
        ReportCollector collector;
        EXPECT_FLOAT_EQ(ConvertUnits(c.value, static_cast<UnitType>(c.from), static_cast<UnitType>(c.to)),
                        c.expected);
        ASSERT_EQ(collector.Reports().size(), c.reported ? 1u : 0u);
        if (c.reported) {
            EXPECT_EQ(collector.Reports()[0].file, "units");
            EXPECT_EQ(collector.Reports()[0].message, "no conversion route is defined. ");
        }
    }
    EXPECT_EQ(ConvertUnits(20.0f, UNIT_MILS, UNIT_HIMETRIC), 50.8f);
}

TEST(LengthUnitsTest, MisuseIsSilentUntilAnObserverIsInstalled) {
    EXPECT_EQ(SetLengthUnitsMisuseObserver(nullptr), nullptr); // none installed to begin with
    ReportCollector collector;
    EXPECT_EQ(SetLengthUnitsMisuseObserver(nullptr), &CollectReport); // removed again
    EXPECT_FLOAT_EQ(ConvertUnits(7.5f, UNIT_MILS, UNIT_UNKNOWN), 7.5f);
    float value = 0.0f;
    EXPECT_FALSE(ParseMeasurement("20 mils", &value, nullptr));
    EXPECT_TRUE(collector.Reports().empty());
}

TEST(LengthUnitsTest, EveryRouteHasItsReverse) {
    for (int from = UNIT_MILS; from <= UNIT_INCH; ++from) {
        for (int to = UNIT_MILS; to <= UNIT_INCH; ++to) {
            if (from == to)
                continue;
            SCOPED_TRACE(testing::Message() << "route " << from << " -> " << to);
            ReportCollector collector;
            const float there = ConvertUnits(1000.0f, static_cast<UnitType>(from), static_cast<UnitType>(to));
            const float back = ConvertUnits(there, static_cast<UnitType>(to), static_cast<UnitType>(from));
            EXPECT_NEAR(back, 1000.0f, 0.001f);
            EXPECT_NE(there, 1000.0f);
            EXPECT_TRUE(collector.Reports().empty());
        }
    }
}

} // namespace
