#include "ModuleArray.h"
#include "images/RasterWriters.h"

#include <png.h>
#include <zlib.h>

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

// The image data: each symbol row is rowHeight equal pixel rows. Its first pixel row goes with
// filter None, every repeat with filter Up, which turns it into zeros. Deflate runs at level 9 with
// a short search: the rows, of two byte values only, would otherwise walk hash chains thousands of
// entries long at every byte for a few bytes less. Files stay within 2x of a full search.
constexpr int kDeflateLevel = 9;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr int kGoodMatch = 4;
constexpr int kLazyMatch = 16;
constexpr int kNiceMatch = 32;
constexpr int kMaxChain = 32;
constexpr unsigned char kFilterNone = 0;
constexpr unsigned char kFilterUp = 2;
// Compressed bytes per IDAT chunk, as libpng writes them.
constexpr unsigned kIdatSize = 8192;

// Everything the libpng calls need, so that the function holding the jump-back point owns no
// object with a destructor. The buffers and the deflate stream belong to the caller, which frees
// them however the calls end.
struct PngJob {
    const unsigned char* modules;
    int rows;
    int width;
    int pixelsPerModule;
    int rowHeight;
    png_uint_32 imageWidth;
    png_uint_32 imageHeight;
    png_color palette[2];
    ModuleBuffer* firstLine;  // filter byte and pixels of a symbol row's first pixel row
    ModuleBuffer* repeatLine; // filter Up and zeros: every further pixel row of it
    ModuleBuffer* idat;       // compressed bytes waiting for their chunk
    z_stream* deflate;
    bool deflateStarted;
};

void FillRow(const PngJob& job, int row, unsigned char* pixels) {
    const unsigned char* module = job.modules + static_cast<size_t>(row) * job.width;
    for (int column = 0; column < job.width; ++column, pixels += job.pixelsPerModule)
        std::memset(pixels, (module[column] & 1) ? 0 : 1, static_cast<size_t>(job.pixelsPerModule));
}

// Writes the compressed bytes gathered so far as one IDAT chunk and starts the buffer afresh.
void WriteIdat(png_structp png, PngJob& job) {
    const size_t size = kIdatSize - job.deflate->avail_out;
    if (size > 0)
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), job.idat->get(), size);
    job.deflate->next_out = job.idat->get();
    job.deflate->avail_out = kIdatSize;
}

// Deflates one pixel row (filter byte first), or with a null line the end of the stream, writing
// a chunk whenever the buffer is full.
bool Deflate(png_structp png, PngJob& job, const unsigned char* line) {
    z_stream& stream = *job.deflate;
    const int flush = line ? Z_NO_FLUSH : Z_FINISH;
    stream.next_in = const_cast<unsigned char*>(line);
    stream.avail_in = line ? job.imageWidth + 1 : 0;
    for (;;) {
        const int status = deflate(&stream, flush);
        if (status == Z_STREAM_END)
            return true;
        if (status != Z_OK && status != Z_BUF_ERROR)
            return false;
        if (flush == Z_NO_FLUSH && stream.avail_in == 0 && stream.avail_out > 0)
            return true;
        WriteIdat(png, job);
    }
}

bool StartDeflate(PngJob& job) {
    if (deflateInit2(job.deflate, kDeflateLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return false;
    job.deflateStarted = true;
    deflateTune(job.deflate, kGoodMatch, kLazyMatch, kNiceMatch, kMaxChain);
    job.deflate->next_out = job.idat->get();
    job.deflate->avail_out = kIdatSize;
    return true;
}

bool WriteImageData(png_structp png, PngJob& job) {
    const size_t lineSize = static_cast<size_t>(job.imageWidth) + 1;
    job.firstLine->reset(new (std::nothrow) unsigned char[lineSize]);
    job.repeatLine->reset(new (std::nothrow) unsigned char[lineSize]());
    job.idat->reset(new (std::nothrow) unsigned char[kIdatSize]);
    unsigned char* first = job.firstLine->get();
    unsigned char* repeat = job.repeatLine->get();
    if (!first || !repeat || !job.idat->get() || !StartDeflate(job))
        return false;
    first[0] = kFilterNone;
    repeat[0] = kFilterUp;
    for (int row = 0; row < job.rows; ++row) {
        FillRow(job, row, first + 1);
        if (!Deflate(png, job, first))
            return false;
        for (int repeats = 1; repeats < job.rowHeight; ++repeats)
            if (!Deflate(png, job, repeat))
                return false;
    }
    if (!Deflate(png, job, nullptr))
        return false;
    WriteIdat(png, job);
    return true;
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

    // The image data goes out as IDAT chunks of our own deflate stream, then the end chunk.
    if (!WriteImageData(png, job))
        return false;
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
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
    ModuleBuffer firstLine;
    ModuleBuffer repeatLine;
    ModuleBuffer idat;
    z_stream stream{};
    PngJob job{modules,
               rows,
               width,
               pixelsPerModule,
               rowHeight,
               ImageSide(width, pixelsPerModule),
               ImageSide(rows, rowHeight),
               {ToPngColor(foreColor), ToPngColor(backColor)},
               &firstLine,
               &repeatLine,
               &idat,
               &stream,
               false};
    const bool written = RunPngWrite(png, info, file, job);
    if (job.deflateStarted)
        deflateEnd(&stream);
    png_destroy_write_struct(&png, &info);
    // Data still buffered is written at close; a failure there is a failure to write the image.
    const bool closed = std::fclose(file) == 0;
    return written && closed ? kImageOk : kImagePngError;
}

} // namespace vantrel2::pdf417encode
