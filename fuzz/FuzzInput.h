// What every fuzz target shares: a reader that takes the fuzzer's bytes from the front as
// little-endian fields, so that an input can also be written by hand (the regression files are
// such inputs), and a temporary folder for targets that write files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <quarry/EncodeRequest.h>

namespace quarry::fuzz {

// Reads fields from the front of the input. Past the end every read gives zero bits, so a short
// input is simply one whose later fields are zero.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_position >= m_size; }

    uint8_t Byte();
    uint16_t Word();
    uint32_t Dword();
    int32_t Int() { return static_cast<int32_t>(Dword()); }
    uint64_t Qword();
    // Eight bytes as an IEEE double (any bit pattern: NaNs and infinities included).
    double Double();
    // The bytes up to the next NUL (which is consumed) or to the end of the input.
    std::string Text();
    // Everything not read yet.
    std::vector<uint8_t> Rest();

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The options of an encode as the encoder targets read them: a flags byte (bit 0 asks for a full
// symbol; the other bits are the target's, handed back in `flags`), rows, columns and security
// level (int32 each), the aspect ratio and the module height ratio (doubles).
testsupport::EncodeRequest ReadEncodeRequest(FuzzInput& input, uint8_t& flags);

// A folder of its own under the system's temporary folder ($TMPDIR, else /tmp), made on first use
// and removed with its content when the process ends normally.
const std::string& TemporaryFolder();

// Writes bytes to a file of the temporary folder and returns its full path.
std::string WriteTemporaryFile(const std::string& name, const void* bytes, size_t size);

// Removes what the temporary folder holds, keeping the folder.
void EmptyTemporaryFolder();

} // namespace quarry::fuzz
