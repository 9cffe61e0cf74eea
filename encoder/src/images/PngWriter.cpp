#include "EncodeOptions.h"
#include "ModuleArray.h"
#include "images/ImageSize.h"
#include "images/PngImageData.h"
#include "images/RasterWriters.h"

#include <png.h>

#include <cerrno>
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

// Compressed bytes per IDAT chunk, as libpng writes them.
constexpr unsigned kIdatSize = 8192;

// Everything the libpng calls need, so that the function holding the jump-back point owns no
// object with a destructor. The buffers belong to the caller, which frees them however the calls
// end.
struct PngJob {
    SymbolPixels pixels;
    png_uint_32 imageWidth;
    png_uint_32 imageHeight;
    png_color palette[2];
    ModuleBuffer* idat; // compressed bytes waiting for their chunk
    ModuleBuffer* work; // room for the deflate search's table and a block's tokens
    png_structp png;
};

// The open file and the reason of its first failed write: a file that takes no more bytes is
// the storage's failure, not libpng's.
struct PngFile {
    std::FILE* file;
    int writeError; // errno of the failed write; 0 while every write went through
};

void WriteToFile(png_structp png, png_bytep bytes, size_t size) {
    auto* target = static_cast<PngFile*>(png_get_io_ptr(png));
    if (std::fwrite(bytes, 1, size, target->file) == size)
        return;
    target->writeError = errno != 0 ? errno : EIO;
    png_error(png, "Write Error");
}

void FlushFile(png_structp png) {
    auto* target = static_cast<PngFile*>(png_get_io_ptr(png));
    if (std::fflush(target->file) != 0 && target->writeError == 0)
        target->writeError = errno != 0 ? errno : EIO;
}

void WriteIdat(void* context, const unsigned char* bytes, size_t size) {
    png_write_chunk(static_cast<png_structp>(context), reinterpret_cast<png_const_bytep>("IDAT"), bytes,
                    size);
}

bool WriteImageData(PngJob& job) {
    constexpr size_t kWords = kModuleMatchTableSize + kDeflateTokenCapacity;
    job.idat->reset(new (std::nothrow) unsigned char[kIdatSize]);
    job.work->reset(new (std::nothrow) unsigned char[kWords * sizeof(uint32_t)]);
    if (!job.idat->get() || !job.work->get())
        return false;
    // new[] gives memory aligned for any object that fits in it.
    uint32_t* words = reinterpret_cast<uint32_t*>(job.work->get());
    DeflateImageData(job.pixels, words, words + kModuleMatchTableSize,
                     ByteSink{job.idat->get(), kIdatSize, WriteIdat, job.png});
    return true;
}

// Runs the libpng calls after the structures exist. Any error libpng reports jumps back here and
// ends in false; the caller then destroys the structures, closes the file and frees the buffer.
bool RunPngWrite(png_structp png, png_infop info, PngFile& file, PngJob& job) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &file, WriteToFile, FlushFile);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, job.imageWidth, job.imageHeight, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, job.palette, 2);
    // gmtime_r, not libpng's png_convert_from_time_t: that one calls gmtime, whose one static
    // result is shared by every thread that writes a PNG at the same time.
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    if (gmtime_r(&now, &utc)) {
        png_time modified;
        png_convert_from_struct_tm(&modified, &utc);
        png_set_tIME(png, info, &modified);
    }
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

    // The image data goes out as IDAT chunks of our own deflate stream, then the end chunk.
    if (!WriteImageData(job))
        return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

png_color ToPngColor(int color) {
    return png_color{static_cast<png_byte>((color >> 16) & 0xFF), static_cast<png_byte>((color >> 8) & 0xFF),
                     static_cast<png_byte>(color & 0xFF)};
}

} // namespace

int WritePng(const unsigned char* modules, int rows, int width, const char* filename, int pixelsPerModule,
             int rowHeight, int foreColor, int backColor) {
    // A size that libpng would refuse is refused before the file is emptied.
    if (!RasterImageFits(ImageFileType::Png, rows, width, pixelsPerModule, rowHeight))
        return PDF417_ERR_PNG;
    if (!filename)
        return PDF417_ERR_FILE;
    std::FILE* file = std::fopen(filename, "wb");
    if (!file)
        return PDF417_ERR_FILE;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(png ? &png : nullptr, nullptr);
        std::fclose(file);
        return PDF417_ERR_PNG;
    }
    ModuleBuffer idat;
    ModuleBuffer work;
    PngJob job{{modules, rows, width, pixelsPerModule, rowHeight},
               static_cast<png_uint_32>(width) * static_cast<png_uint_32>(pixelsPerModule),
               static_cast<png_uint_32>(rows) * static_cast<png_uint_32>(rowHeight),
               {ToPngColor(foreColor), ToPngColor(backColor)},
               &idat,
               &work,
               png};
    PngFile target{file, 0};
    const bool written = RunPngWrite(png, info, target, job);
    png_destroy_write_struct(&png, &info);
    // Data still buffered is written at close; a failure there is a failure to write the file.
    if (std::fclose(file) != 0 && target.writeError == 0)
        target.writeError = errno != 0 ? errno : EIO;
    if (target.writeError != 0) {
        errno = target.writeError;
        return PDF417_ERR_FILE;
    }
    return written ? kStatusOk : PDF417_ERR_PNG;
}

} // namespace vantrel2::pdf417encode
