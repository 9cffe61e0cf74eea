// Length texts such as "20 mils": a parser that reads a number with an optional unit word, and a
// converter between the unit codes by a fixed table of factors. Pure functions without state,
// callable from any thread. Shared by the desktop program and the ActiveX control; misuse is
// reported to the observer a program installs, and passes silently without one.
#pragma once

#include <cstdint>

// The unit code of a length. A 32-bit signed integer; values outside 0 to 6 may be passed in and
// are treated as codes without a conversion route.
enum UnitType : int32_t {
    UNIT_MILS = 0,     // a thousandth of an inch
    UNIT_HIMETRIC = 1, // a hundredth of a millimetre
    UNIT_MM = 2,
    UNIT_CM = 3,
    UNIT_POINT = 4, // a seventy-second of an inch
    UNIT_INCH = 5,
    UNIT_UNKNOWN = 6, // no unit recognised
};

// Reads a length text: outer white space is trimmed, `result` receives the leading number of the
// text (0 when there is none) whatever the outcome, and `unit_type` the code of the first unit
// pattern that covers the whole text, case-insensitively. A plain number reads as mils. Returns
// true when a pattern matched; false leaves `unit_type` at UNIT_UNKNOWN. Both places must be
// given; a missing one is reported to the misuse observer and gives false. Throws std::bad_alloc
// when memory runs out, so that a failure never passes for a text without a unit.
bool ParseMeasurement(const char* text, float* result, UnitType* unit_type);

// Converts `value` from one unit to another. From UNIT_UNKNOWN, or to the same unit, the value is
// returned unchanged; a pair without a route (a target of UNIT_UNKNOWN, a code outside 0 to 6)
// also returns the value unchanged, after a report to the misuse observer.
float ConvertUnits(float value, UnitType from, UnitType to);

// Receives each misuse of the functions above: the source's short name ("units"), the line and
// what was wrong ("unit_type", "result", "no conversion route is defined. "). It is called on the
// thread that misused them, which then goes on to the neutral result.
using LengthUnitsMisuseObserver = void (*)(const char* file, int line, const char* message);

// Installs the misuse observer (null removes it, the state a program starts in) and returns the
// previous one. May be called while other threads use the functions.
LengthUnitsMisuseObserver SetLengthUnitsMisuseObserver(LengthUnitsMisuseObserver observer);
