// The image data of a symbol PNG (8-bit palette, index 0 dark, 1 light): filter byte and pixels of
// every pixel row, deflated straight from the module array without a pixel row in memory.
#pragma once

#include "images/DeflateWriter.h"

#include <cstdint>

namespace vantrel2::pdf417encode {

struct SymbolPixels {
    const unsigned char* modules; // rows x width, one byte per module, lowest bit set for dark
    int rows;
    int width;
    int pixelsPerModule;
    int rowHeight;
};

// Entries of the table in which DeflateImageData looks up earlier stretches of modules.
constexpr int kModuleMatchTableSize = 1 << 14;

// Writes the zlib stream of the image data into the sink. matchTable has kModuleMatchTableSize
// entries and tokenBuffer kDeflateTokenCapacity, of any content. The sink may jump out instead of
// returning (libpng does on a write error): nothing on the way owns a resource.
void DeflateImageData(const SymbolPixels& image, uint32_t* matchTable, uint32_t* tokenBuffer,
                      const ByteSink& sink);

} // namespace vantrel2::pdf417encode
