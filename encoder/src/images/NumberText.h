// Numbers as text exactly as printf writes them in the "C" locale ("%.*g" and "%.*f"), whatever
// the global locale, appended to a string. The lengths of a picture take the quick exact path of
// whole-number arithmetic; anything outside it (very large or small, infinite, not a number) goes
// through std::to_chars, which is defined to give the same characters.
#pragma once

#include <string>

namespace vantrel2::pdf417encode {

// "%.*g" with 1 <= precision <= 17.
void AppendGeneralNumber(std::string& text, double value, int precision);

// "%.*f" with 0 <= precision <= 17.
void AppendFixedNumber(std::string& text, double value, int precision);

} // namespace vantrel2::pdf417encode
