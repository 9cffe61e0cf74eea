// Read-back of the control's outputs for its tests. Temporary folders, program runs and the
// independent readers come from the shared test support; what is added here is how the control's
// coloured bars are counted and decoded.
#pragma once

#include <quarry/Decode.h>
#include <quarry/ReadBack.h>
#include <quarry/TestFiles.h>

#include <cstddef>
#include <string>

namespace quarrywidget_test {

using quarry::testsupport::ReadBackRgb;
using quarry::testsupport::ReadFileBytes;
using quarry::testsupport::RgbImage;
using quarry::testsupport::TempFolder;
using quarry::testsupport::WriteFileBytes;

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
