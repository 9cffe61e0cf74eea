// Helpers of the image tests: encoded symbols and their module arrays. Files, programs and
// read-back come from the shared test support.
#pragma once

#include "quarrycore4.h"

#include <quarry/ClipboardTestHelpers.h>
#include <quarry/EncodeRequest.h>
#include <quarry/ReadBack.h>
#include <quarry/TestFiles.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarry::imagetest {

using testsupport::PlaceText;
using testsupport::ReadBackAndDecode;
using testsupport::ReadFileBytes;
using testsupport::ReadFileText;
using testsupport::TempFolder;
using testsupport::TextOnClipboard;
using testsupport::WriteFileBytes;

// An encoded symbol owned for the test's scope.
class EncodedSymbol {
public:
    EncodedSymbol(const char* data, const testsupport::EncodeRequest& request);
    // No aspect preference.
    EncodedSymbol(const char* data, int rows, int cols, int level, double yHeight, bool compact = false);
    ~EncodedSymbol();
    EncodedSymbol(const EncodedSymbol&) = delete;
    EncodedSymbol& operator=(const EncodedSymbol&) = delete;
    IPdf417Result* get() const { return m_result; }
    int status() const { return m_status; }

private:
    IPdf417Result* m_result = nullptr;
    int m_status = 0;
};

// The module array of a result (rows x width bytes, 1 dark).
std::vector<uint8_t> ModulesOf(IPdf417Result* result, int& rows, int& width);

// The bytes of an enhanced metafile (GetEnhMetaFileBits); empty when they cannot be read.
std::vector<unsigned char> MetafileBytes(HENHMETAFILE metafile);

uint32_t BigEndian32(const unsigned char* p);

struct PngChunk {
    std::string type;
    std::vector<unsigned char> data;
    size_t offset; // of the chunk's data in the file
};

// The chunks of a PNG file in order; none when the signature is missing.
std::vector<PngChunk> PngChunks(const std::vector<unsigned char>& file);

} // namespace quarry::imagetest
