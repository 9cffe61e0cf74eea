// Short conversions between narrow and UTF-16 text for tests that hand text to COM-style calls.
#pragma once

#include <string>

namespace quarry::testsupport {

// Each byte as the character of the same number (Latin-1), so ASCII stays as it is.
inline std::u16string Wide(const std::string& text) {
    std::u16string wide;
    for (unsigned char c : text)
        wide.push_back(static_cast<char16_t>(c));
    return wide;
}

// ASCII characters as they are, every other character as '?'.
inline std::string Narrow(const std::u16string& text) {
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return narrow;
}

} // namespace quarry::testsupport
