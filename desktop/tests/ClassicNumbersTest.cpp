#include "FontModuleWidth.h"

#include <quarry/lengthunits/ClassicNumbers.h>
#include <quarry/lengthunits/LengthUnits.h>

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

namespace {

// Switches the process to the comma-decimal locale built for the tests while it lives, as Qt
// switches the program to the user's locale.
class CommaLocale {
public:
    CommaLocale() {
        const char* current = setlocale(LC_ALL, nullptr);
        m_previous = current != nullptr ? current : "C";
        setenv("LOCPATH", QUARRY_TEST_LOCALES, 1);
        m_active = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
    }
    ~CommaLocale() { setlocale(LC_ALL, m_previous.c_str()); }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return m_active; }

private:
    std::string m_previous;
    bool m_active = false;
};

TEST(ClassicNumbersTest, WrittenAndReadWithAFullStopUnderACommaLocale) {
    CommaLocale comma;
    ASSERT_TRUE(comma.Active());
    char plain[16];
    std::snprintf(plain, sizeof(plain), "%0.2f", 8.9);
    ASSERT_STREQ(plain, "8,90"); // the locale is really in force for the C library

    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"1.5", 1.5},      // full stop before the decimals
        {"1,5", 1.0},      // a comma ends the number
        {"  2.25x", 2.25}, // leading blanks skipped, trailing text ignored
        {"abc", 0.0},      // no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseClassicDouble(c.text), c.value);
    }
    EXPECT_EQ(FormatClassic("%0.2f", 8.9), "8.90");
    EXPECT_EQ(FormatClassic("Aspect Ratio: %0.2f", 0.05), "Aspect Ratio: 0.05");
    EXPECT_EQ(FormatClassic("%d points", 12), "12 points");
    EXPECT_EQ(FontModuleWidthText("ZTK PDF417 N3", 8.0f, true), "8.90 mils");
    EXPECT_EQ(FontModuleWidthText("ZTK PDF417 N3", 8.0f, false), "0.23 mm");
    float value = 0.0f;
    UnitType unit = UNIT_UNKNOWN;
    EXPECT_TRUE(ParseMeasurement("8.90 mils", &value, &unit));
    EXPECT_FLOAT_EQ(value, 8.9f);
    EXPECT_EQ(unit, UNIT_MILS);
}

TEST(ClassicNumbersTest, LongTextsAreWrittenWhole) {
    const std::string wide(300, 'w');
    EXPECT_EQ(FormatClassic("%s %0.1f", wide.c_str(), 0.5), wide + " 0.5");
    EXPECT_EQ(FormatClassic("%s", ""), "");
}

} // namespace
