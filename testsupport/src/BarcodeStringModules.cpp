/*
 * Turns a barcode string back into a module grid. SplitLines breaks the text at a separator, or
 * CutLines cuts it into fixed widths. ModulesFromBarcodeString then checks the line count against
 * the rows, and each line's width and characters. It spreads each hex digit's four bits down one
 * column. The first failed check returns the grid with an error set.
 */
#include "quarry/BarcodeStringModules.h"

namespace quarry::testsupport {

namespace {

int HexValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

// Lines of `width` characters one after the other.
std::vector<std::string> CutLines(const std::string& text, int width) {
    std::vector<std::string> lines;
    // The empty() test makes an empty text give one empty line rather than none, so the row check
    // and lines.front() below always have a line.
    for (size_t start = 0; start < text.size() || lines.empty(); start += static_cast<size_t>(width))
        lines.push_back(text.substr(start, static_cast<size_t>(width)));
    return lines;
}

} // namespace

std::vector<std::string> SplitLines(const std::string& text, const std::string& separator) {
    if (separator.empty())
        return {text};
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        // A text ending in the separator yields a trailing empty line, e.g. "AB\r\n" gives "AB"
        // and "".
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            return lines;
        start = end + separator.size();
    }
}

BarcodeStringModules ModulesFromBarcodeString(const std::string& text, const std::string& separator, int rows,
                                              int width) {
    BarcodeStringModules grid;
    if (separator.empty() && width <= 0) {
        grid.error = "no separator and no width";
        return grid;
    }
    const std::vector<std::string> lines =
        separator.empty() ? CutLines(text, width) : SplitLines(text, separator);
    // Both splitters return at least one line, so front() has an element.
    grid.width = width > 0 ? width : static_cast<int>(lines.front().size());
    grid.rows = rows > 0 ? rows : 4 * static_cast<int>(lines.size());
    // Rounds up: 10 rows need 3 lines, the last carrying rows 8 and 9.
    if (static_cast<int>(lines.size()) != (grid.rows + 3) / 4) {
        grid.error = "line count does not fit the rows";
        return grid;
    }
    grid.modules.assign(static_cast<size_t>(grid.rows) * grid.width, 0);
    for (size_t line = 0; line < lines.size(); ++line) {
        if (static_cast<int>(lines[line].size()) != grid.width) {
            grid.error = "ragged lines";
            return grid;
        }
        for (int column = 0; column < grid.width; ++column) {
            const int value = HexValue(lines[line][column]);
            if (value < 0) {
                grid.error = "not a hexadecimal digit";
                return grid;
            }
            for (int bit = 0; bit < 4 && static_cast<int>(line) * 4 + bit < grid.rows; ++bit)
                grid.modules[(line * 4 + bit) * grid.width + column] = (value >> (3 - bit)) & 1;
        }
    }
    return grid;
}

} // namespace quarry::testsupport
