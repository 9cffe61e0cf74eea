/*
 * Converts length texts to module widths in hundredths of a millimetre, and cuts lengths to whole
 * ints whose product with a resolution cannot overflow.
 */
#include <quarry/lengthunits/ModuleLength.h>

#include <quarry/lengthunits/LengthUnits.h>

#include <algorithm>
#include <climits>
#include <cmath>

float ModuleWidthFromText(const char* text) {
    float value = 20.0f;
    UnitType unit = UNIT_MILS;
    // Any failed parse, "2 inches" included, falls back to 20 mils, which converts to 50.8.
    if (!ParseMeasurement(text, &value, &unit)) {
        value = 20.0f;
        unit = UNIT_MILS;
    }
    if (unit == UNIT_UNKNOWN)
        unit = UNIT_MILS;
    return ConvertUnits(value, unit, UNIT_HIMETRIC);
}

int WholeModuleLength(double length, int resolution) {
    if (std::isnan(length))
        return 0;
    // The snap forms length x resolution as a 32-bit product, which must stay below 2^31.
    const double largest = resolution > 0 ? static_cast<double>(INT_MAX / resolution) : INT_MAX;
    return static_cast<int>(std::clamp(std::trunc(length), -largest, largest));
}
