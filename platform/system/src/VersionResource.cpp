/*
 * Reads a version block from a named section of a little-endian ELF file and answers queries on
 * it. The block is a tree of nodes, each holding a length, a value length, a type, a NUL-ended
 * UTF-16 key, then a 4-byte-aligned value and children. Callers take the size, have the block
 * copied with as much zeroed room again behind it, then query that copy with backslash-separated
 * key paths. Text values under StringFileInfo come back as narrow copies written into that room;
 * all other values come back as pointers into the block.
 */
#include <quarry/system/VersionResource.h>

#include <elf.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

const char kSectionName[] = ".quarry_version";
// Version blocks are small; anything larger is not one of ours.
const uint64_t kMaxBlockSize = 65536;

// Header fields are read raw, so the entry size must match the struct and the name-table index
// must be in range before any section is used.
template <typename Ehdr, typename Shdr> bool ReadSection(std::ifstream& file, std::vector<uint8_t>& block) {
    Ehdr header;
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(&header), sizeof(header)))
        return false;
    if (header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum)
        return false;
    std::vector<Shdr> sections(header.e_shnum);
    file.seekg(static_cast<std::streamoff>(header.e_shoff));
    if (!file.read(reinterpret_cast<char*>(sections.data()),
                   static_cast<std::streamsize>(sections.size() * sizeof(Shdr))))
        return false;
    const Shdr& names = sections[header.e_shstrndx];
    // The name table is capped at 16 MiB and read into a buffer one byte longer whose last byte
    // stays NUL, so strcmp stops inside it even when the final name is unterminated.
    if (names.sh_size == 0 || names.sh_size > (1u << 24))
        return false;
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    file.seekg(static_cast<std::streamoff>(names.sh_offset));
    if (!file.read(nameTable.data(), static_cast<std::streamsize>(names.sh_size)))
        return false;
    for (const Shdr& section : sections) {
        if (section.sh_name >= names.sh_size || std::strcmp(&nameTable[section.sh_name], kSectionName) != 0)
            continue;
        // Only the first section of that name counts. It needs bytes in the file and at least a
        // 6-byte node header, and may be no larger than kMaxBlockSize.
        if (section.sh_type == SHT_NOBITS || section.sh_size < 6 || section.sh_size > kMaxBlockSize)
            return false;
        block.resize(section.sh_size);
        file.seekg(static_cast<std::streamoff>(section.sh_offset));
        return static_cast<bool>(
            file.read(reinterpret_cast<char*>(block.data()), static_cast<std::streamsize>(block.size())));
    }
    return false;
}

// The version block of an ELF file: the root node's bytes, or empty.
std::vector<uint8_t> ReadVersionBlock(LPCSTR fileName) {
    std::vector<uint8_t> block;
    if (fileName == nullptr)
        return block;
    std::ifstream file(fileName, std::ios::binary);
    unsigned char ident[EI_NIDENT];
    if (!file || !file.read(reinterpret_cast<char*>(ident), sizeof(ident)))
        return block;
    if (std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB)
        return block;
    bool found = false;
    if (ident[EI_CLASS] == ELFCLASS64)
        found = ReadSection<Elf64_Ehdr, Elf64_Shdr>(file, block);
    else if (ident[EI_CLASS] == ELFCLASS32)
        found = ReadSection<Elf32_Ehdr, Elf32_Shdr>(file, block);
    if (!found)
        return std::vector<uint8_t>();
    // The root's length is the block's first little-endian word and must fit the section: a
    // 512-byte section with root length 452 is cut to 452 bytes.
    const size_t rootLength = block[0] | (block[1] << 8);
    if (rootLength < 6 || rootLength > block.size())
        return std::vector<uint8_t>();
    block.resize(rootLength);
    return block;
}

uint16_t WordAt(const uint8_t* data, size_t offset) {
    return static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8));
}

// Rounds up to a multiple of 4: 13 gives 16 and 16 stays 16.
size_t AlignUp(size_t offset) {
    return (offset + 3) & ~size_t(3);
}

// One node of the block, bounded by its parent.
struct Node {
    size_t start = 0;
    size_t end = 0; // one past the node's last byte
    size_t keyStart = 0;
    size_t keyEnd = 0; // offset of the key's NUL
    size_t valueStart = 0;
    size_t valueBytes = 0;
    uint16_t valueLength = 0;
    uint16_t type = 0;
    size_t childrenStart = 0;
};

// The node's length must lie inside the parent's limit. The key starts after the 6-byte header and
// must end in a NUL unit inside the node, and the value starts at the next 4-byte boundary. A key
// "VS" at 6 has its NUL at 10, so keyEnd is 10 and the value starts at AlignUp(12) = 12.
bool ReadNode(const uint8_t* data, size_t start, size_t limit, Node& node) {
    if (start + 6 > limit)
        return false;
    const size_t length = WordAt(data, start);
    if (length < 6 || start + length > limit)
        return false;
    node.start = start;
    node.end = start + length;
    node.valueLength = WordAt(data, start + 2);
    node.type = WordAt(data, start + 4);
    node.keyStart = start + 6;
    size_t at = node.keyStart;
    while (at + 2 <= node.end && WordAt(data, at) != 0)
        at += 2;
    if (at + 2 > node.end)
        return false;
    node.keyEnd = at;
    node.valueStart = AlignUp(at + 2);
    // Type 1 counts its value in 16-bit units; other types count bytes.
    node.valueBytes = node.type == 1 ? size_t(node.valueLength) * 2 : node.valueLength;
    // A value that does not fit makes the node invalid unless it is empty; an empty value is then
    // placed at the node's end.
    if (node.valueStart + node.valueBytes > node.end) {
        if (node.valueBytes != 0)
            return false;
        node.valueStart = node.end;
    }
    node.childrenStart = AlignUp(node.valueStart + node.valueBytes);
    return true;
}

bool KeyEquals(const uint8_t* data, const Node& node, const std::string& name) {
    const size_t characters = (node.keyEnd - node.keyStart) / 2;
    if (characters != name.size())
        return false;
    for (size_t i = 0; i < characters; ++i) {
        const uint16_t c = WordAt(data, node.keyStart + 2 * i);
        const unsigned char n = static_cast<unsigned char>(name[i]);
        // Keys match without case, and any key unit above 0x7F fails the match.
        if (c > 0x7F || std::tolower(c) != std::tolower(n))
            return false;
    }
    return true;
}

} // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR fileName, DWORD* handle) {
    try {
        if (handle != nullptr)
            *handle = 0;
        // Twice the block size, so zero when no block is found.
        const std::vector<uint8_t> block = ReadVersionBlock(fileName);
        // The block, then as much room again for the narrow copies of its string values.
        return static_cast<DWORD>(block.size() * 2);
    } catch (...) {
        // memory ran out for the block
        return 0;
    }
}

BOOL GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD length, LPVOID data) {
    try {
        if (data == nullptr)
            return FALSE;
        const std::vector<uint8_t> block = ReadVersionBlock(fileName);
        if (block.empty() || length < block.size() * 2)
            return FALSE;
        // The whole buffer is zeroed so that the room behind the block starts empty.
        std::memset(data, 0, length);
        std::memcpy(data, block.data(), block.size());
        return TRUE;
    } catch (...) {
        // memory ran out for the block
        return FALSE;
    }
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
    try {
        if (block == nullptr || subBlock == nullptr || buffer == nullptr)
            return FALSE;
        const uint8_t* data = static_cast<const uint8_t*>(block);
        // The buffer must come from GetFileVersionInfoA, since the narrow copies go behind the
        // block.
        const size_t blockLength = WordAt(data, 0);
        Node node;
        if (!ReadNode(data, 0, blockLength, node))
            return FALSE;

        const std::string path(subBlock);
        size_t at = 0;
        bool inStrings = false;
        while (at < path.size()) {
            // Runs of backslashes are skipped, so an empty path or "\" answers with the root.
            while (at < path.size() && path[at] == '\\')
                ++at;
            if (at >= path.size())
                break;
            const size_t next = path.find('\\', at);
            const std::string name =
                path.substr(at, next == std::string::npos ? std::string::npos : next - at);
            at = next == std::string::npos ? path.size() : next;
            // Only a first segment under the root named StringFileInfo makes the answer narrow.
            if (node.start == 0 && strcasecmp(name.c_str(), "StringFileInfo") == 0)
                inStrings = true;
            bool found = false;
            Node child;
            // Children follow the value at 4-byte-aligned offsets. A malformed child fails the
            // whole query rather than being skipped.
            for (size_t childStart = node.childrenStart; childStart < node.end;
                 childStart = AlignUp(child.end)) {
                if (!ReadNode(data, childStart, node.end, child))
                    return FALSE;
                if (KeyEquals(data, child, name)) {
                    found = true;
                    break;
                }
            }
            if (!found)
                return FALSE;
            node = child;
        }

        // A value of n units at offset v occupies bytes v to v + 2n, so its narrow copy at
        // blockLength + v/2 occupies v/2 to v/2 + n. Values do not overlap, and neither do their
        // copies, all of which stay within blockLength bytes of room. For example, 10 units at
        // 0x60 land at blockLength + 0x30.
        if (inStrings && node.type == 1 && node.valueBytes > 0) {
            // String values come back narrow, in the room behind the block; each value's copy has a
            // place of its own there, so pointers from earlier queries stay valid.
            uint8_t* narrow = const_cast<uint8_t*>(data) + blockLength + node.valueStart / 2;
            for (size_t i = 0; i < node.valueLength; ++i) {
                const uint16_t c = WordAt(data, node.valueStart + 2 * i);
                // Units above 0xFF become '?'.
                narrow[i] = c <= 0xFF ? static_cast<uint8_t>(c) : '?';
            }
            // The last unit is forced to NUL so the copy always ends.
            narrow[node.valueLength - 1] = '\0';
            *buffer = narrow;
        } else {
            *buffer = const_cast<uint8_t*>(data) + node.valueStart;
        }
        if (length != nullptr)
            *length = node.valueLength;
        // The root answers TRUE even with no value; any other node needs one.
        return node.valueLength > 0 || node.start == 0 ? TRUE : FALSE;
    } catch (...) {
        // memory ran out for the path
        return FALSE;
    }
}

DWORD VerLanguageNameA(DWORD language, LPSTR buffer, DWORD size) {
    struct LanguageName {
        DWORD language;
        const char* name;
    };
    static const LanguageName kNames[] = {
        {0x0000, "Language Neutral"},
        {0x0407, "German (Germany)"},
        {0x0409, "English (United States)"},
        {0x040C, "French (France)"},
        {0x0410, "Italian (Italy)"},
        {0x0411, "Japanese (Japan)"},
        {0x0412, "Korean (Korea)"},
        {0x0404, "Chinese (Taiwan)"},
        {0x0804, "Chinese (People's Republic of China)"},
        {0x0809, "English (United Kingdom)"},
        {0x0C0A, "Spanish (Spain)"},
        {0x0416, "Portuguese (Brazil)"},
        {0x0419, "Russian (Russia)"},
        {0x0413, "Dutch (Netherlands)"},
    };
    const char* name = "Unknown language";
    for (const LanguageName& entry : kNames) {
        // Only the low 16 bits select the name, so 0x10409 matches 0x0409.
        if (entry.language == (language & 0xFFFF)) {
            name = entry.name;
            break;
        }
    }
    const DWORD full = static_cast<DWORD>(std::strlen(name));
    // A null buffer asks for the full length.
    if (buffer == nullptr)
        return full;
    if (size == 0)
        return 0;
    // The name is cut to size - 1 characters and the count written is returned: 0x0409 with size 8
    // gives "English" and 7.
    const DWORD copied = full < size ? full : size - 1;
    std::memcpy(buffer, name, copied);
    buffer[copied] = '\0';
    return copied;
}
