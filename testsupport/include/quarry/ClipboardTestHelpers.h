// The clipboard's text as another owner places and reads it, for the tests of what a call leaves
// on the clipboard.
#pragma once

#include <quarry/clipboard/Clipboard.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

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

// A stand-in desktop clipboard behind the process's one, as the desktop program installs: the
// hook keeps the picture it is given in `desktop`, in the room reserved there before, and says that
// memory ran out (std::bad_alloc) for a picture that does not fit, so that it needs no memory of
// its own while a walk refuses allocations.
inline quarry::ClipboardForwardHook DesktopPictureHook(std::vector<unsigned char>& desktop) {
    return [&desktop](const std::vector<quarry::ClipboardItem>& content) {
        desktop.clear();
        for (const quarry::ClipboardItem& item : content) {
            if (item.format != CF_ENHMETAFILE)
                continue;
            if (item.bytes.size() > desktop.capacity())
                throw std::bad_alloc();
            desktop.assign(item.bytes.begin(), item.bytes.end());
        }
        return true;
    };
}

} // namespace quarry::testsupport
