// The options of one encode as tests and fuzz targets hand them to the encoder.
#pragma once

namespace quarry::testsupport {

// The arguments of PDF417Encode after the data, in the order the call takes them. The defaults
// are the usual request: size and level chosen by the encoder, a full symbol, no aspect
// preference, modules three times as high as wide. fullSymbol stays an int because the call
// takes any int (0 compact, anything else full), and tests pass values other than 0 and 1.
struct EncodeRequest {
    int rows = 0;           // 0 automatic
    int cols = 0;           // data columns; 0 automatic
    int securityLevel = 9;  // 0 to 8; 9 automatic
    int fullSymbol = 1;     // 0: compact (no right row indicators, a one-module stop)
    double aspectRatio = 0; // wanted height / width; below 0.1 no preference
    double yHeight = 3.0;   // module height / module width
};

} // namespace quarry::testsupport
