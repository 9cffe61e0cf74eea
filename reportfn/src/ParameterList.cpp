#include "ParameterList.h"

#include <climits>
#include <cmath>

namespace vantrel2::reportfn {

HostParameter* GetParameter(const HostParameterBlock* block, uint16_t n) {
    HostParameter* parameter = block->parameters;
    for (uint16_t step = 1; step < n && parameter != nullptr; ++step)
        parameter = parameter->next;
    return parameter;
}

int HundredthsToInteger(double hundredths) {
    const double value = std::trunc(hundredths / 100.0);
    // A double outside the int range has no int value; converting it would be undefined.
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace vantrel2::reportfn
