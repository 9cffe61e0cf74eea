// The option record every front end hands to the encoder, and the encoder's status numbers.
#pragma once

namespace vantrel2::pdf417encode {

// No defaults and no checks of its own: the symbol layout clamps the values when it takes them.
struct EncodeOptions {
    int securityLevel;   // 0 to 8; 9 automatic
    double aspectRatio;  // wanted height / width; below 0.1 no preference
    double yHeight;      // module height / module width
    int numCols;         // data columns; 0 automatic
    int numRows;         // rows; 0 automatic
    bool compact;        // no right row indicators, one dark module in place of the stop pattern
};

// Bare status numbers of the encoder's stages; EncodeCodewords adds kStatusBase at the boundary.
enum EncoderStatus : int {
    kStatusOk = 0,
    kStatusCapacity = 1,
    kStatusInvalidArg = 2,
    kStatusSizeTooSmall = 3,
    kStatusMacroMissingFields = 4,
    kStatusMacroSegCount = 5,
    kStatusMacroTotal = 6,
    kStatusMacroOptionalField = 7,
    kStatusSizeCombination = 8,
};
constexpr unsigned kStatusBase = 0x80500000u;

}  // namespace vantrel2::pdf417encode
