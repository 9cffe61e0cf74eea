#include "SetGetProtocol.h"

#include <cstring>
#include <new>

#include "ParameterList.h"
#include "ReportErrorMessages.h"
#include "quarrycore4.h"

namespace vantrel2::reportfn {

namespace {

// Owns one encoder result for the span of a Set call.
class EncodeResultHolder {
public:
    EncodeResultHolder() = default;
    ~EncodeResultHolder() {
        if (m_result != nullptr)
            DestroyPDF417EncodeResult(m_result);
    }
    EncodeResultHolder(const EncodeResultHolder&) = delete;
    EncodeResultHolder& operator=(const EncodeResultHolder&) = delete;

    IPdf417Result** Receiver() { return &m_result; }
    IPdf417Result* get() const { return m_result; }

private:
    IPdf417Result* m_result = nullptr;
};

// The encode arguments of a Set call, defaults in place of missing parameters.
struct SetArguments {
    const char* text = nullptr;
    int numRows = 0;
    int numCols = 0;
    int securityLevel = 9;
    double aspectRatio = 0.0;
    double yHeight = 3.1;
};

SetArguments ReadSetArguments(const HostParameterBlock* block) {
    SetArguments arguments;
    if (const HostParameter* text = GetParameter(block, 1))
        arguments.text = text->value.text;
    if (const HostParameter* rows = GetParameter(block, 2))
        arguments.numRows = HundredthsToInteger(rows->value.number);
    if (const HostParameter* columns = GetParameter(block, 3))
        arguments.numCols = HundredthsToInteger(columns->value.number);
    if (const HostParameter* level = GetParameter(block, 4))
        arguments.securityLevel = HundredthsToInteger(level->value.number);
    if (const HostParameter* aspect = GetParameter(block, 5))
        arguments.aspectRatio = aspect->value.number / 100.0;
    if (const HostParameter* height = GetParameter(block, 6))
        arguments.yHeight = height->value.number / 100.0;
    return arguments;
}

int Fail(HostParameterBlock* block, ErrorNumber error) {
    block->returnValue.errorNumber = error;
    return UF_STATUS_FAILED;
}

// Memory running out is told apart from data that cannot be encoded or stored.
ErrorNumber ErrorOfStatus(int status) {
    return status == PDF417_E_OUTOFMEMORY ? kErrorBadAllocation : kErrorDataInvalid;
}

// Encodes and stores the string; the caller has checked the text and the buffer.
int EncodeIntoBuffer(HostParameterBlock* block, const SetArguments& arguments, int fullSymbol,
                     PerThreadBuffer& buffer) {
    EncodeResultHolder result;
    const int status =
        PDF417Encode(arguments.text, arguments.numRows, arguments.numCols, arguments.securityLevel,
                     fullSymbol, arguments.aspectRatio, arguments.yHeight, result.Receiver());
    if (status != 0)
        return Fail(block, ErrorOfStatus(status));
    // The string is formatted only when all of it and its NUL fit, so a refusal leaves the
    // previously stored text untouched.
    int size = kTextAreaSize;
    const int written = PDF417ResultGetBarcodeString(result.get(), buffer.text, &size, kLineSeparator);
    if (written != 0)
        return Fail(block, ErrorOfStatus(written));
    buffer.readOffset = kFirstTextOffset;
    block->returnValue.number = PieceCount(size) * 100.0;
    return UF_STATUS_OK;
}

} // namespace

int PieceCount(int length) {
    return (length + kMaxPieceLength - 1) / kMaxPieceLength;
}

int EncodeSetCommon(HostParameterBlock* block, int fullSymbol, ZeroAllocator allocate) {
    const SetArguments arguments = ReadSetArguments(block);
    // A text parameter whose pointer is null has no text either.
    if (arguments.text == nullptr)
        return UF_STATUS_MISSING_TEXT;
    PerThreadBuffer* buffer = CurrentThreadBuffer(allocate);
    if (buffer == nullptr)
        return UF_STATUS_NO_BUFFER;
    try {
        return EncodeIntoBuffer(block, arguments, fullSymbol, *buffer);
    } catch (const std::bad_alloc&) {
        return Fail(block, kErrorBadAllocation);
    } catch (...) {
        return Fail(block, kErrorDataInvalid);
    }
}

int ReadNextPiece(PerThreadBuffer& buffer, char* piece) {
    if (buffer.readOffset < kFirstTextOffset || buffer.readOffset > kPerThreadBufferSize - 1)
        return kErrorOutOfSequence;
    const int end = kFirstTextOffset + static_cast<int>(strnlen(buffer.text, kTextAreaSize - 1));
    int count = end - buffer.readOffset;
    if (count < 0)
        count = 0;
    if (count > kMaxPieceLength)
        count = kMaxPieceLength;
    std::memcpy(piece, buffer.text + (buffer.readOffset - kFirstTextOffset), count);
    piece[count] = '\0';
    buffer.readOffset += count;
    return kErrorNone;
}

int GetNextPiece(HostParameterBlock* block, ZeroAllocator allocate) {
    PerThreadBuffer* buffer = CurrentThreadBuffer(allocate);
    if (buffer == nullptr)
        return UF_STATUS_NO_BUFFER;
    if (ReadNextPiece(*buffer, block->returnValue.text) != kErrorNone)
        return Fail(block, kErrorOutOfSequence);
    return UF_STATUS_OK;
}

} // namespace vantrel2::reportfn
