// The size of an image for each file type, worked out here for the encoder's exports and for the
// control, whose rules differ: the exports take a module width in hundredths of a millimetre and
// snap SVG and EPS sizes in single precision, the control takes whole module sizes from its
// ModuleWidth text and snaps them in the integer form. Here too is what the raster writers can
// hold.
#pragma once

namespace vantrel2::pdf417encode {

// The kinds of image file. The public image types overlap (raster 1 is BMP, vector 1 is SVG), so
// each export turns its own imageType into one of these.
enum class ImageFileType { Png, Bmp, Svg, Emf, Eps };

// The module size of an image in the unit its writer takes; only the fields of the image's type
// are set.
struct ImageModuleSize {
    // PNG and BMP: pixels per module and per module row.
    int widthPixels = 0;
    int heightPixels = 0;
    // EMF: hundredths of a millimetre as asked, which the metafile writer snaps at dotsPerInch.
    int widthHundredths = 0;
    int heightHundredths = 0;
    int dotsPerInch = 0;
    // EPS: hundredths of a millimetre, snapped.
    float snappedWidthHundredths = 0.0f;
    float snappedHeightHundredths = 0.0f;
    // SVG: millimetres, snapped.
    float snappedWidthMillimetres = 0.0f;
    float snappedHeightMillimetres = 0.0f;
};

// PNG and BMP, for the exports and the control alike: pixelsPerModule wide and pixelsPerModule
// times the module height ratio high, truncated toward zero (3 pixels at 3.1 give 9).
ImageModuleSize RasterModuleSize(int pixelsPerModule, double ratio);

// SVG, EMF and EPS of the encoder's exports (and the metafiles of its clipboard and handle
// exports, as EMF): moduleWidth in hundredths of a millimetre, the height moduleWidth times the
// ratio. SVG and EPS snap both at resolution (dots per inch) in single precision; EMF passes the
// width and the truncated height to the metafile writer.
ImageModuleSize ExportModuleSize(ImageFileType type, int moduleWidth, int resolution, double ratio);

// SVG, EMF and EPS of the control: whole module sizes in hundredths of a millimetre. SVG and EPS
// snap them at resolution in the integer form, SVG then turned into millimetres in double
// precision; EMF passes them to the metafile writer as they are.
ImageModuleSize ControlModuleSize(ImageFileType type, int moduleWidth, int moduleHeight, int resolution);

// Whether a raster writer can make the image of a module array of rows x width modules, each
// module pixelsPerModule wide and pixelsPerRow high: every module at least one pixel both ways,
// and an image that the writer holds. A PNG side is at most libpng's limit of 1,000,000 pixels;
// a BMP holds at most 2^30 - 1 pixels (the BMP kit's limit, see BmpImage::Holds). Checked before
// any file is opened, so that an image that cannot be made touches no file.
bool RasterImageFits(ImageFileType type, int rows, int width, int pixelsPerModule, int pixelsPerRow);

} // namespace vantrel2::pdf417encode
