// Turns module matrices and PNG files into 8-bit grayscale images and reads them back as PDF417
// symbols with ZXing. RenderModules draws a matrix as black blocks inside a white quiet zone,
// ToGray and ReadPngGray produce the same GrayImage from raw pixels or a PNG, and DecodeGray hands
// any GrayImage to ZXing and copies the outcome into a Decoded record. DecodeModules chains
// rendering and decoding.
#define ZX_USE_UTF8 1
#include "quarry/Decode.h"

#include <ZXing/ReadBarcode.h>
#include <png.h>

#include <cstring>

namespace quarry::testsupport {

// Only the low bit of each module byte counts, so any odd value draws black. For example, width
// 10, moduleSize 3 and quietModules 2 give an image 10*3 + 2*6 = 42 pixels wide.
GrayImage RenderModules(const uint8_t* modules, int rows, int width, int moduleSize, int rowHeightFactor,
                        int quietModules) {
    GrayImage image;
    const int rowHeight = moduleSize * rowHeightFactor;
    const int quiet = quietModules * moduleSize;
    image.width = width * moduleSize + 2 * quiet;
    image.height = rows * rowHeight + 2 * quiet;
    // Start all white; only dark modules are painted afterwards.
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 255);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < width; ++c) {
            if (!(modules[static_cast<size_t>(r) * width + c] & 1))
                continue;
            for (int y = 0; y < rowHeight; ++y) {
                // Each module row is repeated rowHeight times down the image, offset by the top
                // quiet zone.
                uint8_t* line = &image.pixels[static_cast<size_t>(quiet + r * rowHeight + y) * image.width];
                std::memset(line + quiet + c * moduleSize, 0, moduleSize);
            }
        }
    return image;
}

static std::string ToString(const ZXing::ByteArray& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// ZXing is limited to PDF417, tries harder and does not rotate, so the symbol is expected upright.
Decoded DecodeGray(const GrayImage& image) {
    Decoded decoded;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::PDF417);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    auto result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid()) {
        // Both an invalid result with no error and an error with an empty message fall back to the
        // same fixed text, so error is never empty when ok is false.
        decoded.error = result.error() ? result.error().msg() : std::string("no symbol found");
        if (decoded.error.empty())
            decoded.error = "no symbol found";
        return decoded;
    }
    decoded.ok = true;
    decoded.bytes = ToString(result.bytes());
    decoded.hasEci = result.hasECI();
    // ECI bytes are copied only when ZXing reports ECI; otherwise bytesEci keeps its default.
    if (decoded.hasEci)
        decoded.bytesEci = ToString(result.bytesECI());
    decoded.ecLevel = result.ecLevel();
    decoded.sequenceIndex = result.sequenceIndex();
    decoded.sequenceSize = result.sequenceSize();
    decoded.sequenceId = result.sequenceId();
    return decoded;
}

Decoded DecodeModules(const uint8_t* modules, int rows, int width) {
    return DecodeGray(RenderModules(modules, rows, width));
}

// Reads width*height pixels, each channels bytes apart, from a packed buffer with no row padding.
GrayImage ToGray(const uint8_t* pixels, int width, int height, int channels) {
    GrayImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint8_t* p = pixels + i * channels;
        image.pixels[i] =
            channels >= 3 ? static_cast<uint8_t>((p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000) : p[0];
    }
    return image;
}

bool ReadPngGray(const std::string& path, GrayImage& image, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        if (error)
            *error = png.message;
        return false;
    }
    // Asking libpng for GRAY makes it convert any colour type to one byte per pixel.
    png.format = PNG_FORMAT_GRAY;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    // A stride of 0 lets libpng use the packed row width that PNG_IMAGE_SIZE assumed.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        if (error)
            *error = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

} // namespace quarry::testsupport
