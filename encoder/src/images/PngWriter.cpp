#include "EncodeOptions.h"
#include "ModuleArray.h"
#include "images/ImageSize.h"
#include "images/PngImageData.h"
#include "images/RasterWriters.h"

#include <png.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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
// The deflate search's table and a block's tokens.
constexpr size_t kWorkWords = kModuleMatchTableSize + kDeflateTokenCapacity;

// What libpng's allocations met. libpng allocates through the writer's own functions, so that a
// refused allocation is known as memory running out whatever libpng makes of it: an error with a
// message of its own, a warning, or a chunk left out.
struct PngMemory {
    bool refused;
};

png_voidp AllocateForPng(png_structp png, png_alloc_size_t size) {
    void* block = std::malloc(size);
    if (!block)
        static_cast<PngMemory*>(png_get_mem_ptr(png))->refused = true;
    return block;
}

void FreeForPng(png_structp, png_voidp block) {
    std::free(block);
}

// libpng's errors jump straight back to the setjmp of the call that met them: a handler that
// returned would have libpng print the message on the host's standard error. The writer's status
// tells the caller what failed.
[[noreturn]] void OnPngError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// libpng's warnings are not printed either; the one that matters, an allocation refused, is seen
// by AllocateForPng.
void OnPngWarning(png_structp, png_const_charp) {}

// libpng's write and info structures, made with the writer's handlers and allocator and destroyed
// however the writing ends; the PngMemory outlives them. A structure that could not be made is
// null.
struct PngStructures {
    explicit PngStructures(PngMemory& memory)
        : png(png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning, &memory,
                                        AllocateForPng, FreeForPng)),
          info(png ? png_create_info_struct(png) : nullptr) {}
    ~PngStructures() { png_destroy_write_struct(&png, &info); }
    PngStructures(const PngStructures&) = delete;
    PngStructures& operator=(const PngStructures&) = delete;

    png_structp png;
    png_infop info;
};

// Everything the libpng calls need, so that the functions holding the jump-back points own no
// object with a destructor. The buffers belong to the caller, which frees them however the calls
// end.
struct PngJob {
    SymbolPixels pixels;
    png_uint_32 imageWidth;
    png_uint_32 imageHeight;
    png_color palette[2];
    unsigned char* idat; // compressed bytes waiting for their chunk
    uint32_t* work;      // room for the deflate search's table and a block's tokens
    png_structp png;
};

// The file, opened once everything else is ready, and the reason of its first failed write: a
// file that takes no more bytes is the storage's failure, not libpng's.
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

// Sets up what libpng writes before the file is opened: libpng takes its own memory for the
// chunks here. Any error libpng reports jumps back here and ends in false.
bool SetUpPng(png_structp png, png_infop info, PngFile& file, PngJob& job) {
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
    return true;
}

// Writes the image into the open file. Any error libpng reports jumps back here and ends in
// false; the caller then destroys the structures, closes the file and frees the buffers.
bool RunPngWrite(png_structp png, png_infop info, PngJob& job) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_info(png, info);
    // The image data goes out as IDAT chunks of our own deflate stream, then the end chunk.
    DeflateImageData(job.pixels, job.work, job.work + kModuleMatchTableSize,
                     ByteSink{job.idat, kIdatSize, WriteIdat, job.png});
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

// Opens the file and writes the image set up by SetUpPng (see WritePng for the statuses).
int WriteSetUpPng(png_structp png, png_infop info, PngFile& target, PngJob& job, const PngMemory& memory,
                  const char* filename) {
    target.file = std::fopen(filename, "wb");
    if (!target.file)
        return PDF417_ERR_FILE;
    const bool written = RunPngWrite(png, info, job);
    // Data still buffered is written at close; a failure there is a failure to write the file.
    if (std::fclose(target.file) != 0 && target.writeError == 0)
        target.writeError = errno != 0 ? errno : EIO;
    // libpng takes no memory of its own once the chunks are set up; were an allocation refused
    // here all the same, the file would not be the image asked for.
    if (memory.refused)
        target.writeError = ENOMEM;
    if (target.writeError != 0) {
        errno = target.writeError;
        return PDF417_ERR_FILE;
    }
    return written ? kStatusOk : PDF417_ERR_PNG;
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
    // Every buffer, libpng's structures and the chunks it keeps are taken before the file is
    // opened, so that memory running out leaves an existing file as it was; it is reported as any
    // other allocation that fails.
    ModuleBuffer idat(new unsigned char[kIdatSize]);
    // new[] gives memory aligned for any object that fits in it.
    ModuleBuffer work(new unsigned char[kWorkWords * sizeof(uint32_t)]);
    PngMemory memory{false};
    PngStructures structures(memory);
    PngJob job{{modules, rows, width, pixelsPerModule, rowHeight},
               static_cast<png_uint_32>(width) * static_cast<png_uint_32>(pixelsPerModule),
               static_cast<png_uint_32>(rows) * static_cast<png_uint_32>(rowHeight),
               {ToPngColor(foreColor), ToPngColor(backColor)},
               idat.get(),
               reinterpret_cast<uint32_t*>(work.get()),
               structures.png};
    PngFile target{nullptr, 0};
    const bool setUp = structures.info && SetUpPng(structures.png, structures.info, target, job);
    // A refused allocation is memory running out even where libpng went on without it.
    if (memory.refused)
        throw std::bad_alloc();
    if (!setUp)
        return PDF417_ERR_PNG;
    return WriteSetUpPng(structures.png, structures.info, target, job, memory, filename);
}

} // namespace vantrel2::pdf417encode
