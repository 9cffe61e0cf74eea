/*
 * Gives the image tests an owned PDF417 result and byte views of output: a result's module grid,
 * an enhanced metafile's serialized bytes and a PNG file's chunks. EncodedSymbol encodes when it
 * is built and frees the result when it is destroyed, and copying is deleted so each result is
 * freed once. PngChunks uses BigEndian32 to read each chunk's length.
 */
#include "ImageTestSupport.h"

#include "ModuleArray.h"

#include <quarry/gdi/WinMetaFile.h>

#include <cstring>

namespace quarry::imagetest {

EncodedSymbol::EncodedSymbol(const char* data, const testsupport::EncodeRequest& request) {
    m_status = PDF417Encode(data, request.rows, request.cols, request.securityLevel, request.fullSymbol,
                            request.aspectRatio, request.yHeight, &m_result);
}

// compact true passes fullSymbol 0 and false passes 1; the aspect ratio is always 0.0.
EncodedSymbol::EncodedSymbol(const char* data, int rows, int cols, int level, double yHeight, bool compact)
    : EncodedSymbol(data, testsupport::EncodeRequest{rows, cols, level, compact ? 0 : 1, 0.0, yHeight}) {}

EncodedSymbol::~EncodedSymbol() {
    // m_result starts null, so a result is destroyed only if PDF417Encode set one.
    if (m_result)
        DestroyPDF417EncodeResult(m_result);
}

std::vector<uint8_t> ModulesOf(IPdf417Result* result, int& rows, int& width) {
    vantrel2::pdf417encode::ModuleBuffer buffer;
    vantrel2::pdf417encode::BuildModuleArray(result, buffer, rows, width);
    return std::vector<uint8_t>(buffer.get(), buffer.get() + static_cast<size_t>(rows) * width);
}

std::vector<unsigned char> MetafileBytes(HENHMETAFILE metafile) {
    // Asked with size 0 and no buffer, GetEnhMetaFileBits returns the byte count, or 0 on failure;
    // the second call then fills the sized vector.
    std::vector<unsigned char> bytes(GetEnhMetaFileBits(metafile, 0, nullptr));
    if (!bytes.empty())
        GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    return bytes;
}

uint32_t BigEndian32(const unsigned char* p) {
    // Reads the most significant byte first, as PNG stores lengths: bytes 00 00 01 0D give 269.
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

std::vector<PngChunk> PngChunks(const std::vector<unsigned char>& file) {
    std::vector<PngChunk> chunks;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (file.size() < 8 || std::memcmp(file.data(), kSignature, 8) != 0)
        return chunks;
    size_t at = 8;
    // A chunk is its length, type, data and CRC, so 12 bytes plus its data. A chunk that runs past
    // the end stops the walk, and the chunks already read are kept.
    while (at + 12 <= file.size()) {
        const uint32_t length = BigEndian32(&file[at]);
        if (at + 12 + length > file.size())
            break;
        chunks.push_back({std::string(reinterpret_cast<const char*>(&file[at + 4]), 4),
                          std::vector<unsigned char>(file.begin() + at + 8, file.begin() + at + 8 + length),
                          at + 8});
        at += 12 + length;
    }
    return chunks;
}

} // namespace quarry::imagetest
