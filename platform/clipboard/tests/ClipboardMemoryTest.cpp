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

} // namespace
