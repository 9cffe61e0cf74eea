// The module array: a result's module matrix copied out as one byte per module (1 dark), row
// after row; the input of the barcode string and of every image writer.
#pragma once

namespace vantrel2 {
class IPdf417Result;
}

namespace vantrel2::pdf417encode {

// Owns one byte array from new[]; frees it with delete[] when its scope ends.
class ModuleBuffer {
public:
    ModuleBuffer() = default;
    explicit ModuleBuffer(unsigned char* bytes) : m_bytes(bytes) {}
    ~ModuleBuffer() { delete[] m_bytes; }
    ModuleBuffer(const ModuleBuffer&) = delete;
    ModuleBuffer& operator=(const ModuleBuffer&) = delete;

    unsigned char* get() const { return m_bytes; }
    void reset(unsigned char* bytes) {
        delete[] m_bytes;
        m_bytes = bytes;
    }

private:
    unsigned char* m_bytes = nullptr;
};

// Builds the module array of a live result into `buffer`; rows and width receive its size.
void BuildModuleArray(IPdf417Result* encodeResult, ModuleBuffer& buffer, int& rows, int& width);

} // namespace vantrel2::pdf417encode
