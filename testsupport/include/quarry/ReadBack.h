// Image files read back by programs no one here wrote, turned into pixels and decoded.
#pragma once

#include <quarry/Decode.h>

#include <string>
#include <vector>

namespace quarry::testsupport {

// An image as 8-bit RGB pixels, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // r, g, b for each pixel
};

// libpng's simplified reader, any colour type to 8-bit RGB on white.
bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& message);

// Converts an image file to RGB pixels with an independent program: "png" (libpng), "bmp"
// (ImageMagick), "svg" (rsvg-convert at 600 dpi), "eps" (Ghostscript at 600 dpi), "emf" (emf2svg,
// then rsvg-convert zoomed 8 times), "wmf" (libwmf's wmf2gd, 3000 pixels wide). Intermediate
// files go beside `path`. False with a message when a step fails.
bool ReadBackRgb(const std::string& kind, const std::string& path, RgbImage& image, std::string& message);

GrayImage ToGray(const RgbImage& image);

// A grey image with a white margin of `margin` pixels on every side (the quiet zone a printed
// symbol gets from the paper around it).
GrayImage WithMargin(const GrayImage& image, int margin);

// Binarises at `threshold` as a scanner would (renderers draw the seams between adjacent module
// shapes as faint grey lines, which decoders take for edges at high magnification), frames and
// decodes; the decoded bytes, or an error text starting with "!".
std::string DecodeBinarized(const GrayImage& image, int threshold = 128);

// ReadBackRgb, then DecodeBinarized.
std::string ReadBackAndDecode(const std::string& kind, const std::string& path);

} // namespace quarry::testsupport
