// The first stage of an encode: reads the input's tilde escapes, compacts its runs of plain bytes
// and collects the data codewords and the Macro PDF417 control block, before any layout.
#pragma once

#include "EncodeOptions.h"

namespace vantrel2::pdf417encode {

// Bytes a run of plain data may hold.
constexpr int kMaxRunLength = 2701;

// Scans `length` bytes of `data`. Data codewords go to codewords[1..count-1] (slot 0 stays free
// for the length descriptor, count starts at 1), the Macro control block to macro[0..macroCount-1].
// Both arrays have kMaxCodewords slots. Returns kStatusOk, kStatusCapacity or a Macro status
// (EncodeMacroBlock).
EncoderStatus ScanInput(const unsigned char* data, int length, int* codewords, int& count, int* macro,
                        int& macroCount);

} // namespace vantrel2::pdf417encode
