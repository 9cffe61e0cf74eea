#include "AnsiText.h"

#include <quarry/com/CodePages.h>

#include <vector>

namespace quarrywidget {

std::string NarrowFromBstr(BSTR text) {
    if (!text || text[0] == 0)
        return std::string();
    const int needed = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1)
        return std::string();
    std::vector<char> buffer(static_cast<size_t>(needed));
    const int written = WideCharToMultiByte(CP_ACP, 0, text, -1, buffer.data(), needed, nullptr, nullptr);
    if (written <= 1)
        return std::string();
    return std::string(buffer.data(), static_cast<size_t>(written - 1));
}

std::u16string WideFromNarrow(const std::string& text) {
    if (text.empty())
        return std::u16string();
    const int length = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
    if (needed <= 0)
        return std::u16string();
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    const int written = MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), needed);
    wide.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return wide;
}

BSTR BstrFromNarrow(const std::string& text) {
    const std::u16string wide = WideFromNarrow(text);
    return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

} // namespace quarrywidget
