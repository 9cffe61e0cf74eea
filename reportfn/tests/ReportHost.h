// A stand-in for the report host: loads the function library by file name, builds parameter
// blocks the way the host does (numbers in hundredths, strings by pointer) and calls the formula
// functions. Also loads the encoder library to get the reference barcode string of the same data.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "UserFunctionHost.h"

#include <quarry/EncodeRequest.h>

namespace reportfn_test {

using quarry::testsupport::EncodeRequest;

// A shared library opened with dlopen and kept open for the rest of the process.
class LoadedLibrary {
public:
    explicit LoadedLibrary(const std::string& fileName);
    void* Symbol(const char* name) const; // null when the library does not export it
    bool loaded() const { return m_handle != nullptr; }
    const std::string& error() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The function library under test and the encoder library, opened once from the build's bin folder.
const LoadedLibrary& FunctionLibrary();
const LoadedLibrary& EncoderLibrary();

// One parameter list as the host builds it: a String element then Number elements.
class HostParameters {
public:
    HostParameters() = default;
    HostParameters(const HostParameters&) = delete;
    HostParameters& operator=(const HostParameters&) = delete;

    void AddText(const std::string& text);
    void AddNullText();
    void AddNumber(double hundredths);
    HostParameter* first() { return m_elements.empty() ? nullptr : &m_elements.front(); }

private:
    HostParameter& Append();

    std::deque<HostParameter> m_elements;
    std::deque<std::string> m_texts;
};

// A parameter block whose untouched bytes hold a marker, so writes outside the fields show.
HostParameterBlock MakeBlock(HostParameter* parameters);

// The function a name stands for in the function library; fails the test when missing.
FormulaFunction Formula(const char* name);

// Calls a Set function with an optional text and the given Number parameters (in hundredths).
struct SetOutcome {
    int status = 0;
    HostParameterBlock block{};
};
SetOutcome CallSet(FormulaFunction set, const std::optional<std::string>& text,
                   const std::vector<double>& numbers);

// Calls the Get function once. The piece is read from the host's result buffer (filled with a
// marker before the call); pieceTerminated tells whether a NUL came within 255 bytes.
struct GetOutcome {
    int status = 0;
    HostParameterBlock block{};
    std::string piece;
    bool pieceTerminated = false;
};
GetOutcome CallGet();

// The fields of the block's return value, copied out of the packed structure.
inline double StoredNumber(const HostParameterBlock& block) {
    return block.returnValue.number;
}
inline int32_t StoredError(const HostParameterBlock& block) {
    return block.returnValue.errorNumber;
}

// The text UFErrorRecovery gives for the block after a failed call.
std::string ErrorRecoveryText(HostParameterBlock& block);

// The encoder library's barcode string for the same request, lines separated by CR LF; empty
// when the encode fails.
std::string ReferenceString(const std::string& text, const EncodeRequest& request);

// The text lines of a barcode string separated by CR LF.
std::vector<std::string> SplitLines(const std::string& barcodeString);

// Decodes a barcode string with an independent decoder: every character stands for four module
// rows (top row the most significant bit). Returns the decoded bytes, or "<error: ...>".
std::string DecodeBarcodeString(const std::string& barcodeString);

} // namespace reportfn_test
