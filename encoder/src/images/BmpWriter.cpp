#include "images/RasterWriters.h"

#include "EncodeOptions.h"

#include <quarry/gdi/BmpKit.h>

#include <climits>
#include <cstdint>

namespace vantrel2::pdf417encode {

namespace {

// An image side in pixels; -1 (which the kit refuses) when it does not fit an int.
int ImageSide(int modules, int pixelsPerModule) {
    const int64_t pixels = static_cast<int64_t>(modules) * pixelsPerModule;
    return pixels > INT_MAX || pixels < INT_MIN ? -1 : static_cast<int>(pixels);
}

} // namespace

int WriteBmp(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor) {
    quarry::bmpkit::BmpImage image;
    image.SetBitDepth(8);
    // A refused size (0 or below) keeps the kit's 1 x 1 image, and then no module is painted.
    const bool sized = image.SetSize(ImageSide(width, pixelsPerModule), ImageSide(rows, rowHeight));
    if (sized) {
        quarry::bmpkit::RgbaPixel dark;
        dark.red = static_cast<unsigned char>((foreColor >> 16) & 0xFF);
        dark.green = static_cast<unsigned char>((foreColor >> 8) & 0xFF);
        dark.blue = static_cast<unsigned char>(foreColor & 0xFF);
        dark.alpha = 0;
        quarry::bmpkit::RgbaPixel light;
        light.red = static_cast<unsigned char>((backColor >> 16) & 0xFF);
        light.green = static_cast<unsigned char>((backColor >> 8) & 0xFF);
        light.blue = static_cast<unsigned char>(backColor & 0xFF);
        light.alpha = 0;
        for (int row = 0; row < rows; ++row) {
            for (int column = 0; column < width; ++column) {
                const quarry::bmpkit::RgbaPixel& color = (modules[row * width + column] & 1) ? dark : light;
                for (int dy = 0; dy < rowHeight; ++dy)
                    for (int dx = 0; dx < pixelsPerModule; ++dx)
                        *image.PixelAt(column * pixelsPerModule + dx, row * rowHeight + dy) = color;
            }
        }
    }
    if (!image.WriteToFile(filename))
        return PDF417_ERR_FILE;
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
