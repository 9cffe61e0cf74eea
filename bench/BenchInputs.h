// Inputs shared by the benchmarks.
#pragma once

#include <string>

namespace quarry::bench {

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

}  // namespace quarry::bench
