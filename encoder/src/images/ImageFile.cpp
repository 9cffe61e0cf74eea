#include "images/ImageFile.h"

#include "EncodeOptions.h"
#include "images/RasterWriters.h"
#include "images/SymbolMetafile.h"
#include "images/VectorWriters.h"
#include "quarrycore4.h"

#include <cerrno>
#include <fstream>

namespace vantrel2::pdf417encode {

namespace {

const char kEpsCreator[] = "PDF417Typerune";

int WriteVector(ImageFileType type, const unsigned char* modules, int rows, int width,
                const ImageModuleSize& size, int foreColor, int backColor, std::ostream& out) {
    switch (type) {
    case ImageFileType::Svg:
        return WriteSvg(modules, rows, width, out, size.snappedWidthMillimetres,
                        size.snappedHeightMillimetres, "mm", foreColor, backColor);
    case ImageFileType::Emf:
        return WriteEmfBytes(modules, rows, width, out, size.widthHundredths, size.heightHundredths,
                             size.dotsPerInch, foreColor, backColor);
    case ImageFileType::Eps:
        return WriteEps(modules, rows, width, out, size.snappedWidthHundredths, size.snappedHeightHundredths,
                        foreColor, backColor, kEpsCreator, nullptr);
    default:
        return PDF417_ERR_INVALID_ARG;
    }
}

// The vector writers do not look at their stream, so it is looked at here: a byte that could not
// be written leaves the stream failed, and bytes still buffered that cannot be written make the
// close fail.
int WriteVectorFile(ImageFileType type, const unsigned char* modules, int rows, int width,
                    const ImageModuleSize& size, int foreColor, int backColor, const char* filename) {
    if (!filename)
        return PDF417_ERR_FILE;
    std::ofstream out(filename, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out)
        return PDF417_ERR_FILE;
    const int status = WriteVector(type, modules, rows, width, size, foreColor, backColor, out);
    // A failed stream writes nothing more, so errno still holds the reason of its failed write.
    const bool written = static_cast<bool>(out);
    const int writeError = written ? 0 : errno;
    out.close();
    const int closeError = errno;
    if (status != kStatusOk)
        return status;
    if (!written || out.fail()) {
        errno = written ? closeError : writeError;
        return PDF417_ERR_FILE;
    }
    return kStatusOk;
}

} // namespace

ImageFileType RasterFileType(int imageType) {
    return imageType == PDF417_RASTER_PNG ? ImageFileType::Png : ImageFileType::Bmp;
}

bool VectorFileType(int imageType, ImageFileType& type) {
    switch (imageType) {
    case PDF417_VECTOR_SVG:
        type = ImageFileType::Svg;
        return true;
    case PDF417_VECTOR_EMF:
        type = ImageFileType::Emf;
        return true;
    case PDF417_VECTOR_EPS:
        type = ImageFileType::Eps;
        return true;
    default:
        return false;
    }
}

int WriteImageFile(ImageFileType type, const unsigned char* modules, int rows, int width,
                   const ImageModuleSize& size, int foreColor, int backColor, const char* filename) {
    // Whatever errno held belongs to no failure of this file: a failure without a system call
    // that failed (a null name) leaves 0.
    errno = 0;
    // The raster writers open, check and close their files themselves.
    switch (type) {
    case ImageFileType::Png:
        return WritePng(modules, rows, width, filename, size.widthPixels, size.heightPixels, foreColor,
                        backColor);
    case ImageFileType::Bmp:
        return WriteBmp(modules, rows, width, filename, size.widthPixels, size.heightPixels, foreColor,
                        backColor);
    default:
        return WriteVectorFile(type, modules, rows, width, size, foreColor, backColor, filename);
    }
}

} // namespace vantrel2::pdf417encode
