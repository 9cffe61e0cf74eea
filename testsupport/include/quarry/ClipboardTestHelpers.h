// The clipboard's text as another owner places and reads it, for the tests of what a call leaves
// on the clipboard.
#pragma once

#include <quarry/clipboard/Clipboard.h>

#include <cstring>
#include <string>

namespace quarry::testsupport {

// Places a text as the clipboard's whole content for owner. FALSE when a call fails (memory
// running out, or another owner holds the clipboard), with no block left behind.
inline BOOL PlaceText(HWND owner, const char* text) {
    if (!OpenClipboard(owner))
        return FALSE;
    const size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    void* bytes = block ? GlobalLock(block) : nullptr;
    if (bytes) {
        std::memcpy(bytes, text, size);
        GlobalUnlock(block);
    }
    const BOOL placed = bytes && EmptyClipboard() && SetClipboardData(CF_TEXT, block);
    if (!placed && block)
        GlobalFree(block);
    CloseClipboard();
    return placed;
}

// The text on the clipboard (empty when it holds none), or "(busy)" when another owner holds it
// open.
inline std::string TextOnClipboard() {
    std::string text;
    if (!OpenClipboard(nullptr))
        return "(busy)";
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(block));
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

} // namespace quarry::testsupport
