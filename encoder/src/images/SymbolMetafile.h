// The symbol as an enhanced metafile drawn in hundredths of a millimetre (MM_HIMETRIC), with
// module sizes snapped to whole dots of a target resolution and no quiet zone.
#pragma once

#include "quarrycore4.h"

#include <quarry/gdi/Gdi.h>

#include <ostream>

namespace vantrel2::pdf417encode {

// Whether the picture of a rows x width module array, with modules snapped as below, fits 32-bit
// coordinates. CreateSymbolMetafile refuses a picture that does not, and fails for one that does
// only when memory runs out while it is drawn.
bool SymbolMetafileFits(int rows, int width, int moduleWidth, int moduleHeight, int resolution);

// Draws a module array into a new memory metafile: the background, then one filled rectangle per
// dark module. moduleWidth and moduleHeight (0.01 mm) are snapped at resolution (dpi); colours
// are 0xRRGGBB ints. Returns the metafile, which the caller ends with DeleteEnhMetaFile or hands
// to the clipboard; null when it cannot be made: when any drawing call fails (memory running
// out), or when the picture does not fit 32-bit coordinates.
HENHMETAFILE CreateSymbolMetafile(const unsigned char* modules, int rows, int width, int moduleWidth,
                                  int moduleHeight, int resolution, int foreColor, int backColor);

// Writes the EMF file image of that metafile to out. Returns kStatusOk, PDF417_ERR_METAFILE (no
// metafile, nothing written) or PDF417_ERR_METAFILE_BITS (its bytes cannot be read, nothing written).
int WriteEmfBytes(const unsigned char* modules, int rows, int width, std::ostream& out, int moduleWidth,
                  int moduleHeight, int resolution, int foreColor, int backColor);

} // namespace vantrel2::pdf417encode
