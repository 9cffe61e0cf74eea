// A barcode string read back as modules: every character is one column of four module rows, the
// top row in its highest bit ('0' to '9', 'A' to 'F').
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarry::testsupport {

// The module grid a barcode string spells.
struct BarcodeStringModules {
    int rows = 0;
    int width = 0;
    std::vector<uint8_t> modules; // rows x width, 1 dark
    std::string error;            // why the string is not a module grid; empty when it is
};

// The lines of a text with `separator` between them (the whole text when the separator is empty).
std::vector<std::string> SplitLines(const std::string& text, const std::string& separator);

// Turns the lines of a barcode string, `separator` between them, into modules. rows is the
// symbol's row count, whose last line may carry fewer than four (the bits below it are not
// read); 0 takes four rows from every line. width is the characters of a line; 0 takes the first
// line's length. An empty separator needs the width, which then cuts the lines. Lines of another
// width, a line count that does not fit rows, and characters that are not upper-case hexadecimal
// digits give an error.
BarcodeStringModules ModulesFromBarcodeString(const std::string& text, const std::string& separator,
                                              int rows = 0, int width = 0);

} // namespace quarry::testsupport
