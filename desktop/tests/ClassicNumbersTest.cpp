#include "ClassicNumbers.h"
#include "FontModuleWidth.h"
#include "LengthUnits.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <stdlib.h>

#include <cstdio>
#include <string>

namespace {

// Switches the calling thread to the comma-decimal locale built for the tests while it lives.
class CommaLocale {
public:
    CommaLocale() {
        setenv("LOCPATH", QUARRY_TEST_LOCALES, 1);
        m_locale = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));
        unsetenv("LOCPATH");
        if (m_locale != static_cast<locale_t>(nullptr))
            m_previous = uselocale(m_locale);
    }
    ~CommaLocale() {
        if (m_locale != static_cast<locale_t>(nullptr)) {
            uselocale(m_previous);
            freelocale(m_locale);
        }
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;
    bool Active() const { return m_locale != static_cast<locale_t>(nullptr); }

private:
    locale_t m_locale = static_cast<locale_t>(nullptr);
    locale_t m_previous = static_cast<locale_t>(nullptr);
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
