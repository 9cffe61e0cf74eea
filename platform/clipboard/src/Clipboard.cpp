// The process-wide clipboard: an owner lock, the data handles it has taken over, the registered
// format names, and the hook that forwards its content to a desktop clipboard.
#include <quarry/clipboard/Clipboard.h>
#include <quarry/system/ProcessState.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace {

// Registered names map to numbers from here up: registeredNames[i] is format 0xC000 + i.
constexpr UINT kFirstRegisteredFormat = 0xC000;

// One mutex guards every field; data owns its handles, which only EmptyClipboard or a
// SetClipboardData replacing the same format frees.
struct ClipboardState {
    std::mutex mutex;
    bool open = false;
    std::thread::id ownerThread;
    HWND ownerWindow = nullptr;
    // Set by EmptyClipboard and SetClipboardData and cleared by a fresh OpenClipboard;
    // CloseClipboard forwards only when it is set.
    bool changedWhileOpen = false;
    std::vector<std::pair<UINT, HANDLE>> data; // in the order the formats were placed
    std::vector<std::string> registeredNames;  // format kFirstRegisteredFormat + i
    quarry::ClipboardForwardHook hook;
};

// Its content outlives static destructors.
ClipboardState& State() {
    return quarry::system::ProcessState<ClipboardState>();
}

// Checks the thread alone: once a thread holds the clipboard, its calls pass whatever window it
// opened with.
bool HeldByCaller(const ClipboardState& state) {
    return state.open && state.ownerThread == std::this_thread::get_id();
}

void FreeData(UINT format, HANDLE data) {
    if (format == CF_ENHMETAFILE)
        DeleteEnhMetaFile(static_cast<HENHMETAFILE>(data));
    else
        GlobalFree(data);
}

bool IsAcceptableData(UINT format, HANDLE data) {
    if (!data)
        return false; // delayed rendering is not offered
    if (format == CF_ENHMETAFILE)
        return GetEnhMetaFileBits(static_cast<HENHMETAFILE>(data), 0, nullptr) > 0;
    // A handle that does not lock is no live block; the lock is undone at once, so the block's
    // lock count is left as it was.
    if (!GlobalLock(data))
        return false;
    GlobalUnlock(data);
    return true;
}

bool EqualNoCase(const std::string& a, const char* b) {
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Copies one entry to bytes under the caller's lock; its allocations may throw std::bad_alloc,
// which CloseClipboard turns into failure.
quarry::ClipboardItem ItemOf(const ClipboardState& state, UINT format, HANDLE data) {
    quarry::ClipboardItem item;
    item.format = format;
    if (format >= kFirstRegisteredFormat && format - kFirstRegisteredFormat < state.registeredNames.size())
        item.name = state.registeredNames[format - kFirstRegisteredFormat];
    if (format == CF_ENHMETAFILE) {
        auto metafile = static_cast<HENHMETAFILE>(data);
        // The first call asks for the size and the second fills the buffer; a size of 0 leaves the
        // item's bytes empty.
        item.bytes.resize(GetEnhMetaFileBits(metafile, 0, nullptr));
        if (!item.bytes.empty())
            GetEnhMetaFileBits(metafile, static_cast<UINT>(item.bytes.size()), item.bytes.data());
    } else if (auto* bytes = static_cast<const unsigned char*>(GlobalLock(data))) {
        // The whole block, GlobalSize bytes, so CF_TEXT keeps its NUL; a block that does not lock
        // gives no bytes.
        item.bytes.assign(bytes, bytes + GlobalSize(data));
        GlobalUnlock(data);
    }
    return item;
}

// Hands the content to the hook; FALSE with the reason as the last error when it could not place it.
BOOL Forward(const quarry::ClipboardForwardHook& hook, const std::vector<quarry::ClipboardItem>& content) {
    // A false return and any exception other than std::bad_alloc both end as ERROR_GEN_FAILURE.
    try {
        if (hook(content))
            return TRUE;
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    } catch (...) {
    }
    SetLastError(ERROR_GEN_FAILURE);
    return FALSE;
}

} // namespace

BOOL OpenClipboard(HWND hwnd) {
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The same thread with the same window gets TRUE and keeps changedWhileOpen, so this opening's
    // changes are still forwarded; another window or thread gets FALSE.
    if (state.open)
        return HeldByCaller(state) && state.ownerWindow == hwnd ? TRUE : FALSE;
    state.open = true;
    state.ownerThread = std::this_thread::get_id();
    state.ownerWindow = hwnd;
    state.changedWhileOpen = false;
    return TRUE;
}

BOOL EmptyClipboard() {
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!HeldByCaller(state))
        return FALSE;
    for (const auto& [format, data] : state.data)
        FreeData(format, data);
    state.data.clear(); // keeps the room for what is placed next (see the header)
    // Marked changed even when nothing was freed, so the close forwards an empty content to the
    // hook.
    state.changedWhileOpen = true;
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // Format 0 and handles that fail IsAcceptableData are refused, leaving the handle the
    // caller's.
    if (!HeldByCaller(state) || format == 0 || !IsAcceptableData(format, data))
        return nullptr;
    // At most one entry per format: a repeat replaces the handle in place, keeping its position,
    // and placing the same handle again frees nothing.
    auto same =
        std::find_if(state.data.begin(), state.data.end(),
                     [format](const std::pair<UINT, HANDLE>& entry) { return entry.first == format; });
    try {
        if (same == state.data.end()) {
            state.data.emplace_back(format, data);
        } else {
            if (same->second != data)
                FreeData(format, same->second);
            same->second = data;
        }
    } catch (...) {
        return nullptr;
    }
    state.changedWhileOpen = true;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!HeldByCaller(state))
        return nullptr;
    for (const auto& [placed, data] : state.data)
        if (placed == format)
            return data;
    return nullptr;
}

BOOL IsClipboardFormatAvailable(UINT format) {
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (const auto& entry : state.data)
        if (entry.first == format)
            return TRUE;
    return FALSE;
}

BOOL CloseClipboard() {
    ClipboardState& state = State();
    quarry::ClipboardForwardHook hook;
    std::vector<quarry::ClipboardItem> content;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        if (!HeldByCaller(state)) {
            SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
            return FALSE;
        }
        // Released before forwarding so the hook may reopen it; the hook and the content are
        // copied under the lock, so later changes do not alter this forward.
        state.open = false;
        state.ownerWindow = nullptr;
        // Nothing changed in this opening, or no hook is installed: succeed without copying
        // anything.
        if (!state.changedWhileOpen || !state.hook)
            return TRUE;
        try {
            hook = state.hook;
            for (const auto& [format, data] : state.data)
                content.push_back(ItemOf(state, format, data));
        } catch (...) {
            // Only memory can run out here. The clipboard itself is closed and intact; only the
            // desktop misses the content, and the caller must not say it was copied.
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return FALSE;
        }
    }
    // Outside the lock: the hook may open the clipboard itself.
    return Forward(hook, content);
}

UINT RegisterClipboardFormatA(LPCSTR name) {
    if (!name || !*name)
        return 0;
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // A known name, in any case, returns its existing number; the stored spelling stays the first
    // one registered.
    for (size_t i = 0; i < state.registeredNames.size(); ++i)
        if (EqualNoCase(state.registeredNames[i], name))
            return kFirstRegisteredFormat + static_cast<UINT>(i);
    // At most 0x3FFF names, so the highest number handed out is 0xFFFE.
    if (state.registeredNames.size() >= 0x3FFF)
        return 0;
    try {
        state.registeredNames.emplace_back(name);
    } catch (...) {
        return 0;
    }
    return kFirstRegisteredFormat + static_cast<UINT>(state.registeredNames.size() - 1);
}

int GetClipboardFormatNameA(UINT format, LPSTR buffer, int size) {
    if (!buffer || size <= 0)
        return 0;
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (format < kFirstRegisteredFormat || format - kFirstRegisteredFormat >= state.registeredNames.size())
        return 0;
    const std::string& name = state.registeredNames[format - kFirstRegisteredFormat];
    // Size - 1 leaves room for the NUL: a 16-character name with size 5 copies 4 characters and
    // returns 4.
    const size_t copied = std::min(name.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, name.data(), copied);
    buffer[copied] = '\0';
    return static_cast<int>(copied);
}

namespace quarry {

ClipboardForwardHook SetClipboardForwardHook(ClipboardForwardHook hook) {
    ClipboardState& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    // The swap leaves the old hook in the parameter, returned as the one replaced; an empty
    // function makes CloseClipboard skip forwarding.
    std::swap(state.hook, hook);
    return hook;
}

} // namespace quarry
