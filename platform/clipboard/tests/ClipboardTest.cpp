// The process clipboard: the owner lock, ownership of the data handles, registered formats and
// the forwarding hook; global memory blocks with it.
#include <gtest/gtest.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/gdi/Gdi.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

// Allocates strlen + 1 bytes so the terminating NUL is copied too; the lock and unlock leave the
// lock count at zero, and the block stays the caller's until SetClipboardData takes it over.
HGLOBAL TextBlock(const char* text) {
    const size_t size = std::strlen(text) + 1;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
    std::memcpy(GlobalLock(block), text, size);
    GlobalUnlock(block);
    return block;
}

// Records one fill into an enhanced metafile held in memory (no file name); the brush is deleted
// before the close, so the metafile handle is the one GDI object left live by this helper.
HENHMETAFILE SmallMetafile() {
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    HBRUSH brush = CreateSolidBrush(0);
    const RECT rect{0, 0, 4, 4};
    FillRect(dc, &rect, brush);
    DeleteObject(brush);
    return CloseEnhMetaFile(dc);
}

// Leaves the clipboard empty and closed for the next test.
void ResetClipboard() {
    // A failed ASSERT here returns from this helper only, not from the calling test.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

TEST(GlobalMemoryTest, BlocksCountLocksAndRefuseStaleHandles) {
    // GHND carries GMEM_ZEROINIT, so GlobalAlloc takes the calloc path and the last byte reads 0.
    HGLOBAL block = GlobalAlloc(GHND, 16);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 16u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[15], 0); // zero-filled
    // A second lock raises the count to 2; GlobalUnlock answers TRUE while the count stays above
    // zero and FALSE once it reaches zero.
    EXPECT_NE(GlobalLock(block), nullptr);
    EXPECT_TRUE(GlobalUnlock(block));  // still locked once
    EXPECT_FALSE(GlobalUnlock(block)); // now unlocked
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalSize(block), 0u);
    EXPECT_EQ(GlobalLock(block), nullptr);
    // GlobalFree erased the record, so the handle is no longer found and is handed back as the
    // sign of failure.
    EXPECT_EQ(GlobalFree(block), block); // not a live block any more
}

// The holder may open again only with the same window, or with no window twice on its own thread;
// another window, or no window after a window, is refused.
TEST(ClipboardTest, OneOwnerAtATime) {
    struct Case {
        const char* name;
        HWND holder;
        HWND second;
        bool secondOpens;
    };
    const Case cases[] = {
        {"same thread, no window, twice", nullptr, nullptr, true},
        {"same window twice", reinterpret_cast<HWND>(0x10), reinterpret_cast<HWND>(0x10), true},
        {"another window of the same thread", reinterpret_cast<HWND>(0x10), reinterpret_cast<HWND>(0x20),
         false},
        {"no window after a window", reinterpret_cast<HWND>(0x10), nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(OpenClipboard(c.holder));
        EXPECT_EQ(OpenClipboard(c.second) != 0, c.secondOpens);
        bool otherThreadOpened = true;
        // The thread is joined before the flag is read, so its write is seen; any other thread is
        // refused while the clipboard is held.
        std::thread other([&] { otherThreadOpened = OpenClipboard(nullptr) != 0; });
        other.join();
        EXPECT_FALSE(otherThreadOpened);
        EXPECT_TRUE(CloseClipboard());
        // Clearing the last error first makes the checked code come from the second close alone.
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(CloseClipboard()); // closed already
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLIPBOARD_NOT_OPEN));
    }
    // Without holding the clipboard nothing can be placed or read.
    HGLOBAL block = TextBlock("x");
    EXPECT_FALSE(EmptyClipboard());
    EXPECT_EQ(SetClipboardData(CF_TEXT, block), nullptr);
    EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
    // A null answer means the record was still live, so the refused SetClipboardData did not take
    // the block.
    EXPECT_EQ(GlobalFree(block), nullptr); // still the caller's
}

TEST(ClipboardTest, TakesOverDataAndFreesWhatItReplaces) {
    ResetClipboard();
    const size_t baseline = quarry::GdiLiveObjectCount();
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL first = TextBlock("first");
    HGLOBAL second = TextBlock("second");
    // Success returns the handle given; replacing CF_TEXT frees the earlier block, so its record
    // is gone and GlobalSize of first reads 0.
    EXPECT_EQ(SetClipboardData(CF_TEXT, first), first);
    EXPECT_EQ(SetClipboardData(CF_TEXT, second), second);
    EXPECT_EQ(GlobalSize(first), 0u); // freed by the clipboard
    HENHMETAFILE picture = SmallMetafile();
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, picture), picture);
    // Null and a pointer that is no handle are both refused, and the metafile already placed
    // stays.
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, nullptr), nullptr); // no delayed rendering
    int notAHandle = 0;
    EXPECT_EQ(SetClipboardData(CF_ENHMETAFILE, &notAHandle), nullptr);
    EXPECT_EQ(GetClipboardData(CF_ENHMETAFILE), picture);
    // Locking the clipboard's handle raises its count; unlocking second balances it because both
    // name the same block.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(GetClipboardData(CF_TEXT))), "second");
    GlobalUnlock(second);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_ENHMETAFILE));
    // After the close the clipboard still owns the metafile, one GDI object above the baseline.
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline + 1);

    // Emptying frees both the text block and the metafile.
    ResetClipboard();
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(GlobalSize(second), 0u);
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
}

TEST(ClipboardTest, RegisteredFormatsKeepTheirNumber) {
    const UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    // Registered formats are numbered from 0xC000 up, and a name matched without regard to case
    // gets the same number.
    EXPECT_GE(rtf, 0xC000u);
    EXPECT_EQ(RegisterClipboardFormatA("rich text format"), rtf); // case does not matter
    EXPECT_NE(RegisterClipboardFormatA("Another Format"), rtf);
    EXPECT_EQ(RegisterClipboardFormatA(""), 0u);
    EXPECT_EQ(RegisterClipboardFormatA(nullptr), 0u);
    char name[8];
    // Seven characters and the NUL fill the 8-byte buffer; the count excludes the NUL.
    EXPECT_EQ(GetClipboardFormatNameA(rtf, name, sizeof name), 7); // cut to the buffer
    EXPECT_STREQ(name, "Rich Te");
    // A predefined format has no registered name, so 0.
    EXPECT_EQ(GetClipboardFormatNameA(CF_TEXT, name, sizeof name), 0);
}

TEST(ClipboardTest, HookGetsTheContentWhenTheClipboardCloses) {
    ResetClipboard();
    std::vector<std::vector<quarry::ClipboardItem>> calls;
    // Each call keeps a copy of the content; that the open inside the hook may succeed shows the
    // clipboard is released before the hook runs.
    quarry::SetClipboardForwardHook([&](const std::vector<quarry::ClipboardItem>& content) {
        calls.push_back(content);
        // The clipboard is free again inside the hook.
        if (OpenClipboard(nullptr))
            CloseClipboard();
        return true;
    });
    const UINT rtf = RegisterClipboardFormatA("Rich Text Format");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    SetClipboardData(CF_TEXT, TextBlock("plain"));
    SetClipboardData(rtf, TextBlock("{\\rtf1 x}"));
    HENHMETAFILE picture = SmallMetafile();
    // The first call asks for the size, the second fills the bytes the hook's copy is compared
    // with.
    std::vector<BYTE> pictureBytes(GetEnhMetaFileBits(picture, 0, nullptr));
    GetEnhMetaFileBits(picture, static_cast<UINT>(pictureBytes.size()), pictureBytes.data());
    SetClipboardData(CF_ENHMETAFILE, picture);
    EXPECT_TRUE(calls.empty()); // nothing before the close
    CloseClipboard();

    // Opening and closing without a change forwards nothing.
    ASSERT_TRUE(OpenClipboard(nullptr));
    CloseClipboard();
    quarry::SetClipboardForwardHook(nullptr);

    ASSERT_EQ(calls.size(), 1u);
    const auto& content = calls[0];
    // Items arrive in the order they were placed, the registered one with its name.
    ASSERT_EQ(content.size(), 3u);
    EXPECT_EQ(content[0].format, CF_TEXT);
    // The length 6 takes the NUL the block holds.
    EXPECT_EQ(std::string(content[0].bytes.begin(), content[0].bytes.end()), std::string("plain", 6));
    EXPECT_EQ(content[1].format, rtf);
    EXPECT_EQ(content[1].name, "Rich Text Format");
    EXPECT_EQ(content[2].format, CF_ENHMETAFILE);
    EXPECT_EQ(content[2].bytes, pictureBytes);
    ResetClipboard();
}

} // namespace
