#include "images/DeflateWriter.h"

#include <algorithm>

namespace vantrel2::pdf417encode {

namespace {

constexpr int kEndOfBlock = 256;
constexpr int kFirstLengthSymbol = 257;
constexpr int kMaxCodeBits = 15;
constexpr int kMaxCodeLengthBits = 7;
constexpr int kLengthCodes = 29;
constexpr uint32_t kAdlerModulus = 65521;

const uint16_t kLengthBase[kLengthCodes] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                            31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                            2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const uint16_t kDistanceBase[kDistanceSymbols] = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[kDistanceSymbols] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// The order in which the block header gives the code-length code's own lengths.
const uint8_t kCodeLengthOrder[kCodeLengthSymbols] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                      11, 4,  12, 3, 13, 2, 14, 1, 15};
constexpr int kRepeatPrevious = 16; // 3 to 6 more of the last length, 2 extra bits
constexpr int kShortZeros = 17;     // 3 to 10 zeros, 3 extra bits
constexpr int kLongZeros = 18;      // 11 to 138 zeros, 7 extra bits

// The length and distance codes of every length and distance, looked up rather than searched:
// distances above 256 share a code in steps of 128.
struct CodeTables {
    uint8_t length[kMaxMatch + 1];
    uint8_t nearDistance[256]; // distance - 1
    uint8_t farDistance[256];  // (distance - 1) >> 7

    CodeTables() {
        for (int code = 0; code < kLengthCodes; ++code)
            for (int length = kLengthBase[code];
                 length < (code + 1 < kLengthCodes ? kLengthBase[code + 1] : 259); ++length)
                this->length[length] = static_cast<uint8_t>(code);
        for (int code = 0; code < kDistanceSymbols; ++code) {
            const int end = code + 1 < kDistanceSymbols ? kDistanceBase[code + 1] : kMaxDistance + 1;
            for (int distance = kDistanceBase[code]; distance < end; ++distance) {
                if (distance <= 256)
                    nearDistance[distance - 1] = static_cast<uint8_t>(code);
                else
                    farDistance[(distance - 1) >> 7] = static_cast<uint8_t>(code);
            }
        }
    }
};

const CodeTables kCodes;

int LengthCode(int length) {
    return kCodes.length[length];
}

int DistanceCode(int distance) {
    return distance <= 256 ? kCodes.nearDistance[distance - 1] : kCodes.farDistance[(distance - 1) >> 7];
}

constexpr uint32_t kMatchFlag = 1u << 31;
constexpr int kLengthShift = 16;

// Huffman code lengths for the symbols of nonzero weight, by the two-queue method over the leaves
// sorted by weight: the merged nodes come out in rising weight, so each queue stays sorted.
int HuffmanLengths(const uint64_t* weights, int symbols, uint8_t* lengths) {
    int order[kLiteralLengthSymbols];
    int leaves = 0;
    for (int symbol = 0; symbol < symbols; ++symbol)
        if (weights[symbol] > 0)
            order[leaves++] = symbol;
    std::sort(order, order + leaves,
              [&](int a, int b) { return weights[a] != weights[b] ? weights[a] < weights[b] : a < b; });
    uint64_t weight[2 * kLiteralLengthSymbols];
    int parent[2 * kLiteralLengthSymbols];
    int depth[2 * kLiteralLengthSymbols];
    for (int leaf = 0; leaf < leaves; ++leaf)
        weight[leaf] = weights[order[leaf]];
    int nextLeaf = 0;
    int nextInner = leaves;
    const int nodes = 2 * leaves - 1;
    for (int node = leaves; node < nodes; ++node) {
        auto take = [&] {
            if (nextLeaf < leaves && (nextInner >= node || weight[nextLeaf] <= weight[nextInner]))
                return nextLeaf++;
            return nextInner++;
        };
        const int a = take();
        const int b = take();
        weight[node] = weight[a] + weight[b];
        parent[a] = parent[b] = node;
    }
    depth[nodes - 1] = 0;
    int longest = 0;
    for (int node = nodes - 2; node >= 0; --node) {
        depth[node] = depth[parent[node]] + 1;
        longest = std::max(longest, depth[node]);
    }
    for (int leaf = 0; leaf < leaves; ++leaf)
        lengths[order[leaf]] = static_cast<uint8_t>(depth[leaf]);
    return longest;
}

uint16_t Reversed(uint32_t code, int bits) {
    uint32_t reversed = 0;
    for (int bit = 0; bit < bits; ++bit, code >>= 1)
        reversed = reversed << 1 | (code & 1);
    return static_cast<uint16_t>(reversed);
}

} // namespace

HuffmanCode HuffmanCode::Fixed(int symbolCount, const uint8_t* lengthsInOrder) {
    HuffmanCode code;
    code.symbols = symbolCount;
    std::copy(lengthsInOrder, lengthsInOrder + symbolCount, code.lengths);
    code.AssignCodes();
    return code;
}

uint64_t HuffmanCode::Cost(const uint64_t* counts) const {
    uint64_t bits = 0;
    for (int symbol = 0; symbol < symbols; ++symbol)
        bits += counts[symbol] * lengths[symbol];
    return bits;
}

void HuffmanCode::Build(const uint64_t* counts, int symbolCount, int maxBits) {
    symbols = symbolCount;
    uint64_t weights[kLiteralLengthSymbols];
    std::copy(counts, counts + symbols, weights);
    // A code of one symbol would be incomplete; the first unused symbols make up the pair.
    int used = static_cast<int>(std::count_if(weights, weights + symbols, [](uint64_t w) { return w > 0; }));
    for (int symbol = 0; used < 2; ++symbol)
        if (weights[symbol] == 0) {
            weights[symbol] = 1;
            ++used;
        }
    // Too long a code: flatter weights until it fits. Rare, and the loss is small.
    std::fill(lengths, lengths + kLiteralLengthSymbols, 0);
    while (HuffmanLengths(weights, symbols, lengths) > maxBits)
        for (int symbol = 0; symbol < symbols; ++symbol)
            weights[symbol] = (weights[symbol] + 1) / 2;
    AssignCodes();
}

// Canonical codes: shorter codes first, and within one length in symbol order.
void HuffmanCode::AssignCodes() {
    int perLength[kMaxCodeBits + 1] = {};
    for (int symbol = 0; symbol < symbols; ++symbol)
        ++perLength[lengths[symbol]];
    perLength[0] = 0;
    uint32_t next[kMaxCodeBits + 2] = {};
    for (int bits = 1; bits <= kMaxCodeBits; ++bits)
        next[bits + 1] = (next[bits] + perLength[bits]) << 1;
    for (int symbol = 0; symbol < symbols; ++symbol)
        if (lengths[symbol] > 0)
            codes[symbol] = Reversed(next[lengths[symbol]]++, lengths[symbol]);
}

void DeflateWriter::Match(int length, int distance) {
    ++m_counts.literalLengths[kFirstLengthSymbol + LengthCode(length)];
    ++m_counts.distances[DistanceCode(distance)];
    Push(kMatchFlag | static_cast<uint32_t>(length) << kLengthShift | static_cast<uint32_t>(distance - 1));
}

void DeflateWriter::PutByte(unsigned char byte) {
    m_sink.buffer[m_bytesUsed++] = byte;
    if (m_bytesUsed == m_sink.capacity) {
        m_sink.full(m_sink.context, m_sink.buffer, m_bytesUsed);
        m_bytesUsed = 0;
    }
}

// Up to 32 bits at a time join the at most 31 waiting, so the accumulator never overflows.
void DeflateWriter::PutBits(uint64_t value, int count) {
    m_bits |= value << m_bitCount;
    m_bitCount += count;
    if (m_bitCount < 32)
        return;
    if (m_bytesUsed + 4 < m_sink.capacity) {
        unsigned char* out = m_sink.buffer + m_bytesUsed;
        for (int byte = 0; byte < 4; ++byte)
            out[byte] = static_cast<unsigned char>(m_bits >> (8 * byte));
        m_bytesUsed += 4;
    } else {
        for (int byte = 0; byte < 4; ++byte)
            PutByte(static_cast<unsigned char>(m_bits >> (8 * byte)));
    }
    m_bits >>= 32;
    m_bitCount -= 32;
}

void DeflateWriter::PutToken(uint32_t token) {
    if ((token & kMatchFlag) == 0)
        return PutCode(m_literals, static_cast<int>(token));
    const int length = static_cast<int>(token >> kLengthShift & 0x1FF);
    const int distance = static_cast<int>(token & 0x7FFF) + 1;
    // Each code goes out together with its extra bits: at most 15 + 13 of them.
    const int lengthCode = LengthCode(length);
    const int lengthSymbol = kFirstLengthSymbol + lengthCode;
    PutBits(m_literals.codes[lengthSymbol] | static_cast<uint64_t>(length - kLengthBase[lengthCode])
                                                 << m_literals.lengths[lengthSymbol],
            m_literals.lengths[lengthSymbol] + kLengthExtra[lengthCode]);
    const int distanceCode = DistanceCode(distance);
    PutBits(m_distances.codes[distanceCode] | static_cast<uint64_t>(distance - kDistanceBase[distanceCode])
                                                  << m_distances.lengths[distanceCode],
            m_distances.lengths[distanceCode] + kDistanceExtra[distanceCode]);
}

namespace {

// The fixed codes of deflate: literals 0 to 143 in 8 bits, 144 to 255 in 9, 256 to 279 in 7, the
// rest in 8; every distance in 5.
struct FixedCodes {
    HuffmanCode literals;
    HuffmanCode distances;

    FixedCodes() {
        uint8_t lengths[kLiteralLengthSymbols];
        std::fill(lengths, lengths + 144, 8);
        std::fill(lengths + 144, lengths + 256, 9);
        std::fill(lengths + 256, lengths + 280, 7);
        std::fill(lengths + 280, lengths + kLiteralLengthSymbols, 8);
        literals = HuffmanCode::Fixed(kLiteralLengthSymbols, lengths);
        std::fill(lengths, lengths + kDistanceSymbols, 5);
        distances = HuffmanCode::Fixed(kDistanceSymbols, lengths);
    }
};

const FixedCodes kFixed;

} // namespace

// One block of the tokens gathered: its header, codes, tokens and end; the stream's header first.
// Codes of its own unless the fixed ones cost less (a small image, whose code table would weigh
// more than its tokens); extra bits cost the same either way.
void DeflateWriter::WriteBlock(bool last) {
    if (!m_started) {
        PutBits(0x78, 8);
        PutBits(0xDA, 8);
        m_started = true;
    }
    m_counts.literalLengths[kEndOfBlock] = 1;
    m_literals.Build(m_counts.literalLengths, kLiteralLengthSymbols, kMaxCodeBits);
    m_distances.Build(m_counts.distances, kDistanceSymbols, kMaxCodeBits);
    const uint64_t ownBits = PrepareCodeLengths() + m_literals.Cost(m_counts.literalLengths) +
                             m_distances.Cost(m_counts.distances);
    const bool fixed =
        kFixed.literals.Cost(m_counts.literalLengths) + kFixed.distances.Cost(m_counts.distances) <= ownBits;
    PutBits(last ? 1 : 0, 1);
    if (fixed) {
        m_literals = kFixed.literals;
        m_distances = kFixed.distances;
        PutBits(1, 2);
    } else {
        PutBits(2, 2);
        PutCodeLengths();
    }
    for (size_t token = 0; token < m_used; ++token)
        PutToken(m_tokens[token]);
    PutCode(m_literals, kEndOfBlock);
    m_used = 0;
    m_counts = TokenCounts();
}

namespace {

constexpr uint8_t kCodeLengthExtraBits[kCodeLengthSymbols] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 2, 3, 7};

// The literal/length and distance code lengths as one sequence, with runs folded into repeats.
int CodeLengthTokens(const uint8_t* lengths, int count, CodeLengthToken* tokens) {
    int used = 0;
    for (int at = 0; at < count;) {
        const int length = lengths[at];
        int run = 1;
        while (at + run < count && lengths[at + run] == length)
            ++run;
        at += run;
        if (length == 0) {
            for (; run >= 11; run -= std::min(run, 138))
                tokens[used++] = {kLongZeros, static_cast<uint8_t>(std::min(run, 138) - 11)};
            if (run >= 3) {
                tokens[used++] = {kShortZeros, static_cast<uint8_t>(run - 3)};
                run = 0;
            }
            for (; run > 0; --run)
                tokens[used++] = {0, 0};
            continue;
        }
        tokens[used++] = {static_cast<uint8_t>(length), 0};
        for (--run; run >= 3; run -= std::min(run, 6))
            tokens[used++] = {kRepeatPrevious, static_cast<uint8_t>(std::min(run, 6) - 3)};
        for (; run > 0; --run)
            tokens[used++] = {static_cast<uint8_t>(length), 0};
    }
    return used;
}

int UsedSymbols(const HuffmanCode& code, int atLeast) {
    int used = code.symbols;
    while (used > atLeast && code.lengths[used - 1] == 0)
        --used;
    return used;
}

} // namespace

// The code lengths of the block's own codes, run-folded, and the code that carries them; returns
// the bits the block header will take.
uint64_t DeflateWriter::PrepareCodeLengths() {
    m_literalCount = UsedSymbols(m_literals, kFirstLengthSymbol);
    m_distanceCount = UsedSymbols(m_distances, 1);
    uint8_t lengths[kLiteralLengthSymbols + kDistanceSymbols];
    std::copy(m_literals.lengths, m_literals.lengths + m_literalCount, lengths);
    std::copy(m_distances.lengths, m_distances.lengths + m_distanceCount, lengths + m_literalCount);
    m_headerCount = CodeLengthTokens(lengths, m_literalCount + m_distanceCount, m_header);
    uint64_t counts[kCodeLengthSymbols] = {};
    for (int token = 0; token < m_headerCount; ++token)
        ++counts[m_header[token].symbol];
    m_codeLengths.Build(counts, kCodeLengthSymbols, kMaxCodeLengthBits);
    m_orderCount = kCodeLengthSymbols;
    while (m_orderCount > 4 && m_codeLengths.lengths[kCodeLengthOrder[m_orderCount - 1]] == 0)
        --m_orderCount;
    uint64_t bits = 5 + 5 + 4 + 3 * m_orderCount + m_codeLengths.Cost(counts);
    for (int token = 0; token < m_headerCount; ++token)
        bits += kCodeLengthExtraBits[m_header[token].symbol];
    return bits;
}

void DeflateWriter::PutCodeLengths() {
    PutBits(static_cast<uint64_t>(m_literalCount - kFirstLengthSymbol), 5);
    PutBits(static_cast<uint64_t>(m_distanceCount - 1), 5);
    PutBits(static_cast<uint64_t>(m_orderCount - 4), 4);
    for (int at = 0; at < m_orderCount; ++at)
        PutBits(m_codeLengths.lengths[kCodeLengthOrder[at]], 3);
    for (int token = 0; token < m_headerCount; ++token) {
        PutCode(m_codeLengths, m_header[token].symbol);
        PutBits(m_header[token].extra, kCodeLengthExtraBits[m_header[token].symbol]);
    }
}

void DeflateWriter::Finish(uint32_t adler) {
    WriteBlock(true);
    PutBits(0, (8 - m_bitCount % 8) % 8);
    while (m_bitCount > 0) {
        PutByte(static_cast<unsigned char>(m_bits));
        m_bits >>= 8;
        m_bitCount -= 8;
    }
    for (int shift = 24; shift >= 0; shift -= 8)
        PutByte(static_cast<unsigned char>(adler >> shift));
    if (m_bytesUsed > 0)
        m_sink.full(m_sink.context, m_sink.buffer, m_bytesUsed);
    m_bytesUsed = 0;
}

// n bytes of value v add n*v to a, and to b n times the old a plus v*(1 + 2 + ... + n). Both
// depend on n only modulo 65521, an odd prime. The sums are reduced only when they grow large:
// each run adds less than 2^50 to b and 2^24 to a.
void RunAdler32::Add(unsigned byte, uint64_t count) {
    const uint64_t n = count < kAdlerModulus ? count : count % kAdlerModulus;
    m_b += n * m_a + byte * (n * (n + 1) / 2);
    m_a += n * byte;
    if (m_b >= uint64_t{1} << 62 || m_a >= uint64_t{1} << 32) {
        m_a %= kAdlerModulus;
        m_b %= kAdlerModulus;
    }
}

uint32_t RunAdler32::value() const {
    return static_cast<uint32_t>((m_b % kAdlerModulus) << 16 | (m_a % kAdlerModulus));
}

} // namespace vantrel2::pdf417encode
