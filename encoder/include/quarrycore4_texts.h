/*
 * quarrycore4: the texts of the image exports' failures, one sentence each, for the programs that
 * report them (the control's error information, the desktop's messages). Header only, so that a
 * program that loads the library at run time has them without linking it. The texts of the
 * encoder's own statuses come from PDF417GetErrorMessage.
 */
#ifndef QUARRYCORE4_TEXTS_H
#define QUARRYCORE4_TEXTS_H

#include "quarrycore4.h"

/* A raster size that cannot be made: PDF417_ERR_INVALID_ARG from PaintPDF417ImageRaster given a
 * result (see the raster limit there). */
#define PDF417_TEXT_RASTER_SIZE "pixelsPerModule gives no image of whole pixels that fits."

/* The text of a file, PNG or metafile failure of the image exports; null for any other status. */
static inline const char* PDF417ImageFailureText(int status) {
    switch (status) {
    case PDF417_ERR_FILE:
        return "The image file could not be created or written whole.";
    case PDF417_ERR_PNG:
        return "libpng could not make or write the PNG image.";
    case PDF417_ERR_METAFILE:
        return "The metafile could not be made.";
    case PDF417_ERR_METAFILE_BITS:
        return "The metafile's bytes could not be read.";
    default:
        return 0;
    }
}

#endif
