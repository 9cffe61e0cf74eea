/*
 * Reads advance one position through the input, and wider fields are built from two narrower
 * reads, low half first, so bytes 0x34 0x12 make the word 0x1234. The temporary folder is a
 * function-local static, made on the first call and shared by every later one.
 */
#include "FuzzInput.h"

#include <quarry/TestFiles.h>

#include <cstring>
#include <filesystem>

namespace quarry::fuzz {

uint8_t FuzzInput::Byte() {
    // The position stops at the end, so every later read keeps returning zero.
    return m_position < m_size ? m_data[m_position++] : 0;
}

uint16_t FuzzInput::Word() {
    const uint16_t low = Byte();
    // The low byte is read in its own statement because the order in which the operands of one
    // expression are evaluated is unspecified.
    return static_cast<uint16_t>(low | (Byte() << 8));
}

uint32_t FuzzInput::Dword() {
    const uint32_t low = Word();
    return low | (static_cast<uint32_t>(Word()) << 16);
}

uint64_t FuzzInput::Qword() {
    const uint64_t low = Dword();
    return low | (static_cast<uint64_t>(Dword()) << 32);
}

double FuzzInput::Double() {
    const uint64_t bits = Qword();
    double value = 0;
    // memcpy keeps the bit pattern exactly, NaN payloads included.
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

std::string FuzzInput::Text() {
    std::string text;
    while (m_position < m_size) {
        const char c = static_cast<char>(m_data[m_position++]);
        if (c == '\0')
            break;
        text += c;
    }
    return text;
}

std::vector<uint8_t> FuzzInput::Rest() {
    std::vector<uint8_t> rest(m_data + m_position, m_data + m_size);
    m_position = m_size;
    return rest;
}

testsupport::EncodeRequest ReadEncodeRequest(FuzzInput& input, uint8_t& flags) {
    testsupport::EncodeRequest request;
    // Fields are read in a fixed order totalling 29 bytes: flags, rows, columns, level, then the
    // two doubles.
    flags = input.Byte();
    request.fullSymbol = flags & 1;
    request.rows = input.Int();
    request.cols = input.Int();
    request.securityLevel = input.Int();
    request.aspectRatio = input.Double();
    request.yHeight = input.Double();
    return request;
}

const std::string& TemporaryFolder() {
    static const testsupport::TempFolder folder("quarry-fuzz");
    return folder.Path();
}

std::string WriteTemporaryFile(const std::string& name, const void* bytes, size_t size) {
    const std::string path = TemporaryFolder() + "/" + name;
    testsupport::WriteFileBytes(path, bytes, size);
    return path;
}

void EmptyTemporaryFolder() {
    std::error_code ignored;
    // Errors are ignored: a failed iteration yields no entries and a failed removal leaves the
    // entry.
    for (const auto& entry : std::filesystem::directory_iterator(TemporaryFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

} // namespace quarry::fuzz
