// The clipboard and global memory with memory running out: every allocation from the n-th on
// refused, and the n-th alone, for each n. No call lets an exception out; each fails as its
// header says, and the clipboard holds either what it held or what the owner placed on it whole.
#include <gtest/gtest.h>
#include <quarry/AllocationWalk.h>
#include <quarry/ClipboardTestHelpers.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using quarry::testsupport::PlaceText;
using quarry::testsupport::TextOnClipboard;
using quarry::testsupport::WalkBothWays;

// Under ctest every test runs in a process of its own: the first runs meet the making of the
// process's clipboard and of its first room for data, then the same again over an old text.
TEST(ClipboardMemoryTest, PlacedTextIsWholeOrTheContentStays) {
    const size_t baseline = quarry::GdiLiveObjectCount();
    std::string before;
    bool known = false; // what the clipboard held before the first run, read after it
    for (const char* old : {"", "old text"}) {
        SCOPED_TRACE(std::string("over \"") + old + "\"");
        WalkBothWays([] { return PlaceText(nullptr, "new text"); },
                     [&](BOOL placed, bool refused) {
                         EXPECT_TRUE(placed || refused);
                         if (!known) {
                             before = placed ? "" : TextOnClipboard();
                             known = true;
                         }
                         EXPECT_EQ(TextOnClipboard(), placed ? "new text" : before);
                         EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
                         if (placed) {
                             ASSERT_TRUE(before.empty()
                                             ? OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard()
                                             : PlaceText(nullptr, before.c_str()));
                         }
                     });
        before = "old text";
        ASSERT_TRUE(PlaceText(nullptr, "old text"));
    }
}

TEST(ClipboardMemoryTest, RegisteredFormatKeepsItsName) {
    long run = 0;
    std::string name = "walk format 0";
    WalkBothWays([&] { return RegisterClipboardFormatA(name.c_str()); },
                 [&](UINT format, bool refused) {
                     if (format == 0) {
                         EXPECT_TRUE(refused);
                     } else {
                         char back[64] = {};
                         EXPECT_EQ(GetClipboardFormatNameA(format, back, sizeof back),
                                   static_cast<int>(name.size()));
                         EXPECT_EQ(back, name);
                     }
                     // A name not registered yet, so that every run registers afresh.
                     name = "walk format " + std::to_string(++run);
                 });
}

// What a forwarding hook does with the content it gets.
enum class HookAnswer { Placed, NotPlaced, Throws };

// Not derived from std::exception and holding nothing, so that throwing it needs no memory.
struct PlacingFailed {};

struct CloseOutcome {
    BOOL closed;
    DWORD lastError;
};

// Opens the clipboard and places two texts on it, so that the next close forwards them.
void OpenWithNewContent(UINT richText) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const std::pair<UINT, const char*> texts[] = {{CF_TEXT, "plain"}, {richText, "{\\rtf1}"}};
    for (const auto& [format, text] : texts) {
        const size_t size = std::strlen(text) + 1;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
        std::memcpy(GlobalLock(block), text, size);
        GlobalUnlock(block);
        ASSERT_NE(SetClipboardData(format, block), nullptr);
    }
}

// The close succeeds only once the hook has the whole content; a copy that ran out of memory or a
// hook that could not place the content fails it with the reason, and the clipboard is released
// with its content either way.
TEST(ClipboardMemoryTest, CloseSucceedsOnlyWhenTheHookPlacedTheWholeContent) {
    const UINT richText = RegisterClipboardFormatA("Rich Text Format");
    const std::vector<std::pair<UINT, std::string>> expected = {{CF_TEXT, std::string("plain", 6)},
                                                                {richText, std::string("{\\rtf1}", 8)}};
    struct Case {
        const char* what;
        HookAnswer answer;
        DWORD failure; // the last error of a close that ran out of no memory
    } const cases[] = {
        {"a hook that keeps a copy of the content", HookAnswer::Placed, ERROR_SUCCESS},
        {"a hook that could not place the content", HookAnswer::NotPlaced, ERROR_GEN_FAILURE},
        {"a hook that throws", HookAnswer::Throws, ERROR_GEN_FAILURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<UINT, std::string>> received;
        quarry::SetClipboardForwardHook([&](const std::vector<quarry::ClipboardItem>& content) {
            if (c.answer == HookAnswer::Throws)
                throw PlacingFailed();
            if (c.answer == HookAnswer::NotPlaced)
                return false;
            // Its own allocations are refused too: std::bad_alloc then leaves the hook.
            for (const quarry::ClipboardItem& item : content)
                received.emplace_back(item.format, std::string(item.bytes.begin(), item.bytes.end()));
            return true;
        });
        OpenWithNewContent(richText);
        WalkBothWays(
            [] {
                SetLastError(ERROR_SUCCESS);
                const BOOL closed = CloseClipboard();
                return CloseOutcome{closed, GetLastError()};
            },
            [&](const CloseOutcome& outcome, bool refused) {
                const bool placed = c.answer == HookAnswer::Placed && !refused;
                EXPECT_EQ(outcome.closed, placed ? TRUE : FALSE);
                if (placed) {
                    EXPECT_EQ(received, expected);
                }
                const DWORD memory = ERROR_NOT_ENOUGH_MEMORY;
                if (!refused) {
                    EXPECT_EQ(outcome.lastError, c.failure);
                } else if (c.answer != HookAnswer::Throws) {
                    EXPECT_EQ(outcome.lastError, memory);
                } else {
                    // A throw asks for memory of its own, which the runtime finds elsewhere when it
                    // is refused: the hook's failure is then the reason.
                    EXPECT_TRUE(outcome.lastError == memory || outcome.lastError == c.failure)
                        << outcome.lastError;
                }
                // Released, with the content that was placed.
                const HWND otherOwner = reinterpret_cast<HWND>(0x5EE);
                EXPECT_TRUE(OpenClipboard(otherOwner));
                CloseClipboard();
                EXPECT_EQ(TextOnClipboard(), "plain");
                EXPECT_TRUE(IsClipboardFormatAvailable(richText));
                received.clear();
                OpenWithNewContent(richText);
            });
        quarry::SetClipboardForwardHook(nullptr);
        CloseClipboard();
    }
    ASSERT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
}

} // namespace
