// A small deflate encoder for images made of long runs of equal bytes: the caller hands it
// literals and matches of its own choosing, gathered into blocks and written with dynamic Huffman
// codes built from each block's counts, inside a zlib stream.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantrel2::pdf417encode {

constexpr int kLiteralLengthSymbols = 286;
constexpr int kDistanceSymbols = 30;
constexpr int kCodeLengthSymbols = 19;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kMaxDistance = 32768;

// A canonical prefix code whose lengths follow the symbol counts, none longer than maxBits. Every
// code has at least two symbols, so that it is complete: inflate accepts nothing else.
class HuffmanCode {
public:
    void Build(const uint64_t* counts, int symbols, int maxBits);
    // A code of given lengths, such as deflate's fixed codes.
    static HuffmanCode Fixed(int symbols, const uint8_t* lengths);
    // Bits the symbols take in this code.
    uint64_t Cost(const uint64_t* counts) const;

    int symbols = 0;
    uint8_t lengths[kLiteralLengthSymbols] = {};
    uint16_t codes[kLiteralLengthSymbols] = {}; // bit-reversed, ready to go out first bit first

private:
    void AssignCodes();
};

// One code length of a block header: a length, or a run of lengths with its extra bits.
struct CodeLengthToken {
    uint8_t symbol;
    uint8_t extra;
};

// How often each literal/length and distance symbol occurs in a block.
struct TokenCounts {
    uint64_t literalLengths[kLiteralLengthSymbols] = {};
    uint64_t distances[kDistanceSymbols] = {};
};

// Where the compressed bytes go: a buffer of the caller's, handed to `full` each time it fills up
// and once more, part full, at the end.
struct ByteSink {
    unsigned char* buffer;
    size_t capacity;
    void (*full)(void* context, const unsigned char* bytes, size_t size);
    void* context;
};

// Entries a token buffer has: one block's tokens, gathered to count them before they go out.
constexpr size_t kDeflateTokenCapacity = 16384;

// A zlib stream (32 KB window, the header saying maximum compression) of blocks with dynamic
// Huffman codes built from each block's own token counts. The caller chooses the literals and
// matches; tokens holds kDeflateTokenCapacity entries.
class DeflateWriter {
public:
    DeflateWriter(const ByteSink& sink, uint32_t* tokens) : m_sink(sink), m_tokens(tokens) {}

    void Literal(unsigned byte) {
        ++m_counts.literalLengths[byte];
        Push(byte);
    }
    // length from 3 to 258, distance from 1 to 32768
    void Match(int length, int distance);
    // The last block and the Adler-32 of the uncompressed bytes; hands every byte left to the sink.
    void Finish(uint32_t adler);

private:
    void Push(uint32_t token) {
        m_tokens[m_used++] = token;
        if (m_used == kDeflateTokenCapacity)
            WriteBlock(false);
    }
    void WriteBlock(bool last);
    void PutBits(uint64_t value, int count);
    void PutCode(const HuffmanCode& code, int symbol) { PutBits(code.codes[symbol], code.lengths[symbol]); }
    void PutByte(unsigned char byte);
    uint64_t PrepareCodeLengths();
    void PutCodeLengths();
    void PutToken(uint32_t token);

    ByteSink m_sink;
    uint32_t* m_tokens;
    size_t m_used = 0;
    size_t m_bytesUsed = 0;
    bool m_started = false;
    uint64_t m_bits = 0;
    int m_bitCount = 0;
    TokenCounts m_counts;
    HuffmanCode m_literals;
    HuffmanCode m_distances;
    HuffmanCode m_codeLengths;
    CodeLengthToken m_header[kLiteralLengthSymbols + kDistanceSymbols];
    int m_headerCount = 0;
    int m_literalCount = 0;
    int m_distanceCount = 0;
    int m_orderCount = 0;
};

// Adler-32 of the uncompressed stream, taken a run of equal bytes at a time.
class RunAdler32 {
public:
    void Add(unsigned byte, uint64_t count);
    uint32_t value() const;

private:
    uint64_t m_a = 1;
    uint64_t m_b = 0;
};

} // namespace vantrel2::pdf417encode
