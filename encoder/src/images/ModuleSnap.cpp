#include "images/ModuleSnap.h"

#include "SymbolLayout.h"

#include <cmath>
#include <cstdint>

namespace vantrel2::pdf417encode {

int SnapModuleSize(int length, int resolution) {
    if (resolution <= 0)
        return length; // no dot grid to snap to
    // The product is taken in 64 bits: a length and resolution whose product leaves the 32-bit
    // range still snap to the right size instead of wrapping.
    const int64_t product = static_cast<int64_t>(length) * resolution;
    double dots = std::floor(static_cast<double>(product) / 2540.0 + 0.5);
    if (dots < 1.0)
        dots = 1.0;
    // Rounding to whole dots can carry a length near INT_MAX past it; it is then held there.
    return TruncateToInt(dots * 2.54 * 1000.0 / resolution);
}

float SnapModuleSize(float length, int resolution) {
    if (resolution <= 0)
        return length;
    // Kept as a float throughout: the dot count is a whole number, so no int is needed and no
    // length can overflow one.
    float dots = std::floor(length * static_cast<float>(resolution) / 2540.0f + 0.5f);
    if (dots < 1.0f)
        dots = 1.0f;
    return dots * 2.54f * 1000.0f / static_cast<float>(resolution);
}

} // namespace vantrel2::pdf417encode
