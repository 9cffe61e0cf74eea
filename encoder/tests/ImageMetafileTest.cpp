// Enhanced metafiles and the clipboard picture: the integer snap, the EMF file image field by
// field and record by record, ownership of every handle, the clipboard held by another owner,
// and the file drawn by emf2svg and decoded.
#include "ImageTestSupport.h"

#include "images/ModuleSnap.h"
#include "images/SymbolMetafile.h"
#include "quarrycore4.h"

#include <gtest/gtest.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <array>
#include <cstring>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace {

using quarry::imagetest::EncodedSymbol;
using quarry::imagetest::MetafileBytes;
using quarry::imagetest::ModulesOf;
using quarry::imagetest::PlaceText;
using quarry::imagetest::ReadBackAndDecode;
using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::TempFolder;
using quarry::imagetest::TextOnClipboard;
using vantrel2::pdf417encode::SnapModuleSize;

// Assembles the four bytes at offset as a little-endian 32-bit value by running from the highest
// byte down, so each shift moves the earlier bytes up; the bytes 20 45 4D 46 give 0x464D4520.
// bytes.at throws std::out_of_range past the end, so a short file fails the test instead of being
// read beyond its end.
int32_t At32(const std::vector<unsigned char>& bytes, size_t offset) {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | bytes.at(offset + i);
    return static_cast<int32_t>(value);
}

// One record as Records finds it: its type field and the byte offset where it starts. Its size is
// used only to step to the next record and is not kept.
struct EmfRecord {
    uint32_t type;
    size_t offset;
};

// Walks the records by their sizes; stops at anything malformed.
std::vector<EmfRecord> Records(const std::vector<unsigned char>& bytes) {
    // Each record starts with its type and then its byte size, so the walk needs 8 bytes at the
    // current offset before it can read either.
    std::vector<EmfRecord> records;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        const uint32_t size = static_cast<uint32_t>(At32(bytes, at + 4));
        // A size below 8 could not even hold the type and size, and a size that is not a multiple
        // of 4 or that runs past the file end stops the walk. Any records found before that point
        // are still returned.
        if (size < 8 || size % 4 != 0 || at + size > bytes.size())
            break;
        records.push_back({static_cast<uint32_t>(At32(bytes, at)), at});
        // The next record begins right after this one, so a wrong size anywhere shifts every
        // record after it.
        at += size;
    }
    return records;
}

// Record type numbers from the EMF format: header, end of file, set map mode, create brush, and
// bit block transfer.
constexpr uint32_t kHeader = 1;
constexpr uint32_t kEof = 14;
constexpr uint32_t kSetMapMode = 17;
constexpr uint32_t kCreateBrush = 39;
constexpr uint32_t kBitBlt = 76;

// The cases fit a length in hundredths of a millimetre that is rounded to whole dots and then
// converted back with truncation. For example, 33 × 300 / 2540 ≈ 3.9 rounds to 4 dots, and 4 ×
// 2540 / 300 ≈ 33.9 truncates back to 33. A result of zero dots is raised to one.
TEST(ImageMetafileTest, IntegerSnapRoundsToWholeDots) {
    struct Case {
        int length;
        int resolution;
        int expect;
    };
    const Case cases[] = {
        {33, 300, 33},                 // 4 dots
        {25, 300, 25},                 // 3 dots
        {1, 300, 8},                   // one dot at least
        {0, 300, 8},                   // zero: one dot
        {-7, 300, 8},                  // negative: one dot
        {100, 72, 105},                // 3 dots at 72 dpi
        {102, 300, 101},               // 33 x 3.1 truncated: 12 dots
        {99, 300, 101},                // 33 x 3.0: 12 dots as well
        {254, 100, 254},               // exactly 10 dots
        {2000000, 1000, 2000001},      // 787402 dots; the product stays in range
        {2147483125, 255, 2147483122}, // the largest sizes that round back inside the int range
        {2147483647, 182, 2147483647}, // rounds up past the int range: held at its end
        {2147483647, 255, 2147483647},
        {2147483647, 600, 2147483647},
    };
    // SCOPED_TRACE labels any failure with the length and resolution of the case being checked.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " at " + std::to_string(c.resolution));
        EXPECT_EQ(SnapModuleSize(c.length, c.resolution), c.expect);
    }
}

TEST(ImageMetafileTest, EmfFileImageHasHeaderFrameAndOneRectanglePerDarkModule) {
    struct Case {
        const char* name;
        double ratio;
        int moduleWidth;
        int foreColor;
        int backColor;
        int frameRight;
        int frameBottom;
    };
    // Each frame is 86 columns and 3 rows of snapped module sizes. The row heights match snapping
    // moduleWidth × ratio: 33 × 3.1 ≈ 102 gives 101, 33 × 3.0 = 99 also gives 101, and 1 × 3.0 = 3
    // gives one dot, which is 8.
    const Case cases[] = {
        {"33 at 300 dpi, ratio 3.1: 33 x 101", 3.1, 33, 0x000000, 0xFFFFFF, 86 * 33, 3 * 101},
        {"ratio 3.0: height 99, also 101", 3.0, 33, 0x000000, 0xFFFFFF, 86 * 33, 3 * 101},
        {"width 1: one dot, 8", 3.0, 1, 0x0000FF, 0xFFFF00, 86 * 8, 3 * 8},
    };
    // The module array is read once from a symbol made with ratio 3.0. The expected rectangles
    // therefore rely on the ratio changing only the sizes in each case, never which modules are
    // dark.
    EncodedSymbol plain("", 3, 1, 0, 3.0);
    ASSERT_EQ(plain.status(), 0);
    int rows = 0;
    int width = 0;
    const auto modules = ModulesOf(plain.get(), rows, width);
    ASSERT_EQ(width, 86);
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncodedSymbol symbol("", 3, 1, 0, c.ratio);
        ASSERT_EQ(symbol.status(), 0);
        // Every case writes the same file name in the same folder, so each case replaces the file
        // the previous one wrote.
        const std::string path = folder.File("symbol.emf");
        ASSERT_EQ(PaintPDF417ImageVector(symbol.get(), path.c_str(), c.moduleWidth, 300, c.foreColor,
                                         c.backColor, PDF417_VECTOR_EMF),
                  0);
        const auto bytes = ReadFileBytes(path);
        // This minimum size puts every fixed header field read below inside the file.
        ASSERT_GE(bytes.size(), 108u);
        const auto records = Records(bytes);
        ASSERT_GE(records.size(), 2u);
        EXPECT_EQ(records.front().type, kHeader);
        EXPECT_EQ(records.back().type, kEof);
        // The end-of-file record must be last, exactly 20 bytes long, and end where the file ends,
        // so no bytes may follow it.
        EXPECT_EQ(records.back().offset + 20, bytes.size());
        // Frame, signature " EMF", version, size, record count.
        EXPECT_EQ(At32(bytes, 24), 0);
        EXPECT_EQ(At32(bytes, 28), 0);
        EXPECT_EQ(At32(bytes, 32), c.frameRight);
        EXPECT_EQ(At32(bytes, 36), c.frameBottom);
        EXPECT_EQ(At32(bytes, 40), 0x464D4520);
        EXPECT_EQ(At32(bytes, 44), 0x10000);
        // The file size stored in the header must equal the real file size.
        EXPECT_EQ(static_cast<size_t>(At32(bytes, 48)), bytes.size());
        // The record count in the header must equal the number of records walked. This also proves
        // the walk did not stop early at a malformed record.
        EXPECT_EQ(static_cast<size_t>(At32(bytes, 52)), records.size());
        // Device and millimetre sizes of the reference screen are filled in.
        EXPECT_GT(At32(bytes, 72), 0);
        EXPECT_GT(At32(bytes, 80), 0);
        // Description "vantrel2", NUL, "matrixcode", NUL, NUL in UTF-16.
        const int32_t descriptionLength = At32(bytes, 60);
        const int32_t descriptionOffset = At32(bytes, 64);
        ASSERT_EQ(descriptionLength, 21);
        std::u16string description;
        // Each UTF-16 unit is built from two bytes, low byte first.
        for (int i = 0; i < descriptionLength; ++i)
            description += static_cast<char16_t>(bytes.at(descriptionOffset + 2 * i) |
                                                 (bytes.at(descriptionOffset + 2 * i + 1) << 8));
        // The u16string is built with an explicit length of 21 so the embedded NULs stay in the
        // comparison. A constructor without the length would stop at the first NUL.
        EXPECT_TRUE(description == std::u16string(u"vantrel2\0matrixcode\0\0", 21));

        // Map mode MM_HIMETRIC, the brushes' colour references, the rectangles.
        std::vector<uint32_t> brushColors;
        std::vector<std::array<int32_t, 4>> fills;
        bool himetric = false;
        // All records are checked in one pass. If the file held several map mode records, the last
        // one would decide the value of himetric.
        for (const auto& record : records) {
            if (record.type == kSetMapMode)
                himetric = At32(bytes, record.offset + 8) == 3;
            if (record.type == kCreateBrush)
                brushColors.push_back(static_cast<uint32_t>(At32(bytes, record.offset + 16)));
            if (record.type == kBitBlt) {
                EXPECT_EQ(static_cast<uint32_t>(At32(bytes, record.offset + 40)), 0x00F00021u); // PATCOPY
                // These are the destination x, y, width and height, read after the type, the size
                // and the 16-byte bounds rectangle.
                fills.push_back({At32(bytes, record.offset + 24), At32(bytes, record.offset + 28),
                                 At32(bytes, record.offset + 32), At32(bytes, record.offset + 36)});
            }
        }
        EXPECT_TRUE(himetric);
        // Converts an 0xRRGGBB integer to a colour reference with red in the low byte. For
        // example, 0x0000FF becomes 0xFF0000, while green stays where it is.
        const auto toRef = [](int color) {
            return static_cast<uint32_t>(((color >> 16) & 0xFF) | (color & 0xFF00) | ((color & 0xFF) << 16));
        };
        // Exactly two brushes must be created, the background's first and then the foreground's.
        EXPECT_EQ(brushColors, (std::vector<uint32_t>{toRef(c.backColor), toRef(c.foreColor)}));
        ASSERT_FALSE(fills.empty());
        // Background: x 0, y 0, width, height downward (negative in y-up units).
        EXPECT_EQ(fills[0], (std::array<int32_t, 4>{0, 0, c.frameRight, -c.frameBottom}));
        std::vector<std::array<int32_t, 4>> expected;
        // The module size is recovered from the frame; for example, 86 × 33 / 86 gives 33.
        const int mw = c.frameRight / 86;
        const int mh = c.frameBottom / 3;
        for (int r = 0; r < rows; ++r)
            for (int col = 0; col < width; ++col)
                if (modules[r * width + col] & 1)
                    expected.push_back({col * mw, -(r * mh), mw, -mh});
        // Every fill after the background must match the expected bars one for one, in the same
        // order and with the same count.
        const std::vector<std::array<int32_t, 4>> bars(fills.begin() + 1, fills.end());
        EXPECT_TRUE(bars == expected);
    }
}

TEST(ImageMetafileTest, EveryHandleEndsWithItsOwner) {
    EncodedSymbol symbol("owner", 0, 0, 2, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    // The baseline is taken after encoding, so only objects made by the exports are counted.
    const size_t baseline = quarry::GdiLiveObjectCount();

    // The metafile handle is the caller's; nothing else stays alive.
    HENHMETAFILE metafile = PaintPDF417ImageEMF(symbol.get(), 33, 300, 0, 0xFFFFFF);
    ASSERT_NE(metafile, nullptr);
    // Exactly one object may stay alive: the returned metafile, which the caller must delete.
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline + 1);
    EXPECT_TRUE(DeleteEnhMetaFile(metafile));
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);

    // Bytes for a file: the metafile lives only inside the call.
    std::ostringstream out;
    int rows = 0;
    int width = 0;
    const auto modules = ModulesOf(symbol.get(), rows, width);
    // The same arguments are passed again below for the clipboard comparison, so both calls draw
    // the same sizes.
    EXPECT_EQ(
        vantrel2::pdf417encode::WriteEmfBytes(modules.data(), rows, width, out, 33, 102, 300, 0, 0xFFFFFF),
        0);
    // Writing bytes must leave no GDI object behind, including any metafile made temporarily
    // inside the call.
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);

    // A picture too large for 32-bit coordinates cannot be made: null, 100, nothing written.
    EXPECT_EQ(PaintPDF417ImageEMF(symbol.get(), 30000000, 1, 0, 0xFFFFFF), nullptr);
    std::ostringstream none;
    EXPECT_EQ(vantrel2::pdf417encode::WriteEmfBytes(modules.data(), rows, width, none, 30000000, 30000000, 1,
                                                    0, 0xFFFFFF),
              PDF417_ERR_METAFILE);
    // Because the stream stays empty, the refusal must come before any byte is written.
    EXPECT_TRUE(none.str().empty());
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);

    // On the clipboard the metafile is the clipboard's until the clipboard is emptied.
    ASSERT_EQ(PaintPDF417ImageClipboard(symbol.get(), 33, 300, 0, 0xFFFFFF), 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This handle belongs to the clipboard and is not deleted here. EmptyClipboard releases it,
    // and the count then returns to the baseline.
    auto* onClipboard = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    ASSERT_NE(onClipboard, nullptr);
    std::ostringstream direct;
    vantrel2::pdf417encode::WriteEmfBytes(modules.data(), rows, width, direct, 33, 102, 300, 0, 0xFFFFFF);
    const auto clipboardBytes = MetafileBytes(onClipboard);
    // The picture on the clipboard must equal the file image byte for byte.
    EXPECT_EQ(std::string(clipboardBytes.begin(), clipboardBytes.end()), direct.str());
    EXPECT_TRUE(EmptyClipboard());
    EXPECT_TRUE(CloseClipboard());
    EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
}

// Module sizes near the int limit, from a huge width or a huge height ratio: every metafile export
// refuses the picture (it cannot have 32-bit coordinates) without leaving anything alive.
TEST(ImageMetafileTest, HugeModuleSizesGiveNoPicture) {
    struct Case {
        const char* what;
        double ratio;
        int moduleWidth;
        int resolution;
    } const cases[] = {
        {"ratio 1e10 at 182 dpi", 1e10, 100, 182},
        {"a width just below the int limit at 255 dpi", 3.0, 2147483125, 255},
        {"the largest width at 600 dpi", 3.0, 2147483647, 600},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EncodedSymbol symbol("A", 0, 0, 9, c.ratio);
        ASSERT_EQ(symbol.status(), 0);
        // The baseline is taken for each case, after its own symbol is encoded.
        const size_t baseline = quarry::GdiLiveObjectCount();
        EXPECT_EQ(PaintPDF417ImageEMF(symbol.get(), c.moduleWidth, c.resolution, 0, 0xFFFFFF), nullptr);
        EXPECT_EQ(PaintPDF417ImageClipboard(symbol.get(), c.moduleWidth, c.resolution, 0, 0xFFFFFF),
                  PDF417_ERR_METAFILE);
        const std::string path = folder.File("huge.emf");
        EXPECT_EQ(PaintPDF417ImageVector(symbol.get(), path.c_str(), c.moduleWidth, c.resolution, 0, 0xFFFFFF,
                                         PDF417_VECTOR_EMF),
                  PDF417_ERR_METAFILE);
        // After the refused vector export, no bytes may be found at the path.
        EXPECT_TRUE(ReadFileBytes(path).empty());
        EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
    }
}

TEST(ImageMetafileTest, ClipboardHeldByAnotherOwnerGivesNineAndKeepsItsContent) {
    EncodedSymbol symbol("busy", 0, 0, 2, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    const size_t baseline = quarry::GdiLiveObjectCount();
    // The text is placed first so each case can check that the failed export left it untouched.
    ASSERT_TRUE(PlaceText(nullptr, "kept text"));

    struct Case {
        const char* name;
        bool otherThread; // else another window of this thread
    };
    const Case cases[] = {
        {"held by a window of this thread", false},
        {"held by another thread", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::promise<void> opened;
        std::promise<void> release;
        std::thread holder;
        if (c.otherThread) {
            // The holder opens the clipboard, signals that it is open, and keeps it until it is
            // released. It closes the clipboard only if its own open succeeded.
            holder = std::thread([&] {
                const bool open = OpenClipboard(nullptr) != 0;
                opened.set_value();
                release.get_future().wait();
                if (open)
                    CloseClipboard();
            });
            // Waiting here makes sure the export runs only while the other thread holds the
            // clipboard.
            opened.get_future().wait();
        } else {
            // This thread holds the clipboard open under a non-null window handle while the export
            // runs.
            ASSERT_TRUE(OpenClipboard(reinterpret_cast<HWND>(0x1234)));
        }
        EXPECT_EQ(PaintPDF417ImageClipboard(symbol.get(), 33, 300, 0, 0xFFFFFF), PDF417_ERR_CLIPBOARD);
        // A failed export must not leave its metafile alive.
        EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline); // the metafile was not kept
        if (c.otherThread) {
            // The release must come before the join, because the holder blocks until it is
            // released.
            release.set_value();
            holder.join();
        } else {
            EXPECT_TRUE(CloseClipboard());
        }
        EXPECT_EQ(TextOnClipboard(), "kept text");
    }
}

TEST(ImageMetafileTest, NullResultIsRefusedByEveryImageExport) {
    TempFolder folder;
    const std::string path = folder.File("none.png");
    struct Case {
        const char* name;
        int status;
    };
    // All three exports run while the array is built, before the loop, and only their returned
    // statuses are checked afterwards.
    const Case cases[] = {
        {"raster", PaintPDF417ImageRaster(nullptr, path.c_str(), 2, 0, 0xFFFFFF, 0)},
        {"vector", PaintPDF417ImageVector(nullptr, path.c_str(), 33, 300, 0, 0xFFFFFF, 1)},
        {"clipboard", PaintPDF417ImageClipboard(nullptr, 33, 300, 0, 0xFFFFFF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, PDF417_ERR_INVALID_ARG);
    }
    EXPECT_EQ(PaintPDF417ImageEMF(nullptr, 33, 300, 0, 0xFFFFFF), nullptr);
    // None of the refused exports may have written to the path.
    EXPECT_TRUE(ReadFileBytes(path).empty());
}

TEST(ImageMetafileTest, Emf2SvgDrawsTheMetafileAndItDecodes) {
    struct Case {
        const char* data;
        int moduleWidth;
        int resolution;
        int foreColor;
        int backColor;
    };
    const Case cases[] = {
        {"EMF drawn by emf2svg", 33, 300, 0x000000, 0xFFFFFF},
        {"Maroon on white 8675309", 50, 600, 0x800000, 0xFFFFFF},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        EncodedSymbol symbol(c.data, 0, 0, 9, 3.0);
        ASSERT_EQ(symbol.status(), 0);
        const std::string path = folder.File("decode.emf");
        ASSERT_EQ(PaintPDF417ImageVector(symbol.get(), path.c_str(), c.moduleWidth, c.resolution, c.foreColor,
                                         c.backColor, PDF417_VECTOR_EMF),
                  0);
        EXPECT_EQ(ReadBackAndDecode("emf", path), c.data);
    }
}

TEST(ImageMetafileTest, ClipboardPictureReachesTheForwardHookAndDecodes) {
    // What a desktop bridge receives is the EMF file image that other programs paste.
    std::vector<quarry::ClipboardItem> forwarded;
    // The hook copies the forwarded items and returns true. When a hook returns false instead, the
    // export fails, as the last test shows.
    quarry::SetClipboardForwardHook([&](const std::vector<quarry::ClipboardItem>& content) {
        forwarded = content;
        return true;
    });
    EncodedSymbol symbol("Pasted into another program", 0, 0, 9, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    ASSERT_EQ(PaintPDF417ImageClipboard(symbol.get(), 33, 300, 0, 0xFFFFFF), 0);
    // The hook is cleared before the assertions that follow, so a failing ASSERT cannot leave it
    // installed for later tests.
    quarry::SetClipboardForwardHook(nullptr);
    ASSERT_EQ(forwarded.size(), 1u);
    EXPECT_EQ(forwarded[0].format, CF_ENHMETAFILE);

    TempFolder folder;
    const std::string path = folder.File("pasted.emf");
    {
        // The inner scope closes and flushes the stream before the file is read back and decoded.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(forwarded[0].bytes.data()),
                  static_cast<std::streamsize>(forwarded[0].bytes.size()));
    }
    EXPECT_EQ(ReadBackAndDecode("emf", path), "Pasted into another program");
    // The clipboard is emptied so the picture does not carry over into later tests.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

TEST(ImageMetafileTest, ClipboardPictureThatTheDesktopDidNotTakeIsNotCopied) {
    // This hook declines every item, so the desktop side takes nothing.
    quarry::SetClipboardForwardHook([](const std::vector<quarry::ClipboardItem>&) { return false; });
    EncodedSymbol symbol("Not pasted", 0, 0, 9, 3.0);
    ASSERT_EQ(symbol.status(), 0);
    EXPECT_EQ(PaintPDF417ImageClipboard(symbol.get(), 33, 300, 0, 0xFFFFFF), PDF417_ERR_CLIPBOARD);
    quarry::SetClipboardForwardHook(nullptr);
    // The clipboard is cleared even after the failure, so later tests start from an empty
    // clipboard.
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

} // namespace
