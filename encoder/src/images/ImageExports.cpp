// The image exports: each copies the result's module matrix into a module array (freed on every
// path), derives the module sizes from the result's module height ratio and writes the image; the
// files are written and checked by WriteImageFile.
// No exception leaves an export; a null result is refused (PDF417_ERR_INVALID_ARG, or no metafile)
// rather than read.
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "SymbolLayout.h"
#include "images/ImageFile.h"
#include "images/ModuleSnap.h"
#include "images/SymbolMetafile.h"
#include "quarrycore4.h"

#include <quarry/clipboard/Clipboard.h>

#include <cerrno>

using vantrel2::pdf417encode::BuildModuleArray;
using vantrel2::pdf417encode::kStatusOk;
using vantrel2::pdf417encode::ModuleBuffer;

namespace {

// The module height ratio times a length, truncated toward zero (3 pixels at 3.1 give 9); held
// to the int range so that an outlandish ratio cannot overflow the conversion.
int ScaledLength(int length, double ratio) {
    return vantrel2::pdf417encode::TruncateToInt(length * ratio);
}

int PaintRaster(IPdf417Result* encodeResult, const char* filename, int pixelsPerModule, int foreColor,
                int backColor, int imageType) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    ImageModuleSize size;
    size.wholeWidth = pixelsPerModule;
    size.wholeHeight = ScaledLength(pixelsPerModule, encodeResult->GetYHeight());
    return WriteImageFile(RasterFileType(imageType), modules.get(), rows, width, size, foreColor, backColor,
                          filename);
}

// Module sizes of a vector file: SVG and EPS snapped here in single precision (SVG in
// millimetres), the metafile's left for its writer to snap.
vantrel2::pdf417encode::ImageModuleSize VectorModuleSize(vantrel2::pdf417encode::ImageFileType type,
                                                         int moduleWidth, int resolution, double ratio) {
    using namespace vantrel2::pdf417encode;
    ImageModuleSize size;
    if (type == ImageFileType::Emf) {
        size.wholeWidth = moduleWidth;
        size.wholeHeight = ScaledLength(moduleWidth, ratio);
        size.resolution = resolution;
        return size;
    }
    size.width = SnapModuleSize(static_cast<float>(moduleWidth), resolution);
    size.height = SnapModuleSize(static_cast<float>(moduleWidth * ratio), resolution);
    if (type == ImageFileType::Svg) {
        size.width *= 0.01f;
        size.height *= 0.01f;
    }
    return size;
}

int PaintVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth, int resolution,
                int foreColor, int backColor, vantrel2::pdf417encode::ImageFileType type) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    const ImageModuleSize size = VectorModuleSize(type, moduleWidth, resolution, encodeResult->GetYHeight());
    return WriteImageFile(type, modules.get(), rows, width, size, foreColor, backColor, filename);
}

HENHMETAFILE MakeMetafile(IPdf417Result* encodeResult, int moduleWidth, int resolution, int foreColor,
                          int backColor) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    const int moduleHeight = ScaledLength(moduleWidth, encodeResult->GetYHeight());
    return CreateSymbolMetafile(modules.get(), rows, width, moduleWidth, moduleHeight, resolution, foreColor,
                                backColor);
}

} // namespace

int PaintPDF417ImageRaster(IPdf417Result* encodeResult, const char* filename, int pixelsPerModule,
                           int foreColor, int backColor, int imageType) {
    if (!encodeResult)
        return PDF417_ERR_INVALID_ARG;
    try {
        return PaintRaster(encodeResult, filename, pixelsPerModule, foreColor, backColor, imageType);
    } catch (...) {
        errno = 0; // no system call failed
        return imageType == PDF417_RASTER_PNG ? PDF417_ERR_PNG : PDF417_ERR_FILE;
    }
}

int PaintPDF417ImageVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth, int resolution,
                           int foreColor, int backColor, int imageType) {
    // An unknown type is refused before the file is opened, so that an existing file keeps its bytes.
    vantrel2::pdf417encode::ImageFileType type;
    if (!encodeResult || !vantrel2::pdf417encode::VectorFileType(imageType, type))
        return PDF417_ERR_INVALID_ARG;
    try {
        return PaintVector(encodeResult, filename, moduleWidth, resolution, foreColor, backColor, type);
    } catch (...) {
        errno = 0; // no system call failed
        return PDF417_ERR_FILE;
    }
}

int PaintPDF417ImageClipboard(IPdf417Result* encodeResult, int moduleWidth, int resolution, int foreColor,
                              int backColor) {
    if (!encodeResult)
        return PDF417_ERR_INVALID_ARG;
    HENHMETAFILE metafile = nullptr;
    try {
        metafile = MakeMetafile(encodeResult, moduleWidth, resolution, foreColor, backColor);
    } catch (...) {
        metafile = nullptr;
    }
    // Without a picture the clipboard is left alone: emptying it would lose the user's content
    // for nothing.
    if (!metafile)
        return PDF417_ERR_METAFILE;
    if (!OpenClipboard(nullptr)) {
        DeleteEnhMetaFile(metafile);
        return PDF417_ERR_CLIPBOARD;
    }
    EmptyClipboard();
    // Once accepted, the metafile is the clipboard's.
    if (!SetClipboardData(CF_ENHMETAFILE, metafile))
        DeleteEnhMetaFile(metafile);
    CloseClipboard();
    return kStatusOk;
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
