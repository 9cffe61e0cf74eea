// Text helpers shared by the COM runtime's sources (not exported): UTF-16 <-> UTF-8, ASCII case
// folding and comparison of UTF-16 text, and BSTR construction from std::u16string.
#pragma once

#include "quarry/com/OleAutomation.h"

#include <string>

namespace quarry::com {

// Length of a NUL-terminated UTF-16 string (0 for null).
size_t TextLength(const OLECHAR* text);

// A std::u16string of a NUL-terminated text (empty for null).
std::u16string ToU16(const OLECHAR* text);

// UTF-16 -> UTF-8 (unpaired surrogates become U+FFFD) and back (bad bytes become U+FFFD).
std::string ToUtf8(const std::u16string& text);
std::u16string FromUtf8(const std::string& text);

// ASCII-only case folding, as registry and dispatch names compare.
char16_t FoldCase(char16_t c);
bool EqualNoCase(const std::u16string& a, const std::u16string& b);
bool LessNoCase(const std::u16string& a, const std::u16string& b);

// The value of a hexadecimal digit of either case; -1 for any other character. Inline: the
// registry store reads a large value's data a digit at a time.
inline int HexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// A new BSTR holding text (null when memory runs out).
BSTR MakeBstr(const std::u16string& text);

} // namespace quarry::com
