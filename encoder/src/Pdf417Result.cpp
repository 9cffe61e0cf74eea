// The result object and its module matrix.
#include "Pdf417Result.h"

#include "CodewordPatterns.h"

#include <cstdint>

namespace vantrel2::pdf417encode {

namespace {

constexpr std::uint32_t kStartPattern = 0x1FEA8; // 11111111010101000
constexpr int kStartModules = 17;
constexpr std::uint32_t kStopPattern = 0x3FA29; // 111111101000101001
constexpr int kStopModules = 18;

} // namespace

Pdf417Result::Pdf417Result(int securityLevel, int numRows, int numCols, double aspectRatio, bool compact,
                           double yHeight)
    : securityLevel(securityLevel), numRows(numRows), numCols(numCols), aspectRatio(aspectRatio),
      compact(compact), yHeight(yHeight) {}

Pdf417Result::~Pdf417Result() {
    delete[] matrix;
}

bool Pdf417Result::GetModule(int row, int column) {
    const int bit = row * BytesPerRow() * 8 + column;
    return (matrix[bit / 8] >> (7 - bit % 8)) & 1;
}

// ORs the pattern (first module in its highest bit) into the matrix at the cursor. The pattern is
// lined up in a 32-bit window that starts at the cursor's byte; at most 18 + 7 bits are used, so it
// lands in three or four whole bytes.
void Pdf417Result::WritePattern(std::uint32_t pattern, int modules) {
    const int shift = cursor % 8;
    const std::uint32_t window = pattern << (32 - modules - shift);
    unsigned char* bytes = matrix + cursor / 8;
    const int touched = (shift + modules + 7) / 8;
    for (int i = 0; i < touched; ++i)
        bytes[i] |= static_cast<unsigned char>(window >> (24 - 8 * i));
    cursor += modules;
}

// Row indicators (ISO/IEC 15438): each row of a group of three carries two of the row count, the
// level and the column count, so a reader learns all three from any three consecutive rows.
int Pdf417Result::LeftIndicator(int row) const {
    const int group = 30 * (row / 3);
    switch (row % 3) {
    case 0:
        return group + (numRows - 1) / 3;
    case 1:
        return group + 3 * securityLevel + (numRows - 1) % 3;
    default:
        return group + numCols - 1;
    }
}

int Pdf417Result::RightIndicator(int row) const {
    const int group = 30 * (row / 3);
    switch (row % 3) {
    case 0:
        return group + numCols - 1;
    case 1:
        return group + (numRows - 1) / 3;
    default:
        return group + 3 * securityLevel + (numRows - 1) % 3;
    }
}

void Pdf417Result::BuildModuleMatrix(const int* codewords) {
    width = SymbolWidth(numCols, compact);
    const int bytesPerRow = BytesPerRow();
    delete[] matrix;
    matrix = new unsigned char[static_cast<std::size_t>(numRows) * bytesPerRow]();

    int k = 0;
    for (int row = 0; row < numRows; ++row) {
        const std::uint32_t* cluster = kCodewordPatterns[row % 3];
        cursor = row * bytesPerRow * 8;
        WritePattern(kStartPattern, kStartModules);
        WritePattern(cluster[LeftIndicator(row)], kPatternModules);
        for (int column = 0; column < numCols; ++column)
            WritePattern(cluster[codewords[k++]], kPatternModules);
        if (compact) {
            WritePattern(1, 1);
        } else {
            WritePattern(cluster[RightIndicator(row)], kPatternModules);
            WritePattern(kStopPattern, kStopModules);
        }
    }
}

} // namespace vantrel2::pdf417encode
