// The module array of a clipboard picture, read back from its enhanced-metafile bytes, so that the
// clipboard can offer the same symbol as a raster image too. A symbol picture (the one the encoder
// library puts on the clipboard) is drawn in hundredths of a millimetre: one background rectangle
// over the whole frame, then one rectangle of the bar colour for each dark module, every one of
// them the same module width and module height, with the modules' sizes snapped to whole dots of
// the picture's target resolution.
#pragma once

#include <cstdint>
#include <vector>

struct SymbolPicture {
    int rows = 0;                        // module rows
    int width = 0;                       // modules in a row
    int moduleWidth = 0;                 // hundredths of a millimetre
    int moduleHeight = 0;                // hundredths of a millimetre
    uint32_t barColor = 0;               // colour reference 0x00BBGGRR
    uint32_t backgroundColor = 0xFFFFFF; // colour reference 0x00BBGGRR
    std::vector<unsigned char> modules;  // rows x width bytes, row after row from the top, 1 dark
};

// Reads the symbol back from the bytes of an enhanced metafile. False when the bytes are not a
// whole metafile or do not draw a symbol picture as described above.
bool ReadSymbolPicture(const std::vector<unsigned char>& emf, SymbolPicture& picture);

// The whole dots a module length in hundredths of a millimetre covers at a resolution in dots per
// inch: the fewest dots whose length, cut to hundredths of a millimetre, reaches it; at least one.
// A length snapped at that resolution gives back its dots (21 at 600 dpi gives 5).
int DotsAtResolution(int length, int dotsPerInch);
