#include "images/ImageSize.h"

#include <quarry/gdi/BmpKit.h>

#include <png.h>

#include <climits>
#include <cstdint>

namespace vantrel2::pdf417encode {

bool RasterImageFits(ImageFileType type, int rows, int width, int pixelsPerModule, int pixelsPerRow) {
    if (rows < 1 || width < 1 || pixelsPerModule < 1 || pixelsPerRow < 1)
        return false;
    const int64_t imageWidth = static_cast<int64_t>(width) * pixelsPerModule;
    const int64_t imageHeight = static_cast<int64_t>(rows) * pixelsPerRow;
    if (imageWidth > INT_MAX || imageHeight > INT_MAX)
        return false;
    if (type == ImageFileType::Png) {
        // libpng refuses a header beyond its user limits, which it sets to these by default.
        return imageWidth <= PNG_USER_WIDTH_MAX && imageHeight <= PNG_USER_HEIGHT_MAX;
    }
    return quarry::bmpkit::BmpImage::Holds(static_cast<int>(imageWidth), static_cast<int>(imageHeight), 8);
}

} // namespace vantrel2::pdf417encode
