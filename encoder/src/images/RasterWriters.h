// The raster writers: a module array as a PNG or BMP file in which every module is a solid block
// of pixels (pixelsPerModule wide, rowHeight high), with no quiet zone. Colours are 0xRRGGBB ints
// (bits 24 to 31 ignored): foreColor for dark modules, backColor for light ones.
#pragma once

#include "quarrycore4.h"

namespace vantrel2::pdf417encode {

// An 8-bit palette PNG (index 0 foreColor, index 1 backColor) with the time of writing and a
// title and author text, compressed at level 9. Returns kStatusOk; PDF417_ERR_PNG for a size that
// libpng cannot make (RasterImageFits), before the file is opened, or when libpng fails; or
// PDF417_ERR_FILE when the file cannot be opened, written whole or closed, with errno the reason
// of the call that failed first; what was written before a failure stays. Throws std::bad_alloc,
// before any file is touched, when the buffers, libpng's structures or the chunks it keeps do not
// fit in memory. libpng's errors and warnings are never printed; the status reports them.
int WritePng(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor);

// An 8-bit BMP with the BMP kit's standard colour table, each colour rounded to the nearest
// entry. Returns kStatusOk; PDF417_ERR_INVALID_ARG for a size that the kit cannot hold
// (RasterImageFits), before any file is touched; or PDF417_ERR_FILE when the file cannot be written,
// with errno the reason of the call that failed first. Throws std::bad_alloc, before any file is
// touched, when the image or the buffers of its writing do not fit in memory.
int WriteBmp(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor);

} // namespace vantrel2::pdf417encode
