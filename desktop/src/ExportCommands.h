// The pieces of the export and clipboard commands that need no window: the module width of files
// and clipboard pictures, the image type chosen by a file name's ending, and the rich text of a
// barcode string.
#pragma once

#include <string>

// The module width in hundredths of a millimetre: from the font's width in mils when
// `fromFontSize` is true, else from the width text `xdim`; a text that is no length counts as
// 20 mils. Cut toward zero: "20 mils" gives 50, the N3 font at 10 points 28. A width whose
// product with `resolution` (dots per inch) would overflow an int is held as the control holds
// it (WholeModuleLength): "99999999 in" at 600 dpi gives 3579139.
int ModuleWidthHimetric(bool fromFontSize, const std::string& xdim, const char* fontName, float pointSize,
                        int resolution);

// The painter and its type argument for a file name.
struct ExportImageType {
    bool vector; // PaintImageVector when true, PaintImageRaster otherwise
    int type;    // 0 PNG, 1 BMP (raster); 1 SVG, 2 EMF, 3 EPS (vector)
};

// By the ending of the whole name, case-insensitively, in the order emf, png, eps, bmp, svg; any
// other name gives BMP (under the name as given).
ExportImageType ImageTypeForFileName(const std::string& fileName);

// Why an image export or the picture copy failed, as the user is told, for a painter's nonzero
// status: for a file that could not be created or written, the system's reason when the painter
// left one (systemError, the errno that the encoder library sets for PDF417_ERR_FILE; 0 when no
// system call failed), else the encoder's text for the failure; for PDF417_ERR_CLIPBOARD a text
// that names both of its causes, a clipboard held by another owner and one that did not take the
// picture; the encoder's texts (quarrycore4_texts.h) of a raster size that
// cannot be made and of PNG and metafile failures; for any other status encoderMessage, the
// encoder's text for it. The desktop hands the painters a live result and a known type, so
// PDF417_ERR_INVALID_ARG can only be a raster size. No full stop at the end.
std::string PainterFailureReason(int status, int systemError, const char* encoderMessage);

// Why the barcode string could not be copied, for a nonzero status of the barcode-string export:
// a string longer than the buffer it was asked into, memory running out, or none handed out. No
// full stop at the end.
std::string BarcodeStringFailureReason(int status);

// Why a copy failed when another owner holds the clipboard open.
std::string ClipboardBusyReason();

// The rich text of a barcode string set in the font at the point size: a header with the font
// table and the size in half points, one paragraph per line (empty pieces dropped), a closing
// brace.
std::string BarcodeRichText(const std::string& fontName, int pointSize, const std::string& barcode);
