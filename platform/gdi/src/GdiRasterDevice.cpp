/*
 * A memory raster device whose pixels are colour references stored row after row, each set to the
 * background when it is built. FillRect converts the logical rectangle to device units, cuts it to
 * the buffer and to any clip rectangle, and paints the brush colour. CreateRasterDC checks the
 * sizes and registers the device in the handle table. GetRasterPixels and GetPixel find it under
 * the table lock and read the buffer.
 */
#include "GdiRasterDevice.h"

#include <quarry/gdi/GdiRaster.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quarry::gdi {

DeviceMetrics RasterDeviceContext::MetricsFor(int width, int height, int dotsPerInch) {
    // The micrometre sizes carry the exact scale of MM_HIMETRIC; the millimetre ones are rounded.
    DeviceMetrics metrics;
    metrics.widthPixels = width;
    metrics.heightPixels = height;
    // For example, 100 pixels at 96 dots per inch give 100 * 25400 / 96 = 26458.3, so 26458
    // micrometres, and 26.458 rounds to 26 millimetres.
    metrics.widthMicrometres = static_cast<int>(std::lround(width * 25400.0 / dotsPerInch));
    metrics.heightMicrometres = static_cast<int>(std::lround(height * 25400.0 / dotsPerInch));
    metrics.widthMillimetres = static_cast<int>(std::lround(width * 25.4 / dotsPerInch));
    metrics.heightMillimetres = static_cast<int>(std::lround(height * 25.4 / dotsPerInch));
    metrics.dotsPerInch = dotsPerInch;
    return metrics;
}

// The background is masked to its low three bytes, so every stored pixel is a plain RGB colour
// reference.
RasterDeviceContext::RasterDeviceContext(int width, int height, int dotsPerInch, COLORREF background)
    : DeviceContext(MetricsFor(width, height, dotsPerInch)), m_width(width), m_height(height),
      m_pixels(static_cast<size_t>(width) * static_cast<size_t>(height), background & 0x00FFFFFF) {}

bool RasterDeviceContext::OnFillRect(const RECT& logical, Brush& brush) {
    const RECT device = ToDevice(logical);
    // The device rectangle is first cut to the buffer, then to the clip rectangle, which is also
    // in device units. For example, {-5, 3, 50, 10} on a 40-wide buffer becomes {0, 3, 40, 10},
    // and a clip of {2, 2, 30, 15} makes it {2, 3, 30, 10}.
    RECT area{std::max<LONG>(device.left, 0), std::max<LONG>(device.top, 0),
              std::min<LONG>(device.right, m_width), std::min<LONG>(device.bottom, m_height)};
    if (const RECT* clip = ClipRect()) {
        area.left = std::max(area.left, clip->left);
        area.top = std::max(area.top, clip->top);
        area.right = std::min(area.right, clip->right);
        area.bottom = std::min(area.bottom, clip->bottom);
    }
    for (LONG y = area.top; y < area.bottom; ++y) {
        auto row = m_pixels.begin() + static_cast<ptrdiff_t>(y) * m_width;
        // Cutting can leave right left of left; the max makes such a row an empty range rather
        // than a reversed one.
        std::fill(row + area.left, row + std::max(area.left, area.right), brush.Color());
    }
    return true;
}

} // namespace quarry::gdi

namespace {

using quarry::gdi::HandleTable;
using quarry::gdi::RasterDeviceContext;
using quarry::gdi::TableLock;

// The dynamic_cast gives null for any device that is not a raster, so the pixel calls refuse
// metafile recorders and the screen.
RasterDeviceContext* FindRaster(HDC hdc) {
    return dynamic_cast<RasterDeviceContext*>(quarry::gdi::FindDeviceContext(hdc));
}

} // namespace

HDC quarry::CreateRasterDC(int width, int height, int dotsPerInch, COLORREF background) {
    // The limits keep the buffer at no more than 20000 x 20000 pixels.
    if (width < 1 || width > 20000 || height < 1 || height > 20000 || dotsPerInch < 1 || dotsPerInch > 100000)
        return nullptr;
    try {
        return static_cast<HDC>(HandleTable::Instance().Add(
            std::make_unique<RasterDeviceContext>(width, height, dotsPerInch, background)));
    } catch (...) {
        return nullptr;
    }
}

bool quarry::GetRasterPixels(HDC hdc, std::vector<COLORREF>& pixels, int& width, int& height) {
    TableLock lock(HandleTable::Instance().Mutex());
    const RasterDeviceContext* raster = FindRaster(hdc);
    if (!raster)
        return false;
    try {
        // Copying can run out of memory. Width and height are written only after it succeeds.
        pixels = raster->Pixels();
    } catch (...) {
        return false;
    }
    width = raster->Width();
    height = raster->Height();
    return true;
}

COLORREF GetPixel(HDC hdc, int x, int y) {
    TableLock lock(HandleTable::Instance().Mutex());
    const RasterDeviceContext* raster = FindRaster(hdc);
    // Unknown handles and points outside the buffer give CLR_INVALID. Otherwise the index is y *
    // width + x, so (5, 5) on a 40-wide buffer reads element 205.
    if (!raster || x < 0 || y < 0 || x >= raster->Width() || y >= raster->Height())
        return CLR_INVALID;
    return raster
        ->Pixels()[static_cast<size_t>(y) * static_cast<size_t>(raster->Width()) + static_cast<size_t>(x)];
}
