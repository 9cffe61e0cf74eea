/*
 * quarrycore4: the PDF417 encoder library (ISO/IEC 15438).
 *
 * Ownership: PDF417Encode (and PDF417Encode2) create a result with one reference that belongs to
 * the caller, who gives it back with DestroyPDF417EncodeResult. The result is an opaque handle:
 * pass it to the exports below and never call into it. The readers, the barcode-string exports
 * and the image exports neither add nor drop references. A string returned by
 * PDF417ResultGetBarcodeString2 belongs to the result: it stays valid until the next such call on
 * the same result or until DestroyPDF417EncodeResult, and the caller never frees it. Texts from
 * PDF417GetErrorMessage are constant strings of the library. No export checks that a handle is a
 * live result of this library.
 *
 * Threads: the library starts no thread and keeps no state between calls outside the results. A
 * result is used by one thread at a time (its reference count is a plain integer); separate
 * results may be used on separate threads at once, and PDF417GetErrorMessage on any thread. The
 * clipboard is one per process: PaintPDF417ImageClipboard on a thread while another holds the
 * clipboard open returns PDF417_ERR_CLIPBOARD and leaves the clipboard as it was.
 */
#ifndef QUARRYCORE4_H
#define QUARRYCORE4_H

#ifdef __cplusplus
namespace vantrel2 {
class IPdf417Result;
}
typedef vantrel2::IPdf417Result IPdf417Result;
#define QUARRYCORE4_API extern "C" __attribute__((visibility("default")))
#else
typedef struct IPdf417Result IPdf417Result;
#define QUARRYCORE4_API extern __attribute__((visibility("default")))
#endif

/* Encoder statuses: 0 for success, otherwise 0x80500000 | n. */
#define FACILITY_PDF417 0x050
#define PDF417_E_CAPACITY ((int)0x80500001u)
#define PDF417_E_INVALIDARG ((int)0x80500002u)
#define PDF417_E_SIZE_TOO_SMALL ((int)0x80500003u)
#define PDF417_E_MACRO_MISSING_FIELDS ((int)0x80500004u)
#define PDF417_E_MACRO_SEGCOUNT ((int)0x80500005u)
#define PDF417_E_MACRO_TOTAL ((int)0x80500006u)
#define PDF417_E_MACRO_OPTIONAL_FIELD ((int)0x80500007u)
#define PDF417_E_SIZE_COMBINATION ((int)0x80500008u)
/* Memory ran out while encoding: the system's E_OUTOFMEMORY, with a text of its own. */
#define PDF417_E_OUTOFMEMORY ((int)0x8007000Eu)

/* Plain statuses of the barcode-string and image exports. */
#define PDF417_ERR_INVALID_ARG 8
#define PDF417_ERR_BUFFER_TOO_SMALL 12

/*
 * Encodes data (NUL-terminated bytes with tilde escapes) into a symbol. numRows 0 and numCols 0
 * choose automatically, securityLevel 9 means automatic, fullSymbol 0 asks for a compact symbol,
 * aspectRatio below 0.1 means no preference, yHeight is the module height over its width.
 * On success *encodeResult receives a new result owned by the caller; on failure no result exists
 * (set *encodeResult to null before the call). Returns 0, an encoder status above, or
 * PDF417_E_OUTOFMEMORY when memory ran out.
 */
QUARRYCORE4_API int PDF417Encode(const char* data, int numRows, int numCols, int securityLevel,
                                 int fullSymbol, double aspectRatio, double yHeight,
                                 IPdf417Result** encodeResult);

/* As PDF417Encode, returning the new result or null on any failure. */
QUARRYCORE4_API IPdf417Result* PDF417Encode2(const char* data, int numRows, int numCols, int securityLevel,
                                             int fullSymbol, double aspectRatio, double yHeight);

/* Readers of a live result. */
QUARRYCORE4_API int PDF417ResultGetNumRows(IPdf417Result* encodeResult);
QUARRYCORE4_API int PDF417ResultGetNumCols(IPdf417Result* encodeResult);
QUARRYCORE4_API int PDF417ResultGetSecurityLevel(IPdf417Result* encodeResult);
QUARRYCORE4_API double PDF417ResultGetAspectRatio(IPdf417Result* encodeResult);

/*
 * The barcode string: one hexadecimal digit per module column per group of four module rows,
 * separator between lines. With buffer null, *size receives the bytes needed (NUL included).
 * Otherwise *size is the buffer's capacity on entry and the characters written on return.
 * Returns 0, PDF417_ERR_INVALID_ARG (size null), PDF417_ERR_BUFFER_TOO_SMALL, or PDF417_E_OUTOFMEMORY
 * when memory ran out (nothing is written then).
 */
QUARRYCORE4_API int PDF417ResultGetBarcodeString(IPdf417Result* encodeResult, char* buffer, int* size,
                                                 const char* separator);

/* The barcode string kept by the library on the result (see the ownership note above). */
QUARRYCORE4_API const char* PDF417ResultGetBarcodeString2(IPdf417Result* encodeResult, const char* separator);

/* Image types: raster (PaintPDF417ImageRaster; every value other than PNG writes a BMP) and
 * vector (PaintPDF417ImageVector). */
#define PDF417_RASTER_PNG 0
#define PDF417_RASTER_BMP 1
#define PDF417_VECTOR_SVG 1
#define PDF417_VECTOR_EMF 2
#define PDF417_VECTOR_EPS 3

/* Plain statuses of the image exports (besides PDF417_ERR_INVALID_ARG for an unknown vector type,
 * a null result or a BMP size that cannot be made, which the image exports refuse without touching
 * anything). After PDF417_ERR_FILE from PaintPDF417ImageRaster or PaintPDF417ImageVector, errno
 * holds the reason of the system call that failed (opening, writing or closing the file), ENOMEM
 * when memory ran out, or 0 when no call failed (a null file name). */
#define PDF417_ERR_CLIPBOARD 9        /* the clipboard cannot be opened or does not take the picture */
#define PDF417_ERR_FILE 10            /* the file cannot be created, written whole or closed */
#define PDF417_ERR_PNG 11             /* libpng cannot set up or write the image */
#define PDF417_ERR_METAFILE 100       /* the metafile cannot be made or drawn whole */
#define PDF417_ERR_METAFILE_BITS (-1) /* the metafile's bytes cannot be read */

/* An enhanced-metafile handle of the platform layer (quarry/gdi/Gdi.h). */
struct QuarryEnhMetaFileTag;
typedef struct QuarryEnhMetaFileTag* HENHMETAFILE;

/*
 * Writes the symbol as a raster file: every module a block of pixelsPerModule pixels wide and
 * pixelsPerModule times the module height ratio (truncated) high, no quiet zone. Colours are
 * 0xRRGGBB. imageType PDF417_RASTER_PNG writes an 8-bit palette PNG, any other value an 8-bit BMP.
 * The raster limit: a module or a module row under one pixel makes no image; a PNG side is at most
 * 1,000,000 pixels (libpng's limit); a BMP holds at most 1,073,741,823 pixels (2^30 - 1) within a
 * file of under 4 GiB. A size beyond it is refused before the file is opened, so an existing file
 * keeps its bytes: PDF417_ERR_PNG for a PNG (libpng's refusal), PDF417_ERR_INVALID_ARG for a BMP.
 * Otherwise returns 0 once every byte is in the file and it closed; PDF417_ERR_FILE when the file
 * cannot be opened, written whole or closed (what was written stays), or when the image and the
 * buffers of its writing do not fit in memory (errno ENOMEM; they are taken before the file is
 * opened, so an existing file keeps its bytes); PDF417_ERR_PNG when libpng fails.
 */
QUARRYCORE4_API int PaintPDF417ImageRaster(IPdf417Result* encodeResult, const char* filename,
                                           int pixelsPerModule, int foreColor, int backColor, int imageType);

/*
 * Writes the symbol as a vector file at a physical size: moduleWidth in hundredths of a millimetre,
 * module sizes snapped to whole dots at resolution (dots per inch). imageType PDF417_VECTOR_SVG,
 * PDF417_VECTOR_EMF (enhanced-metafile bytes) or PDF417_VECTOR_EPS. Returns 0 once every byte is
 * in the file and it closed; PDF417_ERR_INVALID_ARG for any other type, before the file is opened
 * (an existing file keeps its bytes); PDF417_ERR_FILE when the file cannot be opened, written whole
 * or closed, or memory runs out (errno ENOMEM), what was written staying; PDF417_ERR_METAFILE
 * (the metafile cannot be made or drawn whole, memory running out included) or
 * PDF417_ERR_METAFILE_BITS (the file is left empty).
 */
QUARRYCORE4_API int PaintPDF417ImageVector(IPdf417Result* encodeResult, const char* filename, int moduleWidth,
                                           int resolution, int foreColor, int backColor, int imageType);

/*
 * Places the symbol on the clipboard as an enhanced metafile (sizes as for the vector export),
 * which then belongs to the clipboard and is its whole content. Returns 0 once the picture is on
 * the clipboard, and on the desktop's clipboard where the program forwards to one;
 * PDF417_ERR_CLIPBOARD when another owner holds the clipboard open (its content is kept), when the
 * clipboard, emptied to take the picture, does not take it (the metafile is freed), or when the
 * picture could not be forwarded to the desktop's clipboard, memory running out included (the
 * process's clipboard holds the picture, the desktop's keeps what it held); PDF417_ERR_METAFILE
 * when no whole metafile could be made, memory running out included (the clipboard is not touched).
 */
QUARRYCORE4_API int PaintPDF417ImageClipboard(IPdf417Result* encodeResult, int moduleWidth, int resolution,
                                              int foreColor, int backColor);

/*
 * The symbol as an enhanced metafile (sizes as for the vector export). The handle belongs to the
 * caller, who ends it with DeleteEnhMetaFile; null when it cannot be made or drawn whole (memory
 * running out included).
 */
QUARRYCORE4_API HENHMETAFILE PaintPDF417ImageEMF(IPdf417Result* encodeResult, int moduleWidth, int resolution,
                                                 int foreColor, int backColor);

/* Frees a result together with any string attached by PDF417ResultGetBarcodeString2. */
QUARRYCORE4_API void DestroyPDF417EncodeResult(IPdf417Result* encodeResult);

/* The text of an encoder status; "Unspecified error." for anything else. */
QUARRYCORE4_API const char* PDF417GetErrorMessage(int errorCode);

#endif
