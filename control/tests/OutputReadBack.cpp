#include "OutputReadBack.h"

namespace quarrywidget_test {

BarColours CountBarColours(const RgbImage& image) {
    BarColours counts;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        const int r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
        if (r < 60 && g < 60 && b < 60)
            ++counts.black;
        else if (r > 190 && g < 60 && b < 60)
            ++counts.red;
    }
    return counts;
}

std::string DecodeRgb(const RgbImage& image) {
    // Coloured bars are far from white but not necessarily dark grey: a high threshold keeps them.
    return quarry::testsupport::DecodeBinarized(quarry::testsupport::ToGray(image), 200);
}

std::string DecodeImage(const quarry::testsupport::GrayImage& image) {
    return quarry::testsupport::DecodeBinarized(image);
}

} // namespace quarrywidget_test
