// Independent read-back for tests: symbols are decoded with zxing-cpp, never with our own code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarry::testsupport {

struct Decoded {
    bool ok = false;
    std::string error;    // why nothing was decoded
    std::string bytes;    // content bytes as the decoder hands them out (ECI markers removed)
    std::string bytesEci; // content following the ECI protocol (\NNNNNN markers), empty when no ECI
    bool hasEci = false;
    std::string ecLevel;    // error-correction level as the decoder reports it
    int sequenceIndex = -1; // Macro PDF417 segment index, -1 when none
    int sequenceSize = -1;  // Macro PDF417 segment count, -1 when none, 0 when unknown
    std::string sequenceId; // Macro PDF417 file id
};

// An 8-bit grey image, 0 black and 255 white, row after row.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Draws a module array (one byte per module, 1 dark) as a grey image with square-ish modules:
// moduleSize pixels wide, moduleSize * rowHeightFactor pixels high, and a light quiet zone of
// quietModules modules on every side.
GrayImage RenderModules(const uint8_t* modules, int rows, int width, int moduleSize = 3,
                        int rowHeightFactor = 3, int quietModules = 2);

// Decodes a PDF417 symbol in a grey image.
Decoded DecodeGray(const GrayImage& image);

// Renders and decodes a module array.
Decoded DecodeModules(const uint8_t* modules, int rows, int width);

// Reads a PNG file of any colour type with libpng into grey; false when it cannot be read.
bool ReadPngGray(const std::string& path, GrayImage& image, std::string* error = nullptr);

// Converts RGB(A) pixels (as 8-bit channels) into grey.
GrayImage ToGray(const uint8_t* pixels, int width, int height, int channels);

} // namespace quarry::testsupport
