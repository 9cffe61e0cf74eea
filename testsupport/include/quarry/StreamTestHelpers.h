// Memory streams for the tests and fuzz targets that hand bytes to a persistence interface.
#pragma once

#include <quarry/com/Streams.h>

#include <vector>

namespace quarry::testsupport {

// A memory stream holding `bytes`, positioned at its start; one reference for the caller, null
// when no stream can be made.
inline IStream* StreamFromBytes(const std::vector<unsigned char>& bytes) {
    IStream* stream = nullptr;
    if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) || !stream)
        return nullptr;
    ULONG written = 0;
    stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
    LARGE_INTEGER start{};
    start.QuadPart = 0;
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

} // namespace quarry::testsupport
