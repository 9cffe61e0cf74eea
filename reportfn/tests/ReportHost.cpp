/*
 * Test helpers that load two shared libraries from the folder named by QUARRY_BIN_DIR (or the
 * working folder) and call their functions by symbol name. HostParameters builds a linked
 * parameter list, MakeBlock wraps it in a block, and CallSet runs a Set function on it. CallGet
 * then reads one piece into a marker-filled buffer. ReferenceString runs the encoder library
 * directly, and DecodeBarcodeString turns a barcode string back into bytes, so a test can compare
 * results both ways.
 */
#include "ReportHost.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "quarry/BarcodeStringModules.h"
#include "quarry/Decode.h"

namespace reportfn_test {

namespace {

// Fill byte for elements, blocks and result buffers, so any field the library leaves unwritten
// keeps this pattern rather than reading as zero.
constexpr unsigned char kMarker = 0xA5;

std::string BinFolder() {
    const char* folder = std::getenv("QUARRY_BIN_DIR");
    return folder != nullptr ? folder : ".";
}

} // namespace

LoadedLibrary::LoadedLibrary(const std::string& fileName) {
    // RTLD_NOW resolves every symbol at load time, so a library with unresolved references fails
    // here, and m_error keeps dlerror's text.
    m_handle = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        m_error = dlerror();
}

void* LoadedLibrary::Symbol(const char* name) const {
    return m_handle ? dlsym(m_handle, name) : nullptr;
}

const LoadedLibrary& FunctionLibrary() {
    // A function-local static, so the library is loaded on the first call only and reused after
    // that.
    static const LoadedLibrary library(BinFolder() + "/libU25quarrycore4.so");
    return library;
}

const LoadedLibrary& EncoderLibrary() {
    static const LoadedLibrary library(BinFolder() + "/libquarrycore4_x64.so");
    return library;
}

HostParameter& HostParameters::Append() {
    HostParameter element;
    // The whole element is marker-filled before any field is set; next is cleared so the newest
    // element ends the list.
    std::memset(&element, kMarker, sizeof element);
    element.next = nullptr;
    m_elements.push_back(element);
    HostParameter& added = m_elements.back();
    // Links the previous element to the one just added, so the list keeps the order of the Add
    // calls.
    if (m_elements.size() > 1)
        m_elements[m_elements.size() - 2].next = &added;
    return added;
}

void HostParameters::AddText(const std::string& text) {
    m_texts.push_back(text);
    // value.text points at the copy held in m_texts, not at the caller's string.
    Append().value.text = m_texts.back().c_str();
}

void HostParameters::AddNullText() {
    Append().value.text = nullptr;
}

void HostParameters::AddNumber(double hundredths) {
    Append().value.number = hundredths;
}

HostParameterBlock MakeBlock(HostParameter* parameters) {
    HostParameterBlock block;
    std::memset(&block, kMarker, sizeof block);
    block.parameters = parameters;
    return block;
}

FormulaFunction Formula(const char* name) {
    auto function = reinterpret_cast<FormulaFunction>(FunctionLibrary().Symbol(name));
    EXPECT_NE(function, nullptr) << name << ": " << FunctionLibrary().error();
    return function;
}

SetOutcome CallSet(FormulaFunction set, const std::optional<std::string>& text,
                   const std::vector<double>& numbers) {
    HostParameters parameters;
    if (text)
        parameters.AddText(*text);
    for (double number : numbers)
        parameters.AddNumber(number);
    SetOutcome outcome;
    outcome.block = MakeBlock(parameters.first());
    // The block stays in the outcome so a caller can inspect returnValue after the call.
    outcome.status = set(&outcome.block);
    return outcome;
}

GetOutcome CallGet() {
    static const FormulaFunction get = Formula("Zentrik_PDF417_Get");
    char result[300];
    std::memset(result, kMarker, sizeof result);
    GetOutcome outcome;
    outcome.block = MakeBlock(nullptr);
    outcome.block.returnValue.text = result;
    outcome.status = get(&outcome.block);
    // Only the first 255 bytes are searched, room for a 254-character piece plus its terminator.
    // With no '\0' there, pieceTerminated is false and piece stays empty.
    const void* end = std::memchr(result, '\0', 255);
    outcome.pieceTerminated = end != nullptr;
    if (end != nullptr)
        outcome.piece.assign(result, static_cast<const char*>(end) - result);
    return outcome;
}

std::string ErrorRecoveryText(HostParameterBlock& block) {
    static const auto recovery =
        reinterpret_cast<UFErrorRecoveryFunction>(FunctionLibrary().Symbol("UFErrorRecovery"));
    if (recovery == nullptr)
        return "<no UFErrorRecovery>";
    const char* text = recovery(&block, 0x12345678);
    // A null result is shown as "<null>" so the test always gets a printable string.
    return text != nullptr ? text : "<null>";
}

std::string ReferenceString(const std::string& text, const EncodeRequest& request) {
    using Encode = int (*)(const char*, int, int, int, int, double, double, void**);
    using GetString = int (*)(void*, char*, int*, const char*);
    using Destroy = void (*)(void*);
    const LoadedLibrary& encoder = EncoderLibrary();
    const auto encode = reinterpret_cast<Encode>(encoder.Symbol("PDF417Encode"));
    const auto getString = reinterpret_cast<GetString>(encoder.Symbol("PDF417ResultGetBarcodeString"));
    const auto destroy = reinterpret_cast<Destroy>(encoder.Symbol("DestroyPDF417EncodeResult"));
    if (encode == nullptr || getString == nullptr || destroy == nullptr) {
        ADD_FAILURE() << "encoder library not usable: " << encoder.error();
        return {};
    }
    void* result = nullptr;
    // Any nonzero return from encode gives an empty string, as a failed lookup does.
    if (encode(text.c_str(), request.rows, request.cols, request.securityLevel, request.fullSymbol,
               request.aspectRatio, request.yHeight, &result) != 0)
        return {};
    int size = 0;
    std::string barcodeString;
    // The first call has no buffer and only reports the needed size. The second call fills the
    // buffer and shrinks it to the size it then reports; a failure clears it.
    if (getString(result, nullptr, &size, "\r\n") == 0 && size > 0) {
        barcodeString.resize(size);
        if (getString(result, barcodeString.data(), &size, "\r\n") == 0)
            barcodeString.resize(size);
        else
            barcodeString.clear();
    }
    // The result is destroyed even when reading the string failed.
    destroy(result);
    return barcodeString;
}

std::vector<std::string> SplitLines(const std::string& barcodeString) {
    return quarry::testsupport::SplitLines(barcodeString, "\r\n");
}

std::string DecodeBarcodeString(const std::string& barcodeString) {
    const quarry::testsupport::BarcodeStringModules grid =
        quarry::testsupport::ModulesFromBarcodeString(barcodeString, "\r\n");
    if (!grid.error.empty())
        return "<error: " + grid.error + ">";
    const quarry::testsupport::Decoded decoded =
        quarry::testsupport::DecodeModules(grid.modules.data(), grid.rows, grid.width);
    return decoded.ok ? decoded.bytes : "<error: " + decoded.error + ">";
}

} // namespace reportfn_test
