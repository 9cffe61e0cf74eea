// Inputs shared by the benchmarks. Each is given as the data bytes themselves; EscapeForEncoder
// turns data bytes into the text our encoder takes, with the two bytes that cannot stand for
// themselves written as tilde escapes.
#pragma once

#include <random>
#include <string>

namespace quarry::bench {

inline std::string ShortText() {
    return "Hello PDF417 world!!"; // 20 characters
}

inline std::string EnglishText() {
    const std::string sentence =
        "The quick brown fox jumps over the lazy dog, while the cat sleeps by the warm fire. ";
    std::string text;
    while (text.size() < 300)
        text += sentence;
    return text.substr(0, 300);
}

inline std::string Digits() {
    std::string digits;
    for (int i = 0; i < 1000; ++i)
        digits += static_cast<char>('0' + (i * 7 + i / 13) % 10);
    return digits;
}

// 800 random bytes, NUL and '~' among them.
inline std::string RandomBytes() {
    std::mt19937 random(800);
    std::string bytes;
    for (int i = 0; i < 800; ++i)
        bytes += static_cast<char>(random() % 256);
    return bytes;
}

// 1800 characters of words, punctuation and long numbers: close to the most that fits a symbol.
inline std::string MixedText() {
    const std::string pieces[] = {
        "Order 2026-12-16 #",
        "202612160001234567890123456789012345678901 ",
        "to ACME, ",
        "Main St. 42; ",
        "id 0041446681234567890123456789012345678901 ",
        "weight 12.5kg ",
        "31415926535897932384626433832795028841971693993751 ",
    };
    std::string text;
    for (int i = 0; text.size() < 1800; ++i)
        text += pieces[i % 7];
    return text.substr(0, 1800);
}

// 2700 bytes alternating text and non-text: the segment list starts with 2700 segments that the
// merge passes fold together one by one.
inline std::string Alternating() {
    std::string text;
    for (int i = 0; i < 2700; ++i)
        text += i % 2 == 0 ? 'A' : '\x80';
    return text;
}

// Data bytes as the encoder's input text: NUL as "~@", '~' as "~~", every other byte itself.
inline std::string EscapeForEncoder(const std::string& bytes) {
    std::string text;
    for (const char byte : bytes) {
        if (byte == '\0')
            text += "~@";
        else if (byte == '~')
            text += "~~";
        else
            text += byte;
    }
    return text;
}

} // namespace quarry::bench
