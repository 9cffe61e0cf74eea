/*
 * Keeps the state that a device context holds between drawing calls: metrics, map mode, viewport
 * origin and the selected brush, whose selectCount it raises and lowers as selection changes. Each
 * setter that succeeds stores its value and then calls its On... hook; FillRect maps the logical
 * rectangle to device pixels and passes both to OnFillRect.
 */
#include "GdiDeviceContext.h"

#include <algorithm>
#include <cmath>

namespace quarry::gdi {

const DeviceMetrics& ScreenMetrics() {
    static const DeviceMetrics metrics;
    return metrics;
}

// m_selectedBrush is dereferenced without a check, so a DC must always have a brush selected.
DeviceContext::~DeviceContext() { --m_selectedBrush->selectCount; }

int DeviceContext::DeviceCaps(int index) const {
    switch (index) {
    case HORZSIZE:
        return m_metrics.widthMillimetres;
    case VERTSIZE:
        return m_metrics.heightMillimetres;
    case HORZRES:
        return m_metrics.widthPixels;
    case VERTRES:
        return m_metrics.heightPixels;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m_metrics.dotsPerInch;
    default:
        return 0;
    }
}

bool DeviceContext::SetMapMode(int mode) {
    if (mode != MM_TEXT && mode != MM_HIMETRIC)
        return false;
    m_mapMode = mode;
    OnMapModeChanged(mode);
    return true;
}

void DeviceContext::SetViewportOrigin(POINT origin) {
    m_viewportOrigin = origin;
    OnViewportOriginChanged(origin);
}

// The old count drops before the new one rises, so reselecting the same brush leaves its count as
// it was; brush must not be null.
Brush* DeviceContext::SelectBrush(Brush* brush) {
    Brush* previous = m_selectedBrush;
    --previous->selectCount;
    m_selectedBrush = brush;
    ++brush->selectCount;
    OnBrushSelected(*brush);
    return previous;
}

bool DeviceContext::FillRect(const RECT& logical, Brush& brush) {
    return OnFillRect(logical, ToDevice(logical), brush);
}

POINT DeviceContext::ToDevice(POINT logical) const {
    if (m_mapMode == MM_TEXT)
        return POINT{logical.x + m_viewportOrigin.x, logical.y + m_viewportOrigin.y};
    // MM_HIMETRIC: one unit is 0.01 mm and y grows upward. Scaled through the device's
    // micrometre sizes so that whole pixels stay exact across a long symbol.
    const double xScale = static_cast<double>(m_metrics.widthPixels) / (m_metrics.widthMicrometres / 10.0);
    const double yScale = static_cast<double>(m_metrics.heightPixels) / (m_metrics.heightMicrometres / 10.0);
    const long x = std::lround(logical.x * xScale);
    const long y = std::lround(-static_cast<double>(logical.y) * yScale);
    return POINT{static_cast<LONG>(x + m_viewportOrigin.x), static_cast<LONG>(y + m_viewportOrigin.y)};
}

RECT DeviceContext::ToDevice(const RECT& logical) const {
    const POINT a = ToDevice(POINT{logical.left, logical.top});
    const POINT b = ToDevice(POINT{logical.right, logical.bottom});
    // Ordering the mapped corners normalises a flipped y: at one pixel per unit, {0, 2, 3, 0}
    // gives {0, -2, 3, 0}.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

}  // namespace quarry::gdi
