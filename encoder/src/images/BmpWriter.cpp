#include "images/RasterWriters.h"

#include "EncodeOptions.h"
#include "images/ImageSize.h"

#include <quarry/gdi/BmpKit.h>

#include <new>

namespace vantrel2::pdf417encode {

int WriteBmp(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor) {
    // A size the kit cannot hold would leave its 1 x 1 image: refused before any file is touched.
    if (!RasterImageFits(ImageFileType::Bmp, rows, width, pixelsPerModule, rowHeight))
        return PDF417_ERR_INVALID_ARG;
    quarry::bmpkit::BmpImage image;
    image.SetBitDepth(8);
    // A size within the kit's limit is refused only for want of memory, which is reported as any
    // other allocation that fails; no file is touched then.
    if (!image.SetSize(width * pixelsPerModule, rows * rowHeight))
        throw std::bad_alloc();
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
    if (!image.WriteToFile(filename))
        return PDF417_ERR_FILE;
    return kStatusOk;
}

} // namespace vantrel2::pdf417encode
