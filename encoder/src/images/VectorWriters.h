// The vector writers: a module array as SVG or EPS text at a physical size, written to the
// caller's stream (the caller opens and closes it; its state is not looked at). One rectangle
// per dark module over one background rectangle; row 0 is the top of the picture. Colours are
// 0xRRGGBB ints. Numbers always use '.' as the decimal point, whatever the locale.
#pragma once

#include "EncodeOptions.h"

#include <ostream>

namespace vantrel2::pdf417encode {

// SVG 1.1 with lengths followed by unit (null: none); module sizes in that unit. Returns kStatusOk.
int WriteSvg(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
             float moduleHeight, const char* unit, int foreColor, int backColor);

// EPS 3.0 in hundredths of a millimetre (scaled to points by the file itself), with a
// %%Creator and a %%Title line when creator and title are not null. Returns kStatusOk.
int WriteEps(const unsigned char* modules, int rows, int width, std::ostream& out, float moduleWidth,
             float moduleHeight, int foreColor, int backColor, const char* creator, const char* title);

} // namespace vantrel2::pdf417encode
