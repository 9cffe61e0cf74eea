// The raster writers: a module array as a PNG or BMP file in which every module is a solid block
// of pixels (pixelsPerModule wide, rowHeight high), with no quiet zone. Colours are 0xRRGGBB ints
// (bits 24 to 31 ignored): foreColor for dark modules, backColor for light ones.
#pragma once

#include "quarrycore4.h"

namespace vantrel2::pdf417encode {

// An 8-bit palette PNG (index 0 foreColor, index 1 backColor) with the time of writing and a
// title and author text, compressed at level 9. Returns kStatusOk, PDF417_ERR_FILE (file not
// opened, nothing else done) or PDF417_ERR_PNG (libpng refused or failed, e.g. an empty image; what
// was written stays).
int WritePng(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor);

// An 8-bit BMP with the BMP kit's standard colour table, each colour rounded to the nearest
// entry. A size of 0 or below leaves the kit's 1 x 1 image, which is still written. Returns
// kStatusOk, or PDF417_ERR_FILE when the file cannot be written.
int WriteBmp(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor);

} // namespace vantrel2::pdf417encode
