// A small kit for Windows bitmap files: an image held in memory at 4 bytes per pixel, written as
// an 8-bit bitmap with the kit's standard 256-colour table or as a 24-bit bitmap.
//
// The standard table is the 3-3-2 colour cube: entry i has red (i >> 5) & 7, green (i >> 2) & 7
// and blue i & 3, each scaled to 0..255, so entry 0 is black and entry 255 white. An 8-bit image
// stores every pixel as the index of the nearest table entry: the smallest sum of squared red,
// green and blue differences, the first such entry on a tie.
#pragma once

#include <quarry/system/WinTypes.h>

#include <array>
#include <vector>

namespace quarry::bmpkit {

struct RgbaPixel {
    BYTE red = 255;
    BYTE green = 255;
    BYTE blue = 255;
    BYTE alpha = 0;
};

class QUARRY_PLATFORM_API BmpImage {
public:
    // A 1 x 1 white image of 24 bits per pixel.
    BmpImage();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitDepth() const { return m_bitDepth; }

    // 8 (with the standard colour table) or 24; false, depth unchanged, for any other value.
    bool SetBitDepth(int bits);

    // Resizes to width x height white pixels; refused (false, size unchanged) when either is 0 or
    // below, the size is beyond the kit (see Holds) or the image would not fit in memory.
    bool SetSize(int width, int height);

    // Whether an image of width x height pixels can be sized and then written at the bit depth
    // (8 or 24): both sides 1 or more, at most 2^30 - 1 pixels (the kit holds 4 bytes a pixel and
    // counts them in 32 bits), a 24-bit row within the int range, and a file whose size fits the
    // format's 32-bit field. Memory is not looked at.
    static bool Holds(int width, int height, int bitDepth);

    // The pixel at column x, row y (row 0 at the top); null outside the image.
    RgbaPixel* PixelAt(int x, int y);
    const RgbaPixel* PixelAt(int x, int y) const;

    // Writes the image as a bitmap file; true when every byte was written and the file closed.
    // On false errno holds the reason of the call that failed first (opening, writing or closing
    // the file); a null name or a file too large for the format fails before any call. Throws
    // std::bad_alloc, before the file is opened, when its buffers do not fit in memory.
    bool WriteToFile(const char* fileName) const;

    static const std::array<RgbaPixel, 256>& StandardColorTable();
    // Index of the table entry nearest to a colour (see above).
    static int NearestColorIndex(BYTE red, BYTE green, BYTE blue);

private:
    static bool SizeFits(int width, int height);
    static bool FileFits(int width, int height, int bitDepth);

    int m_width = 1;
    int m_height = 1;
    int m_bitDepth = 24;
    std::vector<RgbaPixel> m_pixels;
};

} // namespace quarry::bmpkit
