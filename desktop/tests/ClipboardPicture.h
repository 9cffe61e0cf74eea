// The picture on the program's own clipboard, for the tests of the picture copy.
#pragma once

#include <quarry/clipboard/Clipboard.h>

#include <vector>

// The bytes of the enhanced metafile on the clipboard; empty when there is none. The clipboard
// keeps its content.
inline std::vector<unsigned char> PictureOnClipboard() {
    std::vector<unsigned char> bytes;
    if (!OpenClipboard(nullptr))
        return bytes;
    if (auto* metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) {
        bytes.resize(GetEnhMetaFileBits(metafile, 0, nullptr));
        GetEnhMetaFileBits(metafile, static_cast<UINT>(bytes.size()), bytes.data());
    }
    CloseClipboard();
    return bytes;
}
