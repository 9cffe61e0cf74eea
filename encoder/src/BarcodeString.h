// The barcode string: the text that draws a symbol in the barcode fonts, one hexadecimal digit per
// module column of each group of four module rows.
#pragma once

namespace vantrel2::pdf417encode {

// Formats a module array (rows × width bytes, lowest bit 1 for dark) as the barcode string, with
// `separator` (null or empty: none) between lines.
// size null: returns 8 (PDF417_ERR_INVALID_ARG). buffer null: *size = bytes needed, NUL included,
// returns 0. Otherwise *size is the buffer's capacity: below the bytes needed returns 12
// (PDF417_ERR_BUFFER_TOO_SMALL) with nothing changed; else writes the string and its NUL, sets
// *size to the characters written (without the NUL) and returns 0. Negative rows or width, or
// a null module array with rows, also give 8.
int FormatFontString(const unsigned char* modules, int rows, int width, char* buffer, int* size,
                     const char* separator);

} // namespace vantrel2::pdf417encode
