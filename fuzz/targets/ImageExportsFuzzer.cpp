// The encoder library's image exports: raster and vector files (written into a temporary folder),
// the clipboard picture and the enhanced-metafile handle.
//
// Input: the encode (flags byte: bit 0 full symbol; rows, columns, security level as int32; aspect
// ratio and module height ratio as doubles), then the export (kind byte, see kExports; size, that
// is pixels per module or module width; resolution; bar and background colours: int32 each), then
// the data (the rest, cut at a NUL).
#include "FuzzInput.h"
#include "ModuleArray.h"
#include "Pdf417Result.h"
#include "quarrycore4.h"

#include <quarry/gdi/Gdi.h>

#include <png.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum class Export { Png, Bmp, Svg, Emf, Eps, UnknownVector, Clipboard, MetafileHandle };
constexpr Export kExports[] = {Export::Png, Export::Bmp,           Export::Svg,       Export::Emf,
                               Export::Eps, Export::UnknownVector, Export::Clipboard, Export::MetafileHandle};

// The symbol's width in modules: one hexadecimal digit of the barcode string per module column.
int64_t ModulesWide(IPdf417Result* result) {
    const char* text = PDF417ResultGetBarcodeString2(result, "\n");
    return text != nullptr ? static_cast<int64_t>(std::strcspn(text, "\n")) : 0;
}

// A raster image as large as the writers accept would only cost time and memory here; sizes the
// writers refuse before making pixels (a side beyond the int range or not positive) are tried.
bool AffordableRaster(IPdf417Result* result, int pixelsPerModule, double ratio) {
    const int64_t width = ModulesWide(result) * pixelsPerModule;
    const double rowHeight = std::trunc(static_cast<double>(pixelsPerModule) * ratio);
    const double height = PDF417ResultGetNumRows(result) * rowHeight;
    if (width <= 0 || width > INT_MAX || !(height > 0) || height > INT_MAX)
        return true;
    return static_cast<double>(width) * height <= 4.0 * 1024 * 1024;
}

// A PNG written reads back through libpng (which inflates the image data and checks its sums) to
// exactly the colours of the modules; anything else is a fault of the writer.
void CheckPng(IPdf417Result* result, const std::string& file, int pixelsPerModule, int bar, int background) {
    vantrel2::pdf417encode::ModuleBuffer modules;
    int rows = 0;
    int width = 0;
    vantrel2::pdf417encode::BuildModuleArray(result, modules, rows, width);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str()))
        __builtin_trap();
    image.format = PNG_FORMAT_RGB;
    std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
        __builtin_trap();
    const int rowHeight = static_cast<int>(image.height) / rows;
    for (size_t y = 0; y < image.height; ++y)
        for (size_t x = 0; x < image.width; ++x) {
            const bool dark = modules.get()[y / rowHeight * width + x / pixelsPerModule] & 1;
            const int color = dark ? bar : background;
            const png_byte* pixel = &pixels[(y * image.width + x) * 3];
            if (pixel[0] != ((color >> 16) & 0xFF) || pixel[1] != ((color >> 8) & 0xFF) ||
                pixel[2] != (color & 0xFF))
                __builtin_trap();
        }
}

void RunExport(IPdf417Result* result, Export kind, int size, int resolution, int bar, int background) {
    // The ratio the result keeps, which the raster export reads (the encoder mends some requests).
    const double ratio = result->GetYHeight();
    const std::string file = quarry::fuzz::TemporaryFolder() + "/image";
    switch (kind) {
    case Export::Png:
    case Export::Bmp:
        if (AffordableRaster(result, size, ratio) &&
            PaintPDF417ImageRaster(result, file.c_str(), size, bar, background,
                                   kind == Export::Png ? PDF417_RASTER_PNG : PDF417_RASTER_BMP) == 0 &&
            kind == Export::Png)
            CheckPng(result, file, size, bar, background);
        break;
    case Export::Svg:
        PaintPDF417ImageVector(result, file.c_str(), size, resolution, bar, background, PDF417_VECTOR_SVG);
        break;
    case Export::Emf:
        PaintPDF417ImageVector(result, file.c_str(), size, resolution, bar, background, PDF417_VECTOR_EMF);
        break;
    case Export::Eps:
        PaintPDF417ImageVector(result, file.c_str(), size, resolution, bar, background, PDF417_VECTOR_EPS);
        break;
    case Export::UnknownVector:
        PaintPDF417ImageVector(result, file.c_str(), size, resolution, bar, background, resolution & 0xFF);
        break;
    case Export::Clipboard:
        PaintPDF417ImageClipboard(result, size, resolution, bar, background);
        break;
    case Export::MetafileHandle:
        if (HENHMETAFILE metafile = PaintPDF417ImageEMF(result, size, resolution, bar, background)) {
            GetEnhMetaFileBits(metafile, 0, nullptr);
            DeleteEnhMetaFile(metafile);
        }
        break;
    }
    quarry::fuzz::EmptyTemporaryFolder();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    quarry::fuzz::FuzzInput input(data, size);
    uint8_t flags = 0;
    const quarry::testsupport::EncodeRequest request = quarry::fuzz::ReadEncodeRequest(input, flags);
    const Export kind = kExports[input.Byte() % (sizeof(kExports) / sizeof(kExports[0]))];
    const int moduleSize = input.Int();
    const int resolution = input.Int();
    const int bar = input.Int();
    const int background = input.Int();
    const std::string text = input.Text();

    IPdf417Result* result = nullptr;
    if (PDF417Encode(text.c_str(), request.rows, request.cols, request.securityLevel, request.fullSymbol,
                     request.aspectRatio, request.yHeight, &result) != 0)
        return 0;
    RunExport(result, kind, moduleSize, resolution, bar, background);
    DestroyPDF417EncodeResult(result);
    return 0;
}
