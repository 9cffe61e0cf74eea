// The encoder's single entry below the exports.
#pragma once

#include "EncodeOptions.h"

namespace vantrel2 {
class IPdf417Result;
}

namespace vantrel2::pdf417encode {

// Encodes `length` bytes of `data` (with tilde escapes; data[length] is a NUL). Returns 0 or
// 0x80500000 | n. On success *encodeResult holds a new result with one reference owned by the
// caller; the variable is written only once the layout stage is reached (null first).
int EncodeCodewords(const unsigned char* data, int length, const EncodeOptions* options,
                    IPdf417Result** encodeResult);

} // namespace vantrel2::pdf417encode
