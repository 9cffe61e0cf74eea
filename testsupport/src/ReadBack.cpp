/*
 * Reads an image file back as pixels and decodes it, so an exported symbol can be checked.
 * ReadBackRgb runs external converters that leave a PNG next to the source, ReadPngRgb loads that
 * PNG as RGB, ToGray and WithMargin prepare the pixels, and DecodeBinarized thresholds and decodes
 * them. ReadBackAndDecode chains these steps and marks failure with a leading "!".
 */
#include "quarry/ReadBack.h"

#include <png.h>

#include <algorithm>

#include "quarry/TestFiles.h"

namespace quarry::testsupport {

bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& message) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        message = png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    // When the PNG has alpha, libpng composites it over this white before dropping the alpha
    // channel, so transparent areas read as white.
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) {
        message = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

// Each kind other than png has one or two converter steps, run in order, that leave path plus
// ".readback.png". EMF goes through an SVG file first. A png source is read directly with no
// conversion.
bool ReadBackRgb(const std::string& kind, const std::string& path, RgbImage& image, std::string& message) {
    const std::string png = path + ".readback.png";
    const std::string svg = path + ".readback.svg";
    std::vector<std::vector<std::string>> steps;
    if (kind == "bmp") {
        steps.push_back({"convert", path, "PNG24:" + png});
    } else if (kind == "svg") {
        // Renders at 600 dpi on a white background so thin modules survive the rasterising.
        steps.push_back({"rsvg-convert", "-d", "600", "-p", "600", "-b", "white", "-o", png, path});
    } else if (kind == "eps") {
        steps.push_back({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m",
                         "-r600", "-sOutputFile=" + png, path});
    } else if (kind == "emf") {
        steps.push_back({"emf2svg-conv", "-i", path, "-o", svg});
        steps.push_back({"rsvg-convert", "-z", "8", "-b", "white", "-o", png, svg});
    } else if (kind == "wmf") {
        steps.push_back({"wmf2gd", "-t", "png", "--maxwidth=3000", "--maxpect", "-o", png, path});
    } else if (kind != "png") {
        message = "unknown kind " + kind;
        return false;
    }
    for (const auto& step : steps) {
        const int status = RunProgram(step);
        if (status != 0) {
            // The first nonzero status stops the chain; -1 means the program could not be started
            // or did not exit normally.
            message = step[0] + " ended with " + std::to_string(status);
            return false;
        }
    }
    return ReadPngRgb(kind == "png" ? path : png, image, message);
}

GrayImage ToGray(const RgbImage& image) {
    return ToGray(image.pixels.data(), image.width, image.height, 3);
}

// Pastes the image at (margin, margin) inside a white frame that is margin pixels wider on every
// side.
GrayImage WithMargin(const GrayImage& image, int margin) {
    GrayImage framed;
    framed.width = image.width + 2 * margin;
    framed.height = image.height + 2 * margin;
    framed.pixels.assign(static_cast<size_t>(framed.width) * framed.height, 255);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width], image.width,
                    &framed.pixels[static_cast<size_t>(y + margin) * framed.width + margin]);
    return framed;
}

// A 40-pixel white margin gives the symbol a quiet zone even if the converter cropped tightly.
// Pixels darker than threshold become black and all others white.
std::string DecodeBinarized(const GrayImage& image, int threshold) {
    constexpr int kMargin = 40;
    GrayImage binary = WithMargin(image, kMargin);
    for (uint8_t& pixel : binary.pixels)
        pixel = pixel < threshold ? 0 : 255;
    const Decoded decoded = DecodeGray(binary);
    // Success returns the decoded bytes; failure returns the decoder's message prefixed with "!".
    return decoded.ok ? decoded.bytes : "!" + decoded.error;
}

std::string ReadBackAndDecode(const std::string& kind, const std::string& path) {
    RgbImage image;
    std::string message;
    if (!ReadBackRgb(kind, path, image, message))
        return "!" + message;
    return DecodeBinarized(ToGray(image));
}

} // namespace quarry::testsupport
