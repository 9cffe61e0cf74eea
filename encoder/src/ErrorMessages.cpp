// The texts of the encoder's statuses.
#include "quarrycore4.h"

namespace {

const char* const kMessages[] = {
    "The data encoded exceeds the max capacity of a PDF417 symbol.",
    "invalid parameter.",
    "size parameter is too small.",
    "Missing fields in Macro PDF417 block.",
    "Invalid `SegCount' in Macro PDF417 block.",
    "Invalid `Total' in Macro PDF417 block.",
    "One of optional fields is invalid in Macro PDF417 block.",
    "Invalid size combination.",
};

const char kUnspecified[] = "Unspecified error.";

}  // namespace

QUARRYCORE4_API const char* PDF417GetErrorMessage(int errorCode) {
    const unsigned code = static_cast<unsigned>(errorCode);
    // Bits 29 to 31 are not looked at, so 0x00500003 names the same failure as 0x80500003.
    if ((code & 0x1FFF0000u) != 0x00500000u)
        return kUnspecified;
    const unsigned n = code & 0xFFFFu;
    if (n < 1 || n > 8)
        return kUnspecified;
    return kMessages[n - 1];
}
