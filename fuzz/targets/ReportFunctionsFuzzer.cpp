// The report functions as the report host calls them: a Set function with a fuzzed parameter
// list, then Get calls for the pieces, with the error text after every failure. Each input runs
// on a thread of its own, so the per-thread buffer starts empty every time, as on a new thread
// of the host.
//
// Input: calls until the input ends (at most kMaxCalls), each a call byte and its fields:
//   low two bits 0 or 1: Zentrik_PDF417Encode_Set or Zentrik_PDF417CompactEncode_Set; bits 2 to
//     4 give the number of list elements (0 to 7); the first element is the text (bit 5: a null
//     text pointer, else a text to NUL), the others Numbers (doubles in hundredths, any bits)
//   low two bits 2 or 3: Zentrik_PDF417_Get, repeated (bits 2 to 7) + 1 times
#include "FuzzInput.h"
#include "UserFunctionExports.h"

#include <cstring>
#include <deque>
#include <string>
#include <thread>

namespace {

constexpr int kMaxCalls = 16;
constexpr unsigned char kMarker = 0xA5;

// One parameter list the way the host lays it out: elements linked by their next pointers, the
// bytes the host keeps for itself filled with a marker.
class ParameterList {
public:
    HostParameter& Append() {
        HostParameter element;
        std::memset(&element, kMarker, sizeof element);
        element.next = nullptr;
        m_elements.push_back(element);
        if (m_elements.size() > 1)
            m_elements[m_elements.size() - 2].next = &m_elements.back();
        return m_elements.back();
    }
    void AddText(std::string text) {
        m_texts.push_back(std::move(text));
        Append().value.text = m_texts.back().c_str();
    }
    HostParameter* First() { return m_elements.empty() ? nullptr : &m_elements.front(); }

private:
    std::deque<HostParameter> m_elements;
    std::deque<std::string> m_texts;
};

HostParameterBlock MakeBlock(HostParameter* parameters) {
    HostParameterBlock block;
    std::memset(&block, kMarker, sizeof block);
    block.parameters = parameters;
    return block;
}

void AfterCall(HostParameterBlock& block, int status) {
    if (status == UF_STATUS_FAILED && UFErrorRecovery(&block, 0) == nullptr)
        __builtin_trap();
}

void CallSet(quarry::fuzz::FuzzInput& input, uint8_t call) {
    ParameterList list;
    const int elements = (call >> 2) & 7;
    for (int i = 0; i < elements; ++i) {
        if (i > 0)
            list.Append().value.number = input.Double();
        else if (call & 0x20)
            list.Append().value.text = nullptr;
        else
            list.AddText(input.Text());
    }
    HostParameterBlock block = MakeBlock(list.First());
    const int status =
        (call & 3) == 0 ? Zentrik_PDF417Encode_Set(&block) : Zentrik_PDF417CompactEncode_Set(&block);
    AfterCall(block, status);
}

void CallGet(uint8_t call) {
    const int repeats = (call >> 2) + 1;
    for (int i = 0; i < repeats; ++i) {
        char piece[256];
        std::memset(piece, kMarker, sizeof piece);
        HostParameterBlock block = MakeBlock(nullptr);
        block.returnValue.text = piece;
        const int status = Zentrik_PDF417_Get(&block);
        if (status == UF_STATUS_OK && std::memchr(piece, '\0', 255) == nullptr)
            __builtin_trap();
        AfterCall(block, status);
    }
}

void RunCalls(const uint8_t* data, size_t size) {
    quarry::fuzz::FuzzInput input(data, size);
    for (int i = 0; i < kMaxCalls && !input.Empty(); ++i) {
        const uint8_t call = input.Byte();
        if ((call & 3) >= 2)
            CallGet(call);
        else
            CallSet(input, call);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::thread host(RunCalls, data, size);
    host.join();
    return 0;
}
