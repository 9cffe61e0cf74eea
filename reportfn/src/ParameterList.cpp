/*
 * Finds parameters by 1-based position in the host's linked list and converts Number parameters
 * out of hundredths.
 */
#include "ParameterList.h"

#include "SymbolLayout.h"

namespace vantrel2::reportfn {

HostParameter* GetParameter(const HostParameterBlock* block, uint16_t n) {
    HostParameter* parameter = block->parameters;
    for (uint16_t step = 1; step < n && parameter != nullptr; ++step)
        parameter = parameter->next;
    return parameter;
}

// Divides before truncating, so 799.0 gives 7.
int HundredthsToInteger(double hundredths) {
    return pdf417encode::TruncateToInt(hundredths / 100.0);
}

} // namespace vantrel2::reportfn
