// The memory raster DC behind quarry::CreateRasterDC: a buffer of colour references that FillRect
// paints inside the clip rectangle.
#pragma once

#include "GdiDeviceContext.h"

#include <vector>

namespace quarry::gdi {

class RasterDeviceContext final : public DeviceContext {
public:
    RasterDeviceContext(int width, int height, int dotsPerInch, COLORREF background);

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    const std::vector<COLORREF>& Pixels() const { return m_pixels; }

protected:
    bool OnFillRect(const RECT& logical, Brush& brush) override;

private:
    static DeviceMetrics MetricsFor(int width, int height, int dotsPerInch);

    int m_width;
    int m_height;
    std::vector<COLORREF> m_pixels; // row after row from the top
};

} // namespace quarry::gdi
