// Chooses level and size, adds pads, the Macro block, the length descriptor and error
// correction, and builds the result.
#pragma once

#include "EncodeOptions.h"

namespace vantrel2 {
class IPdf417Result;
}

namespace vantrel2::pdf417encode {

// The integer part of a double, held within the int range (NaN gives 0), so that any option a
// caller hands in turns into a defined number.
int TruncateToInt(double value);

// Score of a candidate size; lower is better.
int LayoutScore(int rows, int columns, int needed, double aspectRatio, int actual100);

class SymbolLayout {
public:
    // Stores the options clamped: level to 0..9 (9 automatic), columns to 0..30, rows to 0..90
    // with 1 and 2 raised to 3, a negative (or not-a-number) aspect ratio to 0, a module height
    // ratio of 0 or below (or not a number) to 3.0.
    SymbolLayout(int securityLevel, int numCols, int numRows, double aspectRatio, double yHeight,
                 bool compact);

    // codewords: kMaxCodewords slots, slot 0 free, data in slots 1..count-1. macro may be null (empty
    // block). Returns kStatusOk, kStatusCapacity, kStatusSizeTooSmall or kStatusSizeCombination;
    // kStatusCapacity also when no automatic size can hold the codewords, and kStatusInvalidArg when
    // every size that could hold them is too far from the wanted aspect ratio, or when count is below
    // 1 or a codeword lies outside 0..928. *encodeResult is null on failure. On success codewords
    // holds the whole symbol, rows × columns codewords, and *encodeResult a new result with one
    // reference.
    EncoderStatus Build(int* codewords, int count, const int* macro, int macroCount,
                        IPdf417Result** encodeResult);

    // After Build: the symbol's level, columns, rows and actual aspect ratio.
    int securityLevel;
    int numCols;
    int numRows;
    double aspectRatio;
    double yHeight;
    bool compact;

private:
    // Step of Build: checks given sizes or searches an automatic one; fills numRows and numCols.
    EncoderStatus ChooseSize(int needed);
};

} // namespace vantrel2::pdf417encode
