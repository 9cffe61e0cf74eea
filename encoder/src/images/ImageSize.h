// The size of an image for each file type, and what the raster writers can hold.
#pragma once

namespace vantrel2::pdf417encode {

// The kinds of image file. The public image types overlap (raster 1 is BMP, vector 1 is SVG), so
// each export turns its own imageType into one of these.
enum class ImageFileType { Png, Bmp, Svg, Emf, Eps };

// Whether a raster writer can make the image of a module array of rows x width modules, each
// module pixelsPerModule wide and pixelsPerRow high: every module at least one pixel both ways,
// and an image that the writer holds. A PNG side is at most libpng's limit of 1,000,000 pixels;
// a BMP holds at most 2^30 - 1 pixels (the BMP kit's limit, see BmpImage::Holds). Checked before
// any file is opened, so that an image that cannot be made touches no file.
bool RasterImageFits(ImageFileType type, int rows, int width, int pixelsPerModule, int pixelsPerRow);

} // namespace vantrel2::pdf417encode
