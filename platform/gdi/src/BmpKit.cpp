/*
 * Implements BmpImage: pixels are kept row by row from the top in one vector, sized only through
 * SizeFits, and WriteToFile turns them into an uncompressed bitmap stored bottom-up. WriteToFile
 * builds the two headers and, at 8 bits, the colour table in one buffer. It then converts each
 * image row into a padded row buffer, mapping 8-bit pixels through NearestColorIndex behind a
 * one-colour cache. Holds joins SizeFits and FileFits, so a caller can check a size before calling
 * SetSize and WriteToFile.
 */
#include <quarry/gdi/BmpKit.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <new>

namespace quarry::bmpkit {

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kPixelsPerMetre = 2835; // 72 dots per inch

// Closes a file left behind by a failure; the failure's reason in errno outlives the close.
struct FileCloser {
    void operator()(std::FILE* file) const {
        if (!file)
            return;
        // fclose may overwrite errno, so the reason of the fwrite that failed is saved first and
        // put back after the close.
        const int reason = errno;
        std::fclose(file);
        errno = reason;
    }
};

// Bytes of a stored pixel row, padded to four.
uint64_t RowStride(int width, int bitDepth) {
    // Example: width 5 at 24 bits is 15 bytes, rounded up to 16; at 8 bits it is 5 bytes, rounded
    // up to 8.
    const uint64_t bytes = static_cast<uint64_t>(width) * (bitDepth == 8 ? 1 : 3);
    return (bytes + 3) & ~uint64_t{3};
}

uint32_t PixelOffset(int bitDepth) {
    // 24 bits gives 14 + 40 = 54; 8 bits adds 256 four-byte table entries, giving 1078.
    return kFileHeaderSize + kInfoHeaderSize + (bitDepth == 8 ? 256 * 4 : 0);
}

// Low byte first, the byte order of every bitmap header field.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Remembers the last colour looked up: a symbol has two colours, so rows cost one search each.
class NearestIndexCache {
public:
    uint8_t IndexOf(const RgbaPixel& pixel) {
        const uint32_t key = (uint32_t{pixel.red} << 16) | (uint32_t{pixel.green} << 8) | pixel.blue;
        if (key != m_key) {
            m_key = key;
            m_index = static_cast<uint8_t>(BmpImage::NearestColorIndex(pixel.red, pixel.green, pixel.blue));
        }
        return m_index;
    }

private:
    // Keys use only the low 24 bits, so this value never matches and the first pixel always runs
    // the search.
    uint32_t m_key = 0xFFFFFFFF; // no colour has this key
    uint8_t m_index = 0;
};

} // namespace

BmpImage::BmpImage() : m_pixels(1) {}

bool BmpImage::SetBitDepth(int bits) {
    if (bits != 8 && bits != 24)
        return false;
    m_bitDepth = bits;
    return true;
}

bool BmpImage::SizeFits(int width, int height) {
    if (width <= 0 || height <= 0)
        return false;
    // The limit is (2^32 - 1) / 4 = 2^30 - 1 pixels; width * 3 + 3 bounds the 24-bit row before
    // its rounding to four.
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // Row strides and the file size must stay within the format's 32-bit fields.
    return count <= std::numeric_limits<uint32_t>::max() / 4 &&
           static_cast<uint64_t>(width) * 3 + 3 <= 0x7FFFFFFF;
}

bool BmpImage::FileFits(int width, int height, int bitDepth) {
    // Computed in 64 bits. Example: width 5, height 2 at 24 bits gives 54 + 16 * 2 = 86 bytes.
    return PixelOffset(bitDepth) + RowStride(width, bitDepth) * static_cast<uint64_t>(height) <=
           std::numeric_limits<uint32_t>::max();
}

bool BmpImage::Holds(int width, int height, int bitDepth) {
    return (bitDepth == 8 || bitDepth == 24) && SizeFits(width, height) && FileFits(width, height, bitDepth);
}

bool BmpImage::SetSize(int width, int height) {
    if (!SizeFits(width, height))
        return false;
    const uint64_t count = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
    // The new white pixels are built before the swap, so a bad_alloc leaves the old pixels, width
    // and height as they were.
    try {
        std::vector<RgbaPixel> pixels(static_cast<size_t>(count));
        m_pixels.swap(pixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    m_width = width;
    m_height = height;
    return true;
}

RgbaPixel* BmpImage::PixelAt(int x, int y) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return nullptr;
    // Row-major offset y * width + x, computed in size_t so that large images do not overflow int.
    return &m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)];
}

const RgbaPixel* BmpImage::PixelAt(int x, int y) const {
    // Shares the bounds check of the non-const overload, which only reads.
    return const_cast<BmpImage*>(this)->PixelAt(x, y);
}

const std::array<RgbaPixel, 256>& BmpImage::StandardColorTable() {
    static const std::array<RgbaPixel, 256> table = [] {
        std::array<RgbaPixel, 256> entries{};
        for (int i = 0; i < 256; ++i) {
            // Example: entry 100 is binary 01100100, so red 3 * 255 / 7 = 109, green 1 * 255 / 7 =
            // 36 and blue 0.
            entries[i].red = static_cast<BYTE>(((i >> 5) & 7) * 255 / 7);
            entries[i].green = static_cast<BYTE>(((i >> 2) & 7) * 255 / 7);
            entries[i].blue = static_cast<BYTE>((i & 3) * 255 / 3);
            entries[i].alpha = 0;
        }
        return entries;
    }();
    return table;
}

int BmpImage::NearestColorIndex(BYTE red, BYTE green, BYTE blue) {
    const auto& table = StandardColorTable();
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    // The strict < keeps the first entry on a tie; the largest distance, 3 * 255^2, fits in int.
    for (int i = 0; i < 256; ++i) {
        const int dr = int{table[i].red} - red;
        const int dg = int{table[i].green} - green;
        const int db = int{table[i].blue} - blue;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

bool BmpImage::WriteToFile(const char* fileName) const {
    if (!fileName)
        return false;
    const bool indexed = m_bitDepth == 8;
    // Checked again here because SetBitDepth can move a size accepted at 8 bits to 24 bits, whose
    // file may pass the 32-bit limit.
    if (!FileFits(m_width, m_height, m_bitDepth))
        return false;
    const uint32_t stride = static_cast<uint32_t>(RowStride(m_width, m_bitDepth));
    const uint32_t pixelOffset = PixelOffset(m_bitDepth);
    // FileFits bounds pixelOffset + imageSize by 2^32 - 1, so the uint32_t casts in the header
    // lose nothing.
    const uint64_t imageSize = static_cast<uint64_t>(stride) * static_cast<uint64_t>(m_height);

    std::vector<uint8_t> head;
    head.reserve(pixelOffset);
    head.push_back('B');
    head.push_back('M');
    Put32(head, static_cast<uint32_t>(pixelOffset + imageSize));
    Put32(head, 0); // reserved
    Put32(head, pixelOffset);
    Put32(head, kInfoHeaderSize);
    Put32(head, static_cast<uint32_t>(m_width));
    Put32(head, static_cast<uint32_t>(m_height)); // positive: rows stored bottom-up
    Put16(head, 1);                               // planes
    Put16(head, static_cast<uint32_t>(m_bitDepth));
    Put32(head, 0); // no compression
    Put32(head, static_cast<uint32_t>(imageSize));
    Put32(head, kPixelsPerMetre);
    Put32(head, kPixelsPerMetre);
    Put32(head, indexed ? 256 : 0); // colours used
    Put32(head, 0);                 // all important
    if (indexed) {
        for (const RgbaPixel& entry : StandardColorTable()) {
            head.push_back(entry.blue);
            head.push_back(entry.green);
            head.push_back(entry.red);
            head.push_back(0);
        }
    }

    // Every buffer is taken before the file is opened, so that memory running out leaves an
    // existing file as it was.
    std::vector<uint8_t> row(stride, 0);
    // The FileCloser closes the file on every early return while keeping errno.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(fileName, "wb"));
    if (!file)
        return false;
    if (std::fwrite(head.data(), 1, head.size(), file.get()) != head.size())
        return false;
    NearestIndexCache cache;
    // The last image row goes out first, matching the positive height written above.
    for (int y = m_height - 1; y >= 0; --y) {
        const RgbaPixel* pixel = &m_pixels[static_cast<size_t>(y) * static_cast<size_t>(m_width)];
        for (int x = 0; x < m_width; ++x, ++pixel) {
            if (indexed) {
                // Only the first width bytes (3 * width at 24 bits) are overwritten, so the
                // padding stays zero from the row's initialisation.
                row[x] = cache.IndexOf(*pixel);
            } else {
                row[3 * x] = pixel->blue;
                row[3 * x + 1] = pixel->green;
                row[3 * x + 2] = pixel->red;
            }
        }
        if (std::fwrite(row.data(), 1, row.size(), file.get()) != row.size())
            return false;
    }
    // Release stops the closer from closing the file a second time; fclose's result also reports a
    // failed final flush.
    return std::fclose(file.release()) == 0;
}

} // namespace quarry::bmpkit
