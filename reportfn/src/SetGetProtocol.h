// The Set/Get protocol: a Set call encodes a text and stores its barcode string in the calling
// thread's buffer; each Get call then hands out the next piece of at most 254 characters.
#pragma once

#include "PerThreadBuffer.h"
#include "UserFunctionHost.h"

namespace vantrel2::reportfn {

// The most characters one Get hands out (the host's string limit).
constexpr int kMaxPieceLength = 254;

// The line separator of the stored barcode string.
constexpr char kLineSeparator[] = "\r\n";

// The work of both Set functions; fullSymbol 1 asks for a full symbol, 0 for a compact one.
// Parameters: text, rows, data columns, security level, aspect ratio, module height ratio; all
// but the text may be missing (automatic rows, columns and level, no aspect preference, 3.1).
// Returns UF_STATUS_OK with the piece count times 100 in the return value field,
// UF_STATUS_MISSING_TEXT, UF_STATUS_NO_BUFFER, or UF_STATUS_FAILED with the error number in the
// return value field. A failure leaves the thread's stored string and read offset as they were.
// `allocate` makes the thread's buffer on its first call (see CurrentThreadBuffer).
int EncodeSetCommon(HostParameterBlock* block, int fullSymbol, ZeroAllocator allocate = std::calloc);

// The number of Get calls that hand out a string of `length` characters: length / 254 rounded up.
int PieceCount(int length);

// Copies the next piece of the stored string into `piece` (room for kMaxPieceLength characters
// and a NUL) and advances the read offset; an exhausted string gives the empty piece and stays
// exhausted. Returns kErrorNone, or kErrorOutOfSequence when no string was stored (nothing is
// written then).
int ReadNextPiece(PerThreadBuffer& buffer, char* piece);

// The work of the Get function: UF_STATUS_OK with the next piece in the host's result buffer,
// UF_STATUS_NO_BUFFER, or UF_STATUS_FAILED with kErrorOutOfSequence in the return value field.
int GetNextPiece(HostParameterBlock* block, ZeroAllocator allocate = std::calloc);

} // namespace vantrel2::reportfn
