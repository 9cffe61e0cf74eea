// Module lengths as the painters take them: whole hundredths of a millimetre that a painter
// multiplies by a resolution in 32-bit ints (the snap to whole dots). Shared by the desktop
// program's export and clipboard commands and the ActiveX control, so that both hold a length
// that overflows by one rule.
#pragma once

// The module width of a length text in hundredths of a millimetre, single precision: the text
// parsed and converted (LengthUnits); a text that is no length counts as 20 mils, and a number
// without a recognised unit as mils. "20 mils" gives 50.8.
float ModuleWidthFromText(const char* text);

// `length` (hundredths of a millimetre) cut toward zero to an int. Where its product with
// `resolution` (dots per inch) would leave the int range, it is held at the largest length whose
// product stays inside, INT_MAX / resolution (with the sign of `length`); every other length is
// left as it is. A resolution of 0 or below holds the length to the int range alone; a length
// that is not a number gives 0. "150 cm" (150000) at 600 dpi stays 150000; "99999999 in" at
// 600 dpi becomes 3579139.
int WholeModuleLength(double length, int resolution);
