// zint's PDF417 encoder, the yardstick of the side-by-side benchmark: the same data bytes, error
// correction level 5, automatic size, PNG at 2 pixels per module with rows of 6 pixels.
#pragma once

#include <string>

struct zint_symbol;

namespace quarry::bench {

class ZintSymbol {
public:
    explicit ZintSymbol(std::string bytes);
    ~ZintSymbol();
    ZintSymbol(const ZintSymbol&) = delete;
    ZintSymbol& operator=(const ZintSymbol&) = delete;

    // Encodes the bytes afresh; returns zint's status (0 or a warning below 5 is success).
    int Encode();
    // Writes the last encoded symbol as a PNG file; returns zint's status.
    int WritePng(const std::string& path);
    const char* error() const; // zint's text for the last failure
    int rows() const;
    int columns() const; // data columns

private:
    std::string m_bytes;
    zint_symbol* m_symbol;
};

} // namespace quarry::bench
