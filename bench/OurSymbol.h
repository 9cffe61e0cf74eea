// Our encoder through its exports, as the side-by-side benchmark times it: error correction
// level 5, automatic size, module height 3 module widths.
#pragma once

#include "quarrycore4.h"

#include <string>
#include <vector>

namespace quarry::bench {

class OurSymbol {
public:
    // bytes: the data bytes (escaped here for the encoder). Encodes once, so that the image
    // exports have a symbol to write.
    explicit OurSymbol(const std::string& bytes);
    ~OurSymbol();
    OurSymbol(const OurSymbol&) = delete;
    OurSymbol& operator=(const OurSymbol&) = delete;

    // One whole encode: a new result, then destroyed. Returns the encoder's status.
    int Encode() const;
    // One encode and its barcode string into a buffer of the program's (lines split by "\r\n").
    int EncodeWithString();
    // Exports of the symbol encoded by the constructor. PNG: 2 pixels per module, rows of 6.
    int WritePng(const std::string& path) const;
    // SVG, EMF and EPS: modules of 0.33 mm snapped to 300 dpi.
    int WriteVector(const std::string& path, int imageType) const;
    // The symbol's pixel rows as the PNG holds them before deflate: per symbol row, the first pixel
    // row with filter byte 0, then its repeats with filter byte 2 (Up) and zeros.
    std::vector<unsigned char> FilteredRows() const;
    int rows() const;
    int columns() const; // data columns

private:
    std::string m_text;
    IPdf417Result* m_result = nullptr;
    std::vector<char> m_string;
};

} // namespace quarry::bench
