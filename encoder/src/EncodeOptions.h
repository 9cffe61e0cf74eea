// The option record every front end hands to the encoder, the encoder's status numbers and the
// symbol's codeword capacity, which its stages share.
#pragma once

#include "quarrycore4.h"

namespace vantrel2::pdf417encode {

// No defaults and no checks of its own: the symbol layout clamps the values when it takes them.
struct EncodeOptions {
    int securityLevel;  // 0 to 8; 9 automatic
    double aspectRatio; // wanted height / width; below 0.1 no preference
    double yHeight;     // module height / module width
    int numCols;        // data columns; 0 automatic
    int numRows;        // rows; 0 automatic
    bool compact;       // no right row indicators, one dark module in place of the stop pattern
};

// The most codewords a symbol holds, the length descriptor, pads, Macro block and error correction
// included (ISO/IEC 15438). Every codeword array the stages fill has this many slots.
constexpr int kMaxCodewords = 928;

// Bare status numbers of the encoder's stages; EncodeCodewords makes them public statuses at the
// boundary (PublicStatus). kStatusOk is also the success of the image writers, whose failures are
// the image exports' own PDF417_ERR_ numbers.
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

// The severity and facility bits of every failed encode, as the public statuses carry them.
constexpr unsigned kStatusBase = 0x80000000u | (static_cast<unsigned>(FACILITY_PDF417) << 16);

// The public status of a stage's number: 0 for kStatusOk, otherwise kStatusBase | number.
constexpr int PublicStatus(EncoderStatus number) {
    return number == kStatusOk ? 0 : static_cast<int>(kStatusBase | static_cast<unsigned>(number));
}
static_assert(PublicStatus(kStatusCapacity) == PDF417_E_CAPACITY);
static_assert(PublicStatus(kStatusInvalidArg) == PDF417_E_INVALIDARG);
static_assert(PublicStatus(kStatusSizeTooSmall) == PDF417_E_SIZE_TOO_SMALL);
static_assert(PublicStatus(kStatusMacroMissingFields) == PDF417_E_MACRO_MISSING_FIELDS);
static_assert(PublicStatus(kStatusMacroSegCount) == PDF417_E_MACRO_SEGCOUNT);
static_assert(PublicStatus(kStatusMacroTotal) == PDF417_E_MACRO_TOTAL);
static_assert(PublicStatus(kStatusMacroOptionalField) == PDF417_E_MACRO_OPTIONAL_FIELD);
static_assert(PublicStatus(kStatusSizeCombination) == PDF417_E_SIZE_COMBINATION);

} // namespace vantrel2::pdf417encode
