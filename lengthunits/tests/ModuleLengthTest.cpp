// Whole module lengths: cut toward zero, and held only where the product with the resolution
// would leave the int range.

#include <quarry/lengthunits/ModuleLength.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The held values are INT_MAX / resolution cut down: 2147483647 / 600 = 3579139, / 50 = 42949672,
// / 2400 = 894784, and NaN returns 0 before any clamp.
TEST(ModuleLengthTest, HeldOnlyWhereTheProductWithTheResolutionOverflows) {
    // 50.0 * 2.3 lies just below 115 in double, so truncation gives 114: nothing rounds to the
    // nearest whole number.
    struct Case {
        const char* what;
        double length;
        int resolution;
        int expected;
    } const cases[] = {
        {"cut toward zero", 50.8, 600, 50},
        {"a product just below a whole number is not rounded up", 50.0 * 2.3, 2400, 114},
        {"negative lengths are cut toward zero too", -50.8, 600, -50},
        {"150 cm is no overflow at 600 dpi", 150000.0, 600, 150000},
        {"the largest length at 600 dpi", 3579139.0, 600, 3579139},
        {"one more would overflow: held", 3579140.0, 600, 3579139},
        {"99999999 inches at 600 dpi", 99999999.0 * 2540.0, 600, 3579139},
        {"the same at 50 dpi", 99999999.0 * 2540.0, 50, 42949672},
        {"negative: held at the negated largest length", -1e12, 600, -3579139},
        {"infinite", INFINITY, 2400, 894784},
        {"not a number", NAN, 600, 0},
        {"no resolution: only the int range", 1e12, 0, 2147483647},
        {"a negative resolution likewise", -1e12, -5, -2147483647},
    };
    // A resolution of 0 or below clamps to plus or minus INT_MAX, so -1e12 gives -2147483647,
    // never INT_MIN.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(WholeModuleLength(c.length, c.resolution), c.expected);
    }
}

} // namespace
