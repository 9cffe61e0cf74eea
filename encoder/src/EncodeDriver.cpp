// The encoder's single entry below the exports: escapes and runs, then the symbol layout.
#include "EncodeDriver.h"

#include "EscapeScanner.h"
#include "SymbolLayout.h"

namespace vantrel2::pdf417encode {

int EncodeCodewords(const unsigned char* data, int length, const EncodeOptions* options,
                    IPdf417Result** encodeResult) {
    // The codeword array has exactly the room of the largest symbol: after the layout it holds
    // every codeword of the symbol.
    int codewords[kMaxCodewords];
    int macro[kMaxCodewords];
    int count = 1;
    int macroCount = 0;
    const EncoderStatus scanStatus = ScanInput(data, length, codewords, count, macro, macroCount);
    if (scanStatus != kStatusOk)
        return PublicStatus(scanStatus);
    SymbolLayout layout(options->securityLevel, options->numCols, options->numRows, options->aspectRatio,
                        options->yHeight, options->compact);
    return PublicStatus(layout.Build(codewords, count, macro, macroCount, encodeResult));
}

} // namespace vantrel2::pdf417encode
