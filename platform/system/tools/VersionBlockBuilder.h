// Builds a VS_VERSIONINFO block in the Windows binary layout: nodes of (length, value length,
// type, UTF-16 key, value, children), each aligned to 32 bits. Used by the build-time generator
// that gives every deliverable its version section, and by tests that need blocks of their own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace quarry::versionblock {

// The fixed part of the root node; Build packs each version's four 16-bit parts two per dword,
// with the first of each pair in the high half.
struct FixedInfo {
    uint16_t fileVersion[4] = {0, 0, 0, 0};
    uint16_t productVersion[4] = {0, 0, 0, 0};
    uint32_t fileFlagsMask = 0x3F;
    uint32_t fileFlags = 0;
    uint32_t fileOs = 0x40004; // VOS_NT_WINDOWS32
    uint32_t fileType = 1;     // VFT_APP
    uint32_t fileSubtype = 0;
};

// Everything Build needs for one block. withFixedInfo and withTranslation drop the fixed part and
// the VarFileInfo branch, and an empty strings list drops the StringFileInfo branch.
struct Description {
    FixedInfo fixed;
    bool withFixedInfo = true;
    uint32_t signature = 0xFEEF04BD;
    uint16_t language = 0x0409;
    uint16_t codePage = 0x04B0;
    bool withTranslation = true;
    std::vector<std::pair<std::string, std::string>> strings; // name, value (ASCII/Latin-1)
};

// Appends little-endian words to bytes. Nodes opened with Begin must be closed with Finish
// innermost first, because Finish measures from a node's start to the current end.
class Writer {
public:
    std::vector<uint8_t> bytes;

    void Word(uint16_t value) {
        bytes.push_back(static_cast<uint8_t>(value & 0xFF));
        bytes.push_back(static_cast<uint8_t>(value >> 8));
    }
    void Dword(uint32_t value) {
        Word(static_cast<uint16_t>(value & 0xFFFF));
        Word(static_cast<uint16_t>(value >> 16));
    }
    // Widens each byte to one UTF-16 unit, which maps ASCII and Latin-1 to the same characters,
    // then adds a 16-bit NUL.
    void Utf16(const std::string& text) {
        for (unsigned char c : text)
            Word(c);
        Word(0);
    }
    void Align() {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }
    // Starts a node; returns its offset, for Finish to fill in its length.
    size_t Begin(uint16_t valueLength, uint16_t type, const std::string& key) {
        // Keeps every node starting on a 4-byte boundary, even when the previous value ended
        // mid-dword.
        Align();
        const size_t start = bytes.size();
        Word(0);
        Word(valueLength);
        Word(type);
        Utf16(key);
        // The value starts aligned. For Translation the header is 6 bytes and the key 24, so
        // padding to 32 comes before its 4-byte value, giving a length of 36.
        Align();
        return start;
    }
    // Only the low 16 bits of the length are stored. Padding after the node's end is not counted;
    // the next Begin adds it.
    void Finish(size_t start) {
        const size_t length = bytes.size() - start;
        bytes[start] = static_cast<uint8_t>(length & 0xFF);
        bytes[start + 1] = static_cast<uint8_t>(length >> 8);
    }
};

inline std::vector<uint8_t> Build(const Description& description) {
    Writer out;
    // The 52 bytes are the thirteen dwords written below.
    const size_t root = out.Begin(description.withFixedInfo ? 52 : 0, 0, "VS_VERSION_INFO");
    if (description.withFixedInfo) {
        const FixedInfo& fixed = description.fixed;
        out.Dword(description.signature);
        out.Dword(0x00010000); // structure version 1.0
        out.Dword((uint32_t(fixed.fileVersion[0]) << 16) | fixed.fileVersion[1]);
        out.Dword((uint32_t(fixed.fileVersion[2]) << 16) | fixed.fileVersion[3]);
        out.Dword((uint32_t(fixed.productVersion[0]) << 16) | fixed.productVersion[1]);
        out.Dword((uint32_t(fixed.productVersion[2]) << 16) | fixed.productVersion[3]);
        out.Dword(fixed.fileFlagsMask);
        out.Dword(fixed.fileFlags);
        out.Dword(fixed.fileOs);
        out.Dword(fixed.fileType);
        out.Dword(fixed.fileSubtype);
        out.Dword(0);
        out.Dword(0);
    }
    if (!description.strings.empty()) {
        const size_t stringFileInfo = out.Begin(0, 1, "StringFileInfo");
        char tableKey[9];
        static const char kHex[] = "0123456789ABCDEF";
        // With the defaults, code is 0x040904B0, and the loop emits its eight hex digits high
        // nibble first, giving the key 040904B0.
        const uint32_t code = (uint32_t(description.language) << 16) | description.codePage;
        for (int i = 0; i < 8; ++i)
            tableKey[i] = kHex[(code >> (28 - 4 * i)) & 0xF];
        tableKey[8] = '\0';
        const size_t table = out.Begin(0, 1, tableKey);
        for (const auto& [name, value] : description.strings) {
            // A text value's length counts UTF-16 units including the NUL, so "abc" gives 4.
            const size_t entry = out.Begin(static_cast<uint16_t>(value.size() + 1), 1, name);
            out.Utf16(value);
            out.Finish(entry);
        }
        out.Finish(table);
        out.Finish(stringFileInfo);
    }
    if (description.withTranslation) {
        const size_t varFileInfo = out.Begin(0, 1, "VarFileInfo");
        const size_t translation = out.Begin(4, 0, "Translation");
        out.Word(description.language);
        out.Word(description.codePage);
        out.Finish(translation);
        out.Finish(varFileInfo);
    }
    out.Finish(root);
    return out.bytes;
}

} // namespace quarry::versionblock
