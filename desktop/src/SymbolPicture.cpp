#include "SymbolPicture.h"

#include <quarry/gdi/EmfRecords.h>
#include <quarry/gdi/Gdi.h>

#include <climits>
#include <cstddef>
#include <map>
#include <utility>

namespace {

using namespace quarry::gdi::emf;

constexpr size_t kHeaderMinimum = 88;
// Far more than a symbol has (90 rows, 583 modules in a row), few enough to hold as bytes.
constexpr int64_t kMostModulesInALine = 4096;

// A filled rectangle in logical units (x and y of its corner, its signed extents) and its colour.
struct Fill {
    int32_t x, y, cx, cy;
    uint32_t color;
};

class RecordReader {
public:
    explicit RecordReader(const std::vector<unsigned char>& bytes) : m_bytes(bytes) {}
    uint32_t U32(size_t at) const {
        return static_cast<uint32_t>(m_bytes[at]) | static_cast<uint32_t>(m_bytes[at + 1]) << 8 |
               static_cast<uint32_t>(m_bytes[at + 2]) << 16 | static_cast<uint32_t>(m_bytes[at + 3]) << 24;
    }
    int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
    size_t Size() const { return m_bytes.size(); }

private:
    const std::vector<unsigned char>& m_bytes;
};

// The fills of the picture in drawing order, with the frame; false for anything a symbol picture
// does not hold (another mapping mode, other drawing, a record that runs past the end).
bool ReadFills(const RecordReader& records, int32_t frame[4], std::vector<Fill>& fills) {
    if (records.Size() < kHeaderMinimum || records.U32(0) != kEmrHeader || records.U32(40) != kEmfSignature)
        return false;
    for (int i = 0; i < 4; ++i)
        frame[i] = records.I32(24 + 4 * i);
    std::map<uint32_t, uint32_t> brushes; // handle-table slot to colour
    uint32_t color = 0xFFFFFF;            // the stock white brush
    bool himetric = false;
    for (size_t at = records.U32(4); at + 8 <= records.Size();) {
        const uint32_t type = records.U32(at);
        const uint32_t size = records.U32(at + 4);
        if (size < 8 || size % 4 != 0 || size > records.Size() - at)
            return false;
        if (type == kEmrEof)
            return himetric;
        if (type == kEmrSetMapMode && size >= 12) {
            himetric = records.U32(at + 8) == static_cast<uint32_t>(MM_HIMETRIC);
        } else if (type == kEmrCreateBrushIndirect && size >= 24) {
            brushes[records.U32(at + 8)] = records.U32(at + 16);
        } else if (type == kEmrSelectObject && size >= 12) {
            const uint32_t slot = records.U32(at + 8);
            const auto brush = brushes.find(slot);
            if (brush == brushes.end() && slot != kStockWhiteBrush)
                return false;
            color = brush == brushes.end() ? 0xFFFFFF : brush->second;
        } else if (type == kEmrBitBlt && size >= kBitBltSize && records.U32(at + 40) == kPatCopy) {
            fills.push_back(Fill{records.I32(at + 24), records.I32(at + 28), records.I32(at + 32),
                                 records.I32(at + 36), color});
        } else if (type != kEmrDeleteObject) {
            return false;
        }
        at += size;
    }
    return false; // no end record
}

// Places each module fill in the grid that the first of them and the frame give. Lengths are
// taken in 64 bits: the fills' fields come from outside and may hold any 32-bit value.
bool PlaceModules(const std::vector<Fill>& fills, const int32_t frame[4], SymbolPicture& picture) {
    const Fill& background = fills[0];
    const Fill& first = fills[1];
    const int64_t frameWidth = static_cast<int64_t>(frame[2]) - frame[0];
    const int64_t frameHeight = static_cast<int64_t>(frame[3]) - frame[1];
    const int64_t moduleWidth = first.cx;
    const int64_t moduleHeight = -static_cast<int64_t>(first.cy);
    // y grows upward in hundredths of a millimetre: the symbol lies below the origin.
    if (background.x != 0 || background.y != 0 || background.cx != frameWidth ||
        background.cy != -frameHeight || moduleWidth <= 0 || moduleHeight <= 0 || moduleHeight > INT_MAX ||
        frameWidth % moduleWidth != 0 || frameHeight % moduleHeight != 0 ||
        frameWidth / moduleWidth > kMostModulesInALine || frameHeight / moduleHeight > kMostModulesInALine)
        return false;
    picture.moduleWidth = static_cast<int>(moduleWidth);
    picture.moduleHeight = static_cast<int>(moduleHeight);
    picture.width = static_cast<int>(frameWidth / moduleWidth);
    picture.rows = static_cast<int>(frameHeight / moduleHeight);
    picture.backgroundColor = background.color;
    picture.barColor = first.color;
    picture.modules.assign(static_cast<size_t>(picture.rows) * picture.width, 0);
    for (size_t i = 1; i < fills.size(); ++i) {
        const Fill& fill = fills[i];
        const int64_t left = fill.x;
        const int64_t down = -static_cast<int64_t>(fill.y);
        if (fill.cx != first.cx || fill.cy != first.cy || fill.color != first.color ||
            left % moduleWidth != 0 || down % moduleHeight != 0)
            return false;
        const int64_t column = left / moduleWidth;
        const int64_t row = down / moduleHeight;
        if (column < 0 || column >= picture.width || row < 0 || row >= picture.rows)
            return false;
        picture.modules[static_cast<size_t>(row) * picture.width + static_cast<size_t>(column)] = 1;
    }
    return true;
}

} // namespace

bool ReadSymbolPicture(const std::vector<unsigned char>& emf, SymbolPicture& picture) {
    int32_t frame[4] = {};
    std::vector<Fill> fills;
    // A symbol always has dark modules (its start pattern), so a picture without them is not one.
    if (!ReadFills(RecordReader(emf), frame, fills) || fills.size() < 2)
        return false;
    SymbolPicture read;
    if (!PlaceModules(fills, frame, read))
        return false;
    picture = std::move(read);
    return true;
}

int DotsAtResolution(int length, int dotsPerInch) {
    if (length <= 0 || dotsPerInch <= 0)
        return 1;
    // The snapped length of d dots is d * 2.54 * 1000 / resolution, cut toward zero.
    int64_t dots = static_cast<int64_t>(length) * dotsPerInch / 2540;
    if (dots < 1)
        dots = 1;
    while (static_cast<int64_t>(static_cast<double>(dots) * 2.54 * 1000.0 / dotsPerInch) < length)
        ++dots;
    return dots > INT_MAX ? INT_MAX : static_cast<int>(dots);
}
