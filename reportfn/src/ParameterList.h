// Reading the host's parameter list.
#pragma once

#include <cstdint>

#include "UserFunctionHost.h"

namespace vantrel2::reportfn {

// The n-th element of the block's parameter list, counting from 1: starts at the first element
// and follows the next pointers n - 1 times, stopping early at a null pointer. Null when the list
// is shorter than n.
HostParameter* GetParameter(const HostParameterBlock* block, uint16_t n);

// A Number parameter's value taken out of hundredths and cut toward zero to an integer. Values
// beyond the int range saturate at its ends; a NaN gives 0.
int HundredthsToInteger(double hundredths);

} // namespace vantrel2::reportfn
