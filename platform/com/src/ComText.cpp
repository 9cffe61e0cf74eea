/*
 * Converts UTF-16 text (NUL-terminated or std::u16string) to and from UTF-8, compares UTF-16
 * strings with only ASCII letters folded, and builds BSTRs. Unpaired surrogates and malformed byte
 * sequences become U+FFFD. AppendUtf8 is the only encoder. It relies on its code point being at
 * most 0x10FFFF, which ToUtf8 ensures because a combined surrogate pair cannot exceed that.
 */
#include "ComText.h"

namespace quarry::com {

size_t TextLength(const OLECHAR* text) {
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    return length;
}

std::u16string ToU16(const OLECHAR* text) {
    return text ? std::u16string(text, TextLength(text)) : std::u16string();
}

// The sequence length follows the code point's size. U+00E9 is below 0x800, so it becomes 0xC3
// 0xA9: the lead byte carries the top 5 bits and the continuation byte the low 6.
static void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string ToUtf8(const std::u16string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            // A high unit followed by a low unit combine into one code point, and the low unit is
            // consumed here. For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
            // 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = 0xFFFD;
        }
        AppendUtf8(out, code);
    }
    return out;
}

std::u16string FromUtf8(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t code = 0;
        char32_t minimum = 0;
        if (lead < 0x80) {
            code = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        } else {
            // A continuation byte (10xxxxxx) in the lead position, or any byte from 0xF8 up, gives
            // one U+FFFD for that single byte.
            out += u'\xFFFD';
            ++i;
            continue;
        }
        size_t j = 1;
        bool valid = true;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= text.size() || (static_cast<unsigned char>(text[i + j]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
        }
        // Overlong forms are rejected, as are values above U+10FFFF and encoded surrogates. For
        // example, C0 80 decodes to 0, which is below the 0x80 minimum for a two-byte sequence.
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            out += u'\xFFFD';
            // j counts the bytes taken. A broken sequence stops at the first byte that is not a
            // continuation, and that byte is read again as a new lead. So E2 41 gives U+FFFD
            // followed by 'A'.
            i += valid ? j : j; // skip the lead and the continuation bytes seen
            continue;
        }
        i += j;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

char16_t FoldCase(char16_t c) {
    // Only a through z map to A through Z; every other unit, including non-ASCII letters, is
    // compared unchanged.
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
}

bool EqualNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

// Strings are ordered by folded code unit, and a string that is a prefix of the other sorts first,
// so "ab" sorts before "ABC".
bool LessNoCase(const std::u16string& a, const std::u16string& b) {
    const size_t common = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < common; ++i) {
        const char16_t x = FoldCase(a[i]);
        const char16_t y = FoldCase(b[i]);
        if (x != y)
            return x < y;
    }
    return a.size() < b.size();
}

BSTR MakeBstr(const std::u16string& text) {
    // Lengths above 0x3FFFFFF0 are refused before the narrowing cast to UINT, and they give null
    // just as running out of memory does.
    if (text.size() > 0x3FFFFFF0u)
        return nullptr;
    return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

} // namespace quarry::com
