// Read-back of the control's outputs for its tests: a fresh temporary folder, direct runs of the
// independent readers (no shell), image files turned into grey pixels and decoded with zxing-cpp.
#pragma once

#include <quarry/Decode.h>

#include <string>
#include <vector>

namespace quarrywidget_test {

// A new folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

std::vector<unsigned char> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

// An image as 8-bit RGB pixels, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels; // r, g, b for each pixel
};

// Converts an image file to RGB pixels with an independent program: "png" (libpng), "bmp"
// (ImageMagick), "svg" (rsvg-convert), "eps" (Ghostscript), "emf" (emf2svg, then rsvg-convert),
// "wmf" (libwmf's wmf2gd, 3000 pixels wide). False with a message when a step fails.
bool ReadBackRgb(const std::string& kind, const std::string& path, RgbImage& image, std::string& message);

// How the bars of an image look: every pixel counted as near black, near red or other.
struct BarColours {
    size_t black = 0;
    size_t red = 0;
};
BarColours CountBarColours(const RgbImage& image);

// Decodes an RGB image: dark (any colour far from white) becomes black.
std::string DecodeRgb(const RgbImage& image);

// Binarises at mid-grey, adds a white quiet zone and decodes: the bytes, or "!" and the reason.
std::string DecodeImage(const quarry::testsupport::GrayImage& image);

} // namespace quarrywidget_test
