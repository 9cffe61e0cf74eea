// One image file made from a module array: the writer chosen by type, the file opened, written and
// closed, and what was written checked. The encoder library's image exports and the control's file
// exports both write through here, with module sizes from ImageSize.h.
#pragma once

#include "images/ImageSize.h"

namespace vantrel2::pdf417encode {

// A raster export's imageType: PNG for PDF417_RASTER_PNG, BMP for every other value.
ImageFileType RasterFileType(int imageType);

// A vector export's imageType (PDF417_VECTOR_SVG, _EMF or _EPS); false, with type unchanged, for
// any other value.
bool VectorFileType(int imageType, ImageFileType& type);

// Writes the module array (rows x width bytes, 1 dark) to the named file, replacing it, with the
// colours 0xRRGGBB. Returns 0 only when every byte reached the file and it closed; otherwise
// PDF417_ERR_FILE (not created, not written whole or not closed; a null name included), with
// errno the reason of the system call that failed, 0 when none did; PDF417_ERR_INVALID_ARG (a BMP
// size that cannot be made) or PDF417_ERR_PNG, PDF417_ERR_METAFILE or PDF417_ERR_METAFILE_BITS,
// as the writers report them. A raster size that cannot be made touches no file; what was written
// before any other failure stays in the file. Memory running out throws std::bad_alloc: before
// the file is opened for a raster image, at any point for a vector one.
int WriteImageFile(ImageFileType type, const unsigned char* modules, int rows, int width,
                   const ImageModuleSize& size, int foreColor, int backColor, const char* filename);

} // namespace vantrel2::pdf417encode
