// Chooses level and size, adds pads, the Macro block, the length descriptor and error
// correction, and builds the result.
#pragma once

namespace vantrel2 {
class IPdf417Result;
}

namespace vantrel2::pdf417encode {

// Score of a candidate size; lower is better.
int LayoutScore(int rows, int columns, int needed, double aspectRatio, int actual100);

class SymbolLayout {
public:
    // Stores the options clamped (see the .cpp for the rules).
    SymbolLayout(int securityLevel, int numCols, int numRows, double aspectRatio, double yHeight, bool compact);

    // codewords: 928 slots, slot 0 free, data in slots 1..count-1. macro may be null (empty block).
    // Returns 0, 1 (capacity), 3 (size too small) or 8 (size combination). On success codewords
    // holds the whole symbol and *encodeResult a new result with one reference.
    int Build(int* codewords, int count, const int* macro, int macroCount, IPdf417Result** encodeResult);

    int securityLevel;
    int numCols;
    int numRows;
    double aspectRatio;
    double yHeight;
    bool compact;
};

}  // namespace vantrel2::pdf417encode
