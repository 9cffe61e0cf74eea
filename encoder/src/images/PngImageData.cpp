#include "images/PngImageData.h"

#include <algorithm>

namespace vantrel2::pdf417encode {

namespace {

// Each symbol row is rowHeight equal pixel rows. Its first pixel row goes with filter None, every
// repeat with filter Up, which turns it into zeros. Deflate works on runs of equal bytes: the
// first byte of a run as a literal, the rest as matches one byte back. A first pixel row also
// copies stretches of modules seen before (repeated codewords, the start and stop patterns)
// from earlier rows within deflate's window.
constexpr unsigned char kFilterNone = 0;
constexpr unsigned char kFilterUp = 2;
constexpr unsigned char kDarkPixel = 0;
constexpr unsigned char kLightPixel = 1;
// Stretches are found by their first 16 modules; a copy takes at least as many, and at least as
// many bytes: a shorter one costs more than the runs it replaces.
constexpr int kKeyModules = 16;
constexpr uint32_t kKeyMask = (1u << kKeyModules) - 1;
constexpr int kMinCopyBytes = 16;
constexpr int kTableBits = 14;
static_assert(kModuleMatchTableSize == 1 << kTableBits, "one table size");

// count bytes as matches at one distance, none longer than deflate allows. A rest shorter than a
// match never remains: the match before it leaves room. count is 0 or at least kMinMatch.
void PutMatches(DeflateWriter& tokens, uint64_t count, int distance) {
    while (count > 0) {
        uint64_t length = count;
        if (count > kMaxMatch)
            length = count - kMaxMatch < kMinMatch ? count - kMinMatch : kMaxMatch;
        tokens.Match(static_cast<int>(length), distance);
        count -= length;
    }
}

// A run of count bytes of one value: one literal, then matches one byte back.
void PutRun(DeflateWriter& tokens, unsigned value, uint64_t count) {
    tokens.Literal(value);
    if (count - 1 >= kMinMatch)
        return PutMatches(tokens, count - 1, 1);
    for (--count; count > 0; --count)
        tokens.Literal(value);
}

// The tokens of the image data, and the checksum of the bytes they stand for.
class ImageTokens {
public:
    explicit ImageTokens(DeflateWriter& writer) : m_writer(writer) {}
    void Run(unsigned value, uint64_t count) {
        m_adler.Add(value, count);
        PutRun(m_writer, value, count);
    }
    void Copy(int distance, uint64_t count) { PutMatches(m_writer, count, distance); }
    void Checksum(unsigned value, uint64_t count) { m_adler.Add(value, count); }
    uint32_t adler() const { return m_adler.value(); }

private:
    DeflateWriter& m_writer;
    RunAdler32 m_adler;
};

// Walks every byte of the image data, handing the tokens runs, copies and checksums in order.
class ImageWalker {
public:
    ImageWalker(const SymbolPixels& image, uint32_t* table, ImageTokens& tokens)
        : m_image(image), m_table(table), m_tokens(tokens),
          m_lineBytes(static_cast<int64_t>(image.width) * image.pixelsPerModule + 1),
          m_rowBytes(m_lineBytes * image.rowHeight), m_columnBits(BitsFor(image.width)),
          m_findCopies(m_columnBits + BitsFor(image.rows) < 32) {}

    void Walk() {
        std::fill(m_table, m_table + kModuleMatchTableSize, 0);
        for (int row = 0; row < m_image.rows; ++row) {
            if (row > 0 && CopyRow(row))
                continue;
            FirstLine(row);
            if (m_image.rowHeight > 1)
                UpLine();
            if (m_image.rowHeight > 2)
                RepeatUpLines(m_image.rowHeight - 2);
        }
        Flush();
    }

private:
    const unsigned char* Row(int row) const {
        return m_image.modules + static_cast<size_t>(row) * m_image.width;
    }
    static unsigned Pixel(unsigned char module) { return (module & 1) ? kDarkPixel : kLightPixel; }

    // Joins touching runs of one value (a dark last module and the next filter byte None, say).
    void Add(unsigned value, uint64_t count) {
        if (m_count > 0 && value != m_value)
            Flush();
        m_value = value;
        m_count += count;
    }
    void Flush() {
        if (m_count > 0)
            m_tokens.Run(m_value, m_count);
        m_count = 0;
    }

    // A symbol row like the one before, within deflate's window, is one copy of all its pixel
    // rows: what keeps narrow images small, whose rows are a few bytes each.
    bool CopyRow(int row) {
        const unsigned char* modules = Row(row);
        const unsigned char* previous = Row(row - 1);
        if (m_rowBytes > kMaxDistance || m_rowBytes < kMinMatch)
            return false;
        for (int column = 0; column < m_image.width; ++column)
            if (((modules[column] ^ previous[column]) & 1) != 0)
                return false;
        Flush();
        m_tokens.Copy(static_cast<int>(m_rowBytes), static_cast<uint64_t>(m_rowBytes));
        m_tokens.Checksum(kFilterNone, 1);
        ChecksumModules(modules, m_image.width);
        ChecksumUpLines(m_image.rowHeight - 1);
        return true;
    }

    void UpLine() {
        Add(kFilterUp, 1);
        Add(0, static_cast<uint64_t>(m_lineBytes - 1));
    }

    // Pixel rows the same as the one before, filter byte included: one copy a row back when rows
    // are shorter than a match, so that one match covers several rows. Longer rows go row by row,
    // as matches one byte back: those cost far fewer bits than matches a row back.
    void RepeatUpLines(int count) {
        if (m_lineBytes >= kMaxMatch || count * m_lineBytes < kMinMatch) {
            for (int line = 0; line < count; ++line)
                UpLine();
            return;
        }
        Flush();
        m_tokens.Copy(static_cast<int>(m_lineBytes), static_cast<uint64_t>(count) * m_lineBytes);
        ChecksumUpLines(count);
    }

    // The bytes of count pixel rows with filter Up under a row like them: the filter byte, then zeros.
    void ChecksumUpLines(int count) {
        for (int line = 0; line < count; ++line) {
            m_tokens.Checksum(kFilterUp, 1);
            m_tokens.Checksum(0, static_cast<uint64_t>(m_lineBytes - 1));
        }
    }

    // A first pixel row, a run of equal modules or a copy at a time. Copies are looked for at the
    // start of each run only: codewords begin there.
    void FirstLine(int row) {
        Add(kFilterNone, 1);
        const unsigned char* modules = Row(row);
        uint32_t key = 0;
        for (int column = 0; column < std::min(m_image.width, kKeyModules); ++column)
            key = key << 1 | (modules[column] & 1);
        for (int column = 0; column < m_image.width;) {
            int end = column + TryCopy(row, column, key);
            if (end == column) {
                end = RunEnd(modules, column);
                Add(Pixel(modules[column]), static_cast<uint64_t>(end - column) * m_image.pixelsPerModule);
            }
            for (++column; column <= end && column < m_image.width; ++column) {
                key = NextKey(modules, column, key);
                if (column < end && BarStart(modules, column))
                    Remember(row, column, key);
            }
            column = end;
        }
    }

    int RunEnd(const unsigned char* modules, int column) const {
        const unsigned char dark = modules[column] & 1;
        int end = column + 1;
        while (end < m_image.width && (modules[end] & 1) == dark)
            ++end;
        return end;
    }

    // The key of the 16 modules from column, given that of the 16 from column - 1.
    uint32_t NextKey(const unsigned char* modules, int column, uint32_t key) const {
        const int last = column + kKeyModules - 1;
        return last < m_image.width ? (key << 1 | (modules[last] & 1)) & kKeyMask : key;
    }

    uint32_t& Slot(uint32_t key) const { return m_table[(key * 2654435761u) >> (32 - kTableBits)]; }

    // Bits that hold any number from 0 to count - 1.
    static int BitsFor(int count) {
        int bits = 0;
        while (bits < 32 && (int64_t{1} << bits) < count)
            ++bits;
        return bits;
    }

    // Codewords and the start pattern begin with a bar: copies start there only, which halves
    // the look-ups and loses next to nothing.
    static bool BarStart(const unsigned char* modules, int column) {
        return (modules[column] & 1) != 0 && (column == 0 || (modules[column - 1] & 1) == 0);
    }

    void Remember(int row, int column, uint32_t key) {
        if (m_findCopies && column + kKeyModules <= m_image.width)
            Slot(key) = (static_cast<uint32_t>(row) << m_columnBits | static_cast<uint32_t>(column)) + 1;
    }

    int64_t Offset(int row, int column) const {
        return row * m_rowBytes + int64_t{column} * m_image.pixelsPerModule;
    }

    // Copies the modules from column on from where the same key was last seen, if they match far
    // enough within deflate's window; returns the modules copied, or 0.
    int TryCopy(int row, int column, uint32_t key) {
        if (!m_findCopies || column + kKeyModules > m_image.width || !BarStart(Row(row), column))
            return 0;
        const uint32_t seen = Slot(key);
        Remember(row, column, key);
        if (seen == 0)
            return 0;
        const int fromRow = static_cast<int>((seen - 1) >> m_columnBits);
        const int fromColumn = static_cast<int>((seen - 1) & ((uint32_t{1} << m_columnBits) - 1));
        const int64_t distance = Offset(row, column) - Offset(fromRow, fromColumn);
        if (distance <= 0 || distance > kMaxDistance)
            return 0;
        const unsigned char* from = Row(fromRow);
        const unsigned char* to = Row(row);
        int length = 0;
        while (column + length < m_image.width && fromColumn + length < m_image.width &&
               ((from[fromColumn + length] ^ to[column + length]) & 1) == 0)
            ++length;
        const int64_t bytes = int64_t{length} * m_image.pixelsPerModule;
        if (length < kKeyModules || bytes < kMinCopyBytes)
            return 0;
        Flush();
        m_tokens.Copy(static_cast<int>(distance), static_cast<uint64_t>(bytes));
        ChecksumModules(to + column, length);
        return length;
    }

    void ChecksumModules(const unsigned char* modules, int count) {
        for (int at = 0; at < count;) {
            int end = at + 1;
            while (end < count && ((modules[end] ^ modules[at]) & 1) == 0)
                ++end;
            m_tokens.Checksum(Pixel(modules[at]), static_cast<uint64_t>(end - at) * m_image.pixelsPerModule);
            at = end;
        }
    }

    const SymbolPixels& m_image;
    uint32_t* m_table;
    ImageTokens& m_tokens;
    const int64_t m_lineBytes; // filter byte and pixels of one pixel row
    const int64_t m_rowBytes;  // all pixel rows of one symbol row
    const int m_columnBits;    // a table entry holds row and column side by side, plus one
    const bool m_findCopies;   // every module position fits in an entry
    unsigned m_value = 0;
    uint64_t m_count = 0;
};

} // namespace

void DeflateImageData(const SymbolPixels& image, uint32_t* matchTable, uint32_t* tokenBuffer,
                      const ByteSink& sink) {
    DeflateWriter writer(sink, tokenBuffer);
    ImageTokens tokens(writer);
    ImageWalker(image, matchTable, tokens).Walk();
    writer.Finish(tokens.adler());
}

} // namespace vantrel2::pdf417encode
