// The image exports: each copies the result's module matrix into a module array (freed on every
// path), takes the module sizes of its file type from ImageSize.h and writes the image; the
// files are written and checked by WriteImageFile.
// No exception leaves an export; a null result is refused (PDF417_ERR_INVALID_ARG, or no metafile)
// rather than read. Memory running out is PDF417_ERR_FILE with errno ENOMEM from the file exports,
// no metafile from the metafile exports.
#include "EncodeOptions.h"
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "images/ImageFile.h"
#include "images/SymbolMetafile.h"
#include "quarrycore4.h"

#include <quarry/clipboard/Clipboard.h>

#include <cerrno>
#include <new>

using vantrel2::pdf417encode::BuildModuleArray;
using vantrel2::pdf417encode::kStatusOk;
using vantrel2::pdf417encode::ModuleBuffer;

namespace {

int PaintRaster(IPdf417Result* encodeResult, const char* filename, int pixelsPerModule, int foreColor,
                int backColor, int imageType) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    return WriteImageFile(RasterFileType(imageType), modules.get(), rows, width,
                          RasterModuleSize(pixelsPerModule, encodeResult->GetYHeight()), foreColor, backColor,
                          filename);
}

int PaintVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth, int resolution,
                int foreColor, int backColor, vantrel2::pdf417encode::ImageFileType type) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    const ImageModuleSize size = ExportModuleSize(type, moduleWidth, resolution, encodeResult->GetYHeight());
    return WriteImageFile(type, modules.get(), rows, width, size, foreColor, backColor, filename);
}

HENHMETAFILE MakeMetafile(IPdf417Result* encodeResult, int moduleWidth, int resolution, int foreColor,
                          int backColor) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    // The same sizes as the metafile file of the vector export.
    const ImageModuleSize size =
        ExportModuleSize(ImageFileType::Emf, moduleWidth, resolution, encodeResult->GetYHeight());
    return CreateSymbolMetafile(modules.get(), rows, width, size.widthHundredths, size.heightHundredths,
                                size.dotsPerInch, foreColor, backColor);
}

// Runs a file export. Memory running out is a failure to make the file, with the reason ENOMEM;
// any other exception (none is expected) gives `otherFailure` with errno 0, as no system call
// failed.
template <class Paint> int ReportingFailures(int otherFailure, Paint paint) {
    try {
        return paint();
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return PDF417_ERR_FILE;
    } catch (...) {
        errno = 0;
        return otherFailure;
    }
}

// Places the metafile on the clipboard as its whole content; the metafile is the clipboard's once
// it is accepted and freed otherwise. 0 only when the picture also reached the desktop's clipboard.
int PlaceOnClipboard(HENHMETAFILE metafile) {
    if (!OpenClipboard(nullptr)) {
        DeleteEnhMetaFile(metafile);
        return PDF417_ERR_CLIPBOARD;
    }
    // The picture replaces the whole content, and the clipboard takes data from the owner that
    // emptied it, so it is emptied before the picture is offered. The platform's clipboard keeps
    // the room of what it held, so that the one picture placed after emptying it fails for want
    // of memory only when it held nothing to lose.
    const bool placed = EmptyClipboard() && SetClipboardData(CF_ENHMETAFILE, metafile) != nullptr;
    if (!placed)
        DeleteEnhMetaFile(metafile);
    // Closing hands the content on to the desktop's clipboard where there is one; when that fails
    // the user would paste what the desktop held before, so the picture counts as not copied.
    const bool forwarded = CloseClipboard() != FALSE;
    return placed && forwarded ? kStatusOk : PDF417_ERR_CLIPBOARD;
}

} // namespace

int PaintPDF417ImageRaster(IPdf417Result* encodeResult, const char* filename, int pixelsPerModule,
                           int foreColor, int backColor, int imageType) {
    if (!encodeResult)
        return PDF417_ERR_INVALID_ARG;
    return ReportingFailures(imageType == PDF417_RASTER_PNG ? PDF417_ERR_PNG : PDF417_ERR_FILE, [&] {
        return PaintRaster(encodeResult, filename, pixelsPerModule, foreColor, backColor, imageType);
    });
}

int PaintPDF417ImageVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth, int resolution,
                           int foreColor, int backColor, int imageType) {
    // An unknown type is refused before the file is opened, so that an existing file keeps its bytes.
    vantrel2::pdf417encode::ImageFileType type;
    if (!encodeResult || !vantrel2::pdf417encode::VectorFileType(imageType, type))
        return PDF417_ERR_INVALID_ARG;
    return ReportingFailures(PDF417_ERR_FILE, [&] {
        return PaintVector(encodeResult, filename, moduleWidth, resolution, foreColor, backColor, type);
    });
}

int PaintPDF417ImageClipboard(IPdf417Result* encodeResult, int moduleWidth, int resolution, int foreColor,
                              int backColor) {
    if (!encodeResult)
        return PDF417_ERR_INVALID_ARG;
    HENHMETAFILE metafile = PaintPDF417ImageEMF(encodeResult, moduleWidth, resolution, foreColor, backColor);
    // Without a picture the clipboard is left alone: emptying it would lose the user's content
    // for nothing.
    if (!metafile)
        return PDF417_ERR_METAFILE;
    return PlaceOnClipboard(metafile);
}

HENHMETAFILE PaintPDF417ImageEMF(IPdf417Result* encodeResult, int moduleWidth, int resolution, int foreColor,
                                 int backColor) {
    if (!encodeResult)
        return nullptr;
    try {
        return MakeMetafile(encodeResult, moduleWidth, resolution, foreColor, backColor);
    } catch (...) {
        return nullptr;
    }
}
