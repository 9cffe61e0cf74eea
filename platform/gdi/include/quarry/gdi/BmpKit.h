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
    // below or the image would not fit in memory.
    bool SetSize(int width, int height);

    // The pixel at column x, row y (row 0 at the top); null outside the image.
    RgbaPixel* PixelAt(int x, int y);
    const RgbaPixel* PixelAt(int x, int y) const;

    // Writes the image as a bitmap file; true when every byte was written and the file closed.
    bool WriteToFile(const char* fileName) const;

    static const std::array<RgbaPixel, 256>& StandardColorTable();
    // Index of the table entry nearest to a colour (see above).
    static int NearestColorIndex(BYTE red, BYTE green, BYTE blue);

private:
    int m_width = 1;
    int m_height = 1;
    int m_bitDepth = 24;
    std::vector<RgbaPixel> m_pixels;
};

} // namespace quarry::bmpkit
