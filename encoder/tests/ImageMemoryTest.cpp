// The image exports with memory running out: every allocation from the n-th on refused, and the
// n-th alone, for each n. A file export either writes the image that a run without failure writes
// or reports the failure (a raster export keeping the old file byte for byte); a metafile or the
// clipboard picture is whole or not there, and nothing is left alive. A file export tells its
// failure by its status alone, never on the host's standard error.
#include "ImageTestSupport.h"

#include "quarrycore4.h"

#include <gtest/gtest.h>
#include <quarry/AllocationWalk.h>
#include <quarry/ClipboardTestHelpers.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <new>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using quarry::imagetest::EncodedSymbol;
using quarry::imagetest::MetafileBytes;
using quarry::imagetest::PlaceText;
using quarry::imagetest::PngChunks;
using quarry::imagetest::ReadFileBytes;
using quarry::imagetest::ReadFileText;
using quarry::imagetest::TempFolder;
using quarry::imagetest::TextOnClipboard;
using quarry::imagetest::WriteFileBytes;
using quarry::testsupport::WalkBothWays;

// A small symbol, so that a walk stays fast in the sanitizer build too.
EncodedSymbol SmallSymbol() {
    return EncodedSymbol("walk", 0, 0, 0, 3.0);
}

// The bytes of the symbol's picture as the metafile and clipboard exports make it, with memory to
// spare; empty when it cannot be made.
std::vector<unsigned char> WholePicture(const EncodedSymbol& symbol) {
    HENHMETAFILE picture = PaintPDF417ImageEMF(symbol.get(), 33, 300, 0, 0xFFFFFF);
    if (picture == nullptr)
        return {};
    auto bytes = MetafileBytes(picture);
    DeleteEnhMetaFile(picture);
    return bytes;
}

struct Outcome {
    int status;
    int reason; // errno right after the call
};

// A PNG carries the second it was written in (tIME): blanked, so that two runs compare.
std::vector<unsigned char> WithoutTime(std::vector<unsigned char> bytes) {
    for (const auto& chunk : PngChunks(bytes))
        if (chunk.type == "tIME")
            std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(chunk.offset), chunk.data.size() + 4, 0);
    return bytes;
}

// While one lives, what the process writes to its standard error (fd 2) goes to the file at `path`.
class StandardErrorCapture {
public:
    explicit StandardErrorCapture(std::string path) : m_path(std::move(path)), m_saved(dup(STDERR_FILENO)) {
        std::fflush(stderr);
        const int file = open(m_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, STDERR_FILENO);
        close(file);
    }
    ~StandardErrorCapture() {
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
    }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;
    std::string Text() const { return ReadFileText(m_path); }

private:
    std::string m_path;
    int m_saved;
};

TEST(ImageMemoryTest, FileExportWritesTheWholeImageOrReportsMemoryRunningOut) {
    struct Case {
        const char* name;
        bool raster;
        int imageType;
        int metafileStatuses; // also PDF417_ERR_METAFILE and _BITS (the file left empty)
    };
    const Case cases[] = {
        {"png", true, PDF417_RASTER_PNG, false},  {"bmp", true, PDF417_RASTER_BMP, false},
        {"svg", false, PDF417_VECTOR_SVG, false}, {"eps", false, PDF417_VECTOR_EPS, false},
        {"emf", false, PDF417_VECTOR_EMF, true},
    };
    const EncodedSymbol symbol = SmallSymbol();
    ASSERT_EQ(symbol.status(), 0);
    const std::vector<unsigned char> old = {'o', 'l', 'd', ' ', 'f', 'i', 'l', 'e'};
    TempFolder folder;
    const std::string path = folder.File("symbol.out");
    const size_t baseline = quarry::GdiLiveObjectCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto paint = [&] {
            errno = 0;
            const int status =
                c.raster
                    ? PaintPDF417ImageRaster(symbol.get(), path.c_str(), 2, 0, 0xFFFFFF, c.imageType)
                    : PaintPDF417ImageVector(symbol.get(), path.c_str(), 33, 300, 0, 0xFFFFFF, c.imageType);
            return Outcome{status, errno};
        };
        ASSERT_EQ(paint().status, 0);
        const auto whole = WithoutTime(ReadFileBytes(path));
        WriteFileBytes(path, old);
        const StandardErrorCapture errorOutput(folder.File("stderr.txt"));
        WalkBothWays(paint, [&](const Outcome& outcome, bool refused) {
            if (outcome.status == 0) {
                EXPECT_TRUE(WithoutTime(ReadFileBytes(path)) == whole)
                    << "not the image of a run without failure";
            } else {
                EXPECT_TRUE(refused);
                const bool metafile =
                    outcome.status == PDF417_ERR_METAFILE || outcome.status == PDF417_ERR_METAFILE_BITS;
                if (!(c.metafileStatuses && metafile)) {
                    EXPECT_EQ(outcome.status, PDF417_ERR_FILE);
                    EXPECT_EQ(outcome.reason, ENOMEM) << std::strerror(outcome.reason);
                }
                if (c.raster) {
                    EXPECT_TRUE(ReadFileBytes(path) == old) << "the old file is lost";
                }
            }
            EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
            WriteFileBytes(path, old);
        });
        EXPECT_EQ(errorOutput.Text(), "") << "written on the standard error";
    }
}

TEST(ImageMemoryTest, MetafileExportGivesTheWholePictureOrNone) {
    const EncodedSymbol symbol = SmallSymbol();
    ASSERT_EQ(symbol.status(), 0);
    const size_t baseline = quarry::GdiLiveObjectCount();
    auto paint = [&] { return PaintPDF417ImageEMF(symbol.get(), 33, 300, 0, 0xFFFFFF); };
    const auto whole = WholePicture(symbol);
    ASSERT_FALSE(whole.empty());
    WalkBothWays(paint, [&](HENHMETAFILE metafile, bool refused) {
        if (metafile) {
            EXPECT_TRUE(MetafileBytes(metafile) == whole) << "not the picture of a run without failure";
            DeleteEnhMetaFile(metafile);
        } else {
            EXPECT_TRUE(refused);
        }
        EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
    });
}

// What the clipboard holds: the picture's bytes, the text, and whether another owner may open it.
struct ClipboardContent {
    std::vector<unsigned char> picture;
    std::string text;
    bool free = false;
};

ClipboardContent ReadClipboard() {
    ClipboardContent content;
    // The export must not leave the clipboard open: an owner with another window gets it.
    const HWND other = reinterpret_cast<HWND>(0x5EE);
    content.free = OpenClipboard(other) != 0;
    if (!content.free)
        return content;
    if (auto* picture = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)))
        content.picture = MetafileBytes(picture);
    CloseClipboard();
    content.text = TextOnClipboard();
    return content;
}

TEST(ImageMemoryTest, ClipboardExportPlacesTheWholePictureOrLeavesTheClipboard) {
    const EncodedSymbol symbol = SmallSymbol();
    ASSERT_EQ(symbol.status(), 0);
    const auto whole = WholePicture(symbol);
    ASSERT_FALSE(whole.empty());
    const size_t baseline = quarry::GdiLiveObjectCount();
    auto paint = [&] { return PaintPDF417ImageClipboard(symbol.get(), 33, 300, 0, 0xFFFFFF); };
    // Under ctest every test runs in a process of its own: the first walks meet a clipboard that
    // never held anything (and has no room for data yet), the later ones a clipboard with a text.
    for (const char* old : {"", "kept text"}) {
        auto restore = [&] {
            return *old ? PlaceText(nullptr, old)
                        : OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard();
        };
        SCOPED_TRACE(std::string("over \"") + old + "\"");
        if (*old) {
            ASSERT_TRUE(restore());
        }
        WalkBothWays(paint, [&](int status, bool refused) {
            const ClipboardContent content = ReadClipboard();
            EXPECT_TRUE(content.free);
            if (status == 0) {
                EXPECT_TRUE(content.picture == whole) << "not the picture of a run without failure";
                EXPECT_EQ(content.text, "");
                EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline + 1); // the clipboard's picture
            } else {
                EXPECT_TRUE(refused);
                EXPECT_TRUE(status == PDF417_ERR_METAFILE || status == PDF417_ERR_CLIPBOARD) << status;
                EXPECT_TRUE(content.picture.empty());
                EXPECT_EQ(content.text, old);
                EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
            }
            if (status == 0) {
                ASSERT_TRUE(restore());
            }
            EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
        });
    }
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
}

// With a desktop clipboard behind the process's one, as in the desktop program, 0 means that the
// desktop got the whole picture (see DesktopPictureHook).
TEST(ImageMemoryTest, ClipboardExportSucceedsOnlyWhenTheDesktopHasThePicture) {
    const EncodedSymbol symbol = SmallSymbol();
    ASSERT_EQ(symbol.status(), 0);
    const auto whole = WholePicture(symbol);
    ASSERT_FALSE(whole.empty());
    std::vector<unsigned char> desktop;
    desktop.reserve(whole.size());
    quarry::SetClipboardForwardHook(quarry::testsupport::DesktopPictureHook(desktop));
    const size_t baseline = quarry::GdiLiveObjectCount();
    WalkBothWays(
        [&] {
            desktop.clear();
            return PaintPDF417ImageClipboard(symbol.get(), 33, 300, 0, 0xFFFFFF);
        },
        [&](int status, bool refused) {
            if (status == 0) {
                EXPECT_TRUE(desktop == whole) << "the desktop does not have the picture";
            } else {
                EXPECT_TRUE(refused);
                EXPECT_TRUE(status == PDF417_ERR_METAFILE || status == PDF417_ERR_CLIPBOARD) << status;
                EXPECT_TRUE(desktop.empty());
            }
            EXPECT_TRUE(OpenClipboard(nullptr) && EmptyClipboard() && CloseClipboard());
            EXPECT_EQ(quarry::GdiLiveObjectCount(), baseline);
        });
    quarry::SetClipboardForwardHook(nullptr);
}

} // namespace
