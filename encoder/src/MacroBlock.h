// The Macro PDF417 control block: parsed from the text after the "~2" escape.
#pragma once

#include "EncodeOptions.h"

#include <string>
#include <string_view>

namespace vantrel2::pdf417encode {

// Parses `block` (from the tilde of "~2" on; a NUL ends it) and appends the control block's
// codewords to `codewords` (kMaxCodewords slots) at *count, advancing it. Returns kStatusOk,
// kStatusCapacity, kStatusMacroMissingFields, kStatusMacroSegCount (segment index),
// kStatusMacroTotal or kStatusMacroOptionalField. Codewords appended before a failure stay appended.
EncoderStatus EncodeMacroBlock(std::string_view block, int* codewords, int* count);

// Cuts `text` to its first `width` characters, or puts '0's in front until it is `width` long.
void FitToWidth(std::string& text, int width);

} // namespace vantrel2::pdf417encode
