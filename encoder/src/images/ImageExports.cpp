// The image exports: each copies the result's module matrix into a module array (freed on every
// path), derives the module height from the result's module height ratio and calls a writer.
// No exception leaves an export; a null result is refused (PDF417_ERR_INVALID_ARG, or no metafile)
// rather than read.
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "SymbolLayout.h"
#include "images/ModuleSnap.h"
#include "images/RasterWriters.h"
#include "images/SymbolMetafile.h"
#include "images/VectorWriters.h"
#include "quarrycore4.h"

#include <quarry/clipboard/Clipboard.h>

#include <fstream>

using vantrel2::pdf417encode::BuildModuleArray;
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
    const int rowHeight = ScaledLength(pixelsPerModule, encodeResult->GetYHeight());
    if (imageType == PDF417_RASTER_PNG)
        return WritePng(modules.get(), rows, width, filename, pixelsPerModule, rowHeight, foreColor,
                        backColor);
    return WriteBmp(modules.get(), rows, width, filename, pixelsPerModule, rowHeight, foreColor, backColor);
}

int PaintVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth, int resolution,
                int foreColor, int backColor, int imageType) {
    using namespace vantrel2::pdf417encode;
    ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    BuildModuleArray(encodeResult, modules, rows, width);
    if (!filename)
        return PDF417_ERR_FILE;
    std::ofstream out(filename, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out)
        return PDF417_ERR_FILE;
    const double ratio = encodeResult->GetYHeight();
    switch (imageType) {
    case PDF417_VECTOR_SVG: {
        const float snappedWidth = SnapModuleSize(static_cast<float>(moduleWidth), resolution) * 0.01f;
        const float snappedHeight =
            SnapModuleSize(static_cast<float>(moduleWidth * ratio), resolution) * 0.01f;
        return WriteSvg(modules.get(), rows, width, out, snappedWidth, snappedHeight, "mm", foreColor,
                        backColor);
    }
    case PDF417_VECTOR_EMF:
        return WriteEmfBytes(modules.get(), rows, width, out, moduleWidth, ScaledLength(moduleWidth, ratio),
                             resolution, foreColor, backColor);
    case PDF417_VECTOR_EPS: {
        const float snappedWidth = SnapModuleSize(static_cast<float>(moduleWidth), resolution);
        const float snappedHeight = SnapModuleSize(static_cast<float>(moduleWidth * ratio), resolution);
        return WriteEps(modules.get(), rows, width, out, snappedWidth, snappedHeight, foreColor, backColor,
                        "PDF417Typerune", nullptr);
    }
    default:
        return PDF417_ERR_INVALID_ARG; // the file stays, empty
    }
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
        return imageType == PDF417_RASTER_PNG ? PDF417_ERR_PNG : PDF417_ERR_FILE;
    }
}

int PaintPDF417ImageVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth, int resolution,
                           int foreColor, int backColor, int imageType) {
    if (!encodeResult)
        return PDF417_ERR_INVALID_ARG;
    try {
        return PaintVector(encodeResult, filename, moduleWidth, resolution, foreColor, backColor, imageType);
    } catch (...) {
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
    return 0;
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
