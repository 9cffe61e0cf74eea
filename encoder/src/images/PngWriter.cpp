#include "ModuleArray.h"
#include "images/RasterWriters.h"

#include <png.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

namespace vantrel2::pdf417encode {

namespace {

const char kTitleKey[] = "Title";
const char kTitleText[] = "Barcode image PNG";
const char kAuthorKey[] = "Author";
const char kAuthorText[] = "Zentrik PDF417 Typerune";

// Everything the libpng calls need, so that the function holding the jump-back point owns no
// object with a destructor.
struct PngJob {
    const unsigned char* modules;
    int rows;
    int width;
    int pixelsPerModule;
    int rowHeight;
    png_uint_32 imageWidth;
    png_uint_32 imageHeight;
    png_color palette[2];
    ModuleBuffer* rowBuffer;
};

void FillRow(const PngJob& job, int row, unsigned char* pixels) {
    const unsigned char* module = job.modules + static_cast<size_t>(row) * job.width;
    for (int column = 0; column < job.width; ++column, pixels += job.pixelsPerModule)
        std::memset(pixels, (module[column] & 1) ? 0 : 1, static_cast<size_t>(job.pixelsPerModule));
}

// Runs the libpng calls after the structures exist. Any error libpng reports jumps back here and
// ends in false; the caller then destroys the structures, closes the file and frees the buffer.
bool RunPngWrite(png_structp png, png_infop info, std::FILE* file, PngJob& job) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_init_io(png, file);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, job.imageWidth, job.imageHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, job.palette, 2);
    png_time modified;
    png_convert_from_time_t(&modified, std::time(nullptr));
    png_set_tIME(png, info, &modified);
    png_text texts[2];
    std::memset(texts, 0, sizeof texts);
    texts[0].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[0].key = const_cast<char*>(kTitleKey);
    texts[0].text = const_cast<char*>(kTitleText);
    texts[1].compression = PNG_TEXT_COMPRESSION_NONE;
    texts[1].key = const_cast<char*>(kAuthorKey);
    texts[1].text = const_cast<char*>(kAuthorText);
    png_set_text(png, info, texts, 2);
    png_write_info(png, info);

    job.rowBuffer->reset(new (std::nothrow) unsigned char[job.imageWidth]);
    unsigned char* pixels = job.rowBuffer->get();
    if (!pixels)
        return false;
    for (int row = 0; row < job.rows; ++row) {
        FillRow(job, row, pixels);
        for (int repeat = 0; repeat < job.rowHeight; ++repeat)
            png_write_row(png, pixels);
    }
    png_write_end(png, nullptr);
    return true;
}

png_color ToPngColor(int color) {
    return png_color{static_cast<png_byte>((color >> 16) & 0xFF), static_cast<png_byte>((color >> 8) & 0xFF),
                     static_cast<png_byte>(color & 0xFF)};
}

// An image side in pixels; 0 (which libpng refuses) when it is negative or beyond an int.
png_uint_32 ImageSide(int modules, int pixelsPerModule) {
    const int64_t pixels = static_cast<int64_t>(modules) * pixelsPerModule;
    return pixels < 0 || pixels > INT_MAX ? 0 : static_cast<png_uint_32>(pixels);
}

} // namespace

int WritePng(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor) {
    std::FILE* file = filename ? std::fopen(filename, "wb") : nullptr;
    if (!file)
        return kImageFileError;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        std::fclose(file);
        return kImagePngError;
    }
    ModuleBuffer rowBuffer;
    PngJob job{modules,
               rows,
               width,
               pixelsPerModule,
               rowHeight,
               ImageSide(width, pixelsPerModule),
               ImageSide(rows, rowHeight),
               {ToPngColor(foreColor), ToPngColor(backColor)},
               &rowBuffer};
    const bool written = RunPngWrite(png, info, file, job);
    png_destroy_write_struct(&png, &info);
    // Data still buffered is written at close; a failure there is a failure to write the image.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? kImageOk : kImagePngError;
}

} // namespace vantrel2::pdf417encode
