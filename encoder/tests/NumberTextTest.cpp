// The vector writers' number text against the C library's printf ("%.*g", "%.*f" in the "C"
// locale, the program's default): the same characters for chosen hard cases (ties, carries into a
// new digit, the edges of %g's fixed style, signs, values outside the quick path) and for many
// lengths of the kind the writers format.
#include "images/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace {

using vantrel2::pdf417encode::AppendFixedNumber;
using vantrel2::pdf417encode::AppendGeneralNumber;

std::string Printf(const char* pattern, int precision, double value) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, precision, value);
    return text;
}

std::string General(double value, int precision) {
    std::string text = "<";
    AppendGeneralNumber(text, value, precision);
    return text.substr(1);
}

std::string Fixed(double value, int precision) {
    std::string text = "<";
    AppendFixedNumber(text, value, precision);
    return text.substr(1);
}

void ExpectLikePrintf(double value) {
    for (const int precision : {1, 2, 4, 6, 9, 17})
        EXPECT_EQ(General(value, precision), Printf("%.*g", precision, value))
            << "%g of " << Printf("%.*e", 20, value) << " at " << precision;
    for (const int precision : {0, 1, 2, 4, 6, 17})
        EXPECT_EQ(Fixed(value, precision), Printf("%.*f", precision, value))
            << "%f of " << Printf("%.*e", 20, value) << " at " << precision;
}

TEST(NumberTextTest, HardCasesReadAsPrintfWritesThem) {
    struct Case {
        const char* what;
        double value;
    };
    const Case cases[] = {
        {"zero", 0.0},
        {"negative zero", -0.0},
        {"tie to even, down", 0.125},
        {"tie to even, up", 0.375},
        {"whole tie", 2.5},
        {"carry into a new digit", 9.9999996},
        {"carry at the top of %g's fixed style", 999999.5},
        {"just below that carry", 999999.4},
        {"smallest fixed-style %g", 0.0001},
        {"just below it", 0.000099999},
        {"a float length", static_cast<double>(0.338667f * 37)},
        {"a negative length", -12.345678},
        {"tiny negative that rounds to zero", -0.001},
        {"large", 123456789012.345},
        {"beyond 2^53", 1e17},
        {"very small", 1e-300},
        {"infinity", std::numeric_limits<double>::infinity()},
        {"not a number", std::numeric_limits<double>::quiet_NaN()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectLikePrintf(c.value);
    }
}

TEST(NumberTextTest, PictureLengthsReadAsPrintfWritesThem) {
    // Multiples of snapped module sizes in float, as the writers compute them, and random values
    // over many magnitudes.
    for (const float module : {0.338667f, 0.254f, 33.8667f, 1.016f, 0.0846667f}) {
        SCOPED_TRACE(module);
        for (int i = 0; i < 2000; ++i)
            ExpectLikePrintf(static_cast<float>(i) * module);
    }
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> exponent(-8.0, 12.0);
    for (int i = 0; i < 20000; ++i) {
        const double value = std::pow(10.0, exponent(random)) * ((i & 1) ? -1 : 1);
        ExpectLikePrintf(value);
        ExpectLikePrintf(static_cast<float>(value));
    }
}

} // namespace
