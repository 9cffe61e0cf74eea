// Module lengths snapped to whole printer dots, so that every module prints with the same number
// of dots. Lengths are in hundredths of a millimetre, resolutions in dots per inch (positive; a
// resolution of 0 or below leaves the length as it is).
#pragma once

namespace vantrel2::pdf417encode {

// Integer form, for the metafile writer and the control: the length rounded to the nearest whole
// number of dots (at least one) and turned back into hundredths of a millimetre, truncated; a
// length that the rounding carries past INT_MAX is held at INT_MAX.
// 33 at 300 dpi gives 33; 1 at 300 dpi gives 8; 100 at 72 dpi gives 105.
int SnapModuleSize(int length, int resolution);

// Single-precision form, for SVG and EPS: the same rounding, keeping the fraction.
// 33 at 300 dpi gives 33.866665f; 102.3 at 300 dpi gives 101.6f.
float SnapModuleSize(float length, int resolution);

} // namespace vantrel2::pdf417encode
