// The texts of the encoder's statuses.
#include "EncodeOptions.h"
#include "quarrycore4.h"

namespace {

using namespace vantrel2::pdf417encode;

// Indexed by stage number less kStatusCapacity.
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

static_assert(sizeof(kMessages) / sizeof(kMessages[0]) == kStatusSizeCombination, "one text per status");

const char kUnspecified[] = "Unspecified error.";

const char kOutOfMemory[] = "There is not enough memory to encode the data.";

} // namespace

QUARRYCORE4_API const char* PDF417GetErrorMessage(int errorCode) {
    const unsigned code = static_cast<unsigned>(errorCode);
    if (errorCode == PDF417_E_OUTOFMEMORY)
        return kOutOfMemory;
    // Bits 29 to 31 are not looked at, so 0x00500003 names the same failure as 0x80500003.
    if (((code >> 16) & 0x1FFFu) != FACILITY_PDF417)
        return kUnspecified;
    const int n = static_cast<int>(code & 0xFFFFu);
    if (n < kStatusCapacity || n > kStatusSizeCombination)
        return kUnspecified;
    return kMessages[n - kStatusCapacity];
}
