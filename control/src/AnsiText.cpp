#include "AnsiText.h"

#include <quarry/com/CodePages.h>

#include <new>
#include <vector>

namespace quarrywidget {

namespace {

// Every character has a byte in the ANSI code page and every byte a character, so a conversion of
// a text that is not empty fails only when memory runs out; it must not pass for an empty text.
int CheckConverted(int units) {
    if (units <= 0)
        throw std::bad_alloc();
    return units;
}

} // namespace

std::string NarrowFromBstr(BSTR text) {
    if (!text || text[0] == 0)
        return std::string();
    // Both counts include the NUL.
    const int needed = CheckConverted(WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr));
    std::vector<char> buffer(static_cast<size_t>(needed));
    const int written =
        CheckConverted(WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), needed, nullptr, nullptr));
    return std::string(buffer.data(), static_cast<size_t>(written - 1));
}

std::u16string WideFromNarrow(const std::string& text) {
    if (text.empty())
        return std::u16string();
    const int length = static_cast<int>(text.size());
    const int needed = CheckConverted(MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0));
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    const int written =
        CheckConverted(MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed));
    wide.resize(static_cast<size_t>(written));
    return wide;
}

BSTR BstrFromNarrow(const std::string& text) {
    const std::u16string wide = WideFromNarrow(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace quarrywidget
