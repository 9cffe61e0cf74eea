// The length parser and unit converter, which the control runs on its ModuleWidth text.
//
// Input: the target unit (byte, signed: codes outside 0 to 6 included), then the length text
// (the rest, cut at a NUL).
#include "FuzzInput.h"

#include <quarry/lengthunits/LengthUnits.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quarry::fuzz::FuzzInput input(data, size);
    const auto target = static_cast<UnitType>(static_cast<int8_t>(input.Byte()));
    const std::string text = input.Text();
    float value = 0.0f;
    UnitType unit = UNIT_UNKNOWN;
    const bool parsed = ParseMeasurement(text.c_str(), &value, &unit);
    if (!parsed && unit != UNIT_UNKNOWN)
        __builtin_trap();
    ConvertUnits(value, unit, target);
    ConvertUnits(value, target, unit);
    return 0;
}
