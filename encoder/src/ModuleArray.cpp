// The module array: a result's modules copied out one byte per module.
#include "ModuleArray.h"

#include "Pdf417Result.h"

#include <quarry/com/ComObjectImpl.h>

#include <array>
#include <cstddef>
#include <cstring>

namespace vantrel2::pdf417encode {

namespace {

using ByteModules = std::array<unsigned char, 8>;

// For every byte of a packed matrix row its eight modules, first module from the highest bit.
constexpr std::array<ByteModules, 256> MakeUnpackTable() {
    std::array<ByteModules, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            table[byte][bit] = static_cast<unsigned char>((byte >> (7 - bit)) & 1);
    return table;
}

constexpr std::array<ByteModules, 256> kUnpackTable = MakeUnpackTable();

// Copies the packed matrix of our own result eight modules at a time.
void UnpackMatrix(const Pdf417Result& result, int height, int width, unsigned char* out) {
    const unsigned char* packed = result.Matrix();
    const int bytesPerRow = result.BytesPerRow();
    const int wholeBytes = width / 8;
    for (int r = 0; r < height; ++r, packed += bytesPerRow) {
        for (int b = 0; b < wholeBytes; ++b, out += 8)
            std::memcpy(out, kUnpackTable[packed[b]].data(), 8);
        for (int c = wholeBytes * 8; c < width; ++c)
            *out++ = kUnpackTable[packed[wholeBytes]][c % 8];
    }
}

// Any other implementation of the module grid, one module at a time.
void CopyModules(I2DBitPattern& pattern, int height, int width, unsigned char* out) {
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            *out++ = pattern.GetModule(r, c) ? 1 : 0;
}

} // namespace

void BuildModuleArray(IPdf417Result* encodeResult, ModuleBuffer& buffer, int& rows, int& width) {
    rows = 0;
    width = 0;
    buffer.reset(nullptr);
    if (encodeResult == nullptr)
        return;

    // The query's reference is dropped however the copy ends, a failed allocation included.
    ComPtr<I2DBitPattern> pattern;
    encodeResult->QueryInterface(IID_I2DBitPattern, pattern.ReceiveVoid());
    if (!pattern)
        return;
    const int height = pattern->GetHeight();
    const int modulesPerRow = pattern->GetWidth();
    if (height <= 0 || modulesPerRow <= 0)
        return;
    buffer.reset(new unsigned char[static_cast<std::size_t>(height) * modulesPerRow]);
    if (const auto* result = dynamic_cast<const Pdf417Result*>(pattern.Get()))
        UnpackMatrix(*result, height, modulesPerRow, buffer.get());
    else
        CopyModules(*pattern.Get(), height, modulesPerRow, buffer.get());
    rows = height;
    width = modulesPerRow;
}

} // namespace vantrel2::pdf417encode
