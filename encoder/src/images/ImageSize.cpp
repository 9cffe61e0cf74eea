#include "images/ImageSize.h"

#include "SymbolLayout.h"
#include "images/ModuleSnap.h"

#include <quarry/gdi/BmpKit.h>

#include <png.h>

#include <climits>
#include <cstdint>

namespace vantrel2::pdf417encode {

namespace {

// SVG lengths are millimetres, the snapped sizes hundredths of a millimetre.
constexpr double kMillimetresPerHundredth = 0.01;

// The module height ratio times a length, truncated toward zero; held to the int range so that an
// outlandish ratio cannot overflow the conversion.
int ScaledLength(int length, double ratio) {
    return TruncateToInt(length * ratio);
}

} // namespace

ImageModuleSize RasterModuleSize(int pixelsPerModule, double ratio) {
    ImageModuleSize size;
    size.widthPixels = pixelsPerModule;
    size.heightPixels = ScaledLength(pixelsPerModule, ratio);
    return size;
}

ImageModuleSize ExportModuleSize(ImageFileType type, int moduleWidth, int resolution, double ratio) {
    ImageModuleSize size;
    if (type == ImageFileType::Emf) {
        size.widthHundredths = moduleWidth;
        size.heightHundredths = ScaledLength(moduleWidth, ratio);
        size.dotsPerInch = resolution;
        return size;
    }
    const float width = SnapModuleSize(static_cast<float>(moduleWidth), resolution);
    const float height = SnapModuleSize(static_cast<float>(moduleWidth * ratio), resolution);
    if (type == ImageFileType::Svg) {
        // In single precision, as the snap.
        size.snappedWidthMillimetres = width * static_cast<float>(kMillimetresPerHundredth);
        size.snappedHeightMillimetres = height * static_cast<float>(kMillimetresPerHundredth);
    } else {
        size.snappedWidthHundredths = width;
        size.snappedHeightHundredths = height;
    }
    return size;
}

ImageModuleSize ControlModuleSize(ImageFileType type, int moduleWidth, int moduleHeight, int resolution) {
    ImageModuleSize size;
    if (type == ImageFileType::Emf) {
        size.widthHundredths = moduleWidth;
        size.heightHundredths = moduleHeight;
        size.dotsPerInch = resolution;
        return size;
    }
    const int width = SnapModuleSize(moduleWidth, resolution);
    const int height = SnapModuleSize(moduleHeight, resolution);
    if (type == ImageFileType::Svg) {
        // In double precision, then to float.
        size.snappedWidthMillimetres = static_cast<float>(width * kMillimetresPerHundredth);
        size.snappedHeightMillimetres = static_cast<float>(height * kMillimetresPerHundredth);
    } else {
        size.snappedWidthHundredths = static_cast<float>(width);
        size.snappedHeightHundredths = static_cast<float>(height);
    }
    return size;
}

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
