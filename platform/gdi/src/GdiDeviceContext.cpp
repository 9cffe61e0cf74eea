/*
 * Keeps the state every DC kind shares and converts logical coordinates to device ones. Each state
 * setter stores the new value, then calls its On* hook so a derived kind sees it, and RestoreState
 * announces every restored value through OnStateRestored. A brush's select count is held once by
 * each DC that has it current and once by each saved state that names it; the destructor and
 * RestoreState give those counts back. Conversions use scales cached by UpdateScales, which has to
 * run after every change of m_mapMode.
 */
#include "GdiDeviceContext.h"

#include <algorithm>
#include <cmath>

namespace quarry::gdi {

const DeviceMetrics& ScreenMetrics() {
    // Built on the first call from DeviceMetrics' defaults and shared by every screen DC and by
    // recorders made without a reference DC.
    static const DeviceMetrics metrics;
    return metrics;
}

DeviceContext::DeviceContext(const DeviceMetrics& metrics)
    : m_metrics(metrics), m_selectedBrush(StockWhiteBrush()) {}

DeviceContext::~DeviceContext() {
    // Gives back the count of the current brush and the count each saved state still holds, so
    // those brushes can be deleted once the DC is gone.
    --m_selectedBrush->selectCount;
    for (const SavedState& saved : m_savedStates)
        --saved.brush->selectCount;
}

void DeviceContext::SetClipRect(const RECT* device) {
    // A null rectangle means no clip; m_clip is zeroed so a later save stores a fixed value.
    m_hasClip = device != nullptr;
    m_clip = device ? *device : RECT{0, 0, 0, 0};
}

int DeviceContext::SaveState() {
    m_savedStates.push_back(SavedState{m_mapMode, m_viewportOrigin, m_selectedBrush, m_hasClip, m_clip});
    // The saved brush keeps a count while on the stack, so DeleteObject refuses it even after
    // another brush is selected.
    ++m_selectedBrush->selectCount;
    OnStateSaved();
    return static_cast<int>(m_savedStates.size());
}

bool DeviceContext::RestoreState(int level) {
    const int depth = static_cast<int>(m_savedStates.size());
    // With depth 3: level 2 gives target 2, level -1 gives 3, and level -3 gives 1; level -4 gives
    // 0 and fails, as does level 4.
    const int target = level < 0 ? depth + level + 1 : level; // the depth whose state comes back
    if (level == 0 || target < 1 || target > depth)
        return false;
    // Copied before resize, which destroys the entry being read.
    const SavedState saved = m_savedStates[static_cast<size_t>(target - 1)];
    // The target state and every deeper one give back their counts. With depth 3 and target 2,
    // entries 1 and 2 are released and one entry is left.
    for (int i = target - 1; i < depth; ++i)
        --m_savedStates[static_cast<size_t>(i)].brush->selectCount;
    m_savedStates.resize(static_cast<size_t>(target - 1));
    m_mapMode = saved.mapMode;
    // The scales follow the restored mode before any hook runs or any coordinate is converted.
    UpdateScales();
    m_viewportOrigin = saved.viewportOrigin;
    m_hasClip = saved.hasClip;
    m_clip = saved.clip;
    // The current brush gives back its count and the restored one takes a count, so selecting
    // through a restore keeps the counts balanced.
    --m_selectedBrush->selectCount;
    m_selectedBrush = saved.brush;
    ++m_selectedBrush->selectCount;
    // Depth 3 restored to target 2 reports 2 levels back.
    OnStateRestored(depth - target + 1);
    return true;
}

void DeviceContext::OnStateRestored(int) {
    // All three values are announced even when they did not change, so a recorder emits a record
    // for each.
    OnMapModeChanged(m_mapMode);
    OnViewportOriginChanged(m_viewportOrigin);
    OnBrushSelected(*m_selectedBrush);
}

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
    // Any other mode is refused before state changes, so the scales and hooks stay as they were.
    if (mode != MM_TEXT && mode != MM_HIMETRIC)
        return false;
    m_mapMode = mode;
    UpdateScales();
    OnMapModeChanged(mode);
    return true;
}

void DeviceContext::SetViewportOrigin(POINT origin) {
    m_viewportOrigin = origin;
    OnViewportOriginChanged(origin);
}

Brush* DeviceContext::SelectBrush(Brush* brush) {
    Brush* previous = m_selectedBrush;
    // The old count is released before the new one is taken, so reselecting the current brush
    // leaves its count unchanged.
    --previous->selectCount;
    m_selectedBrush = brush;
    ++brush->selectCount;
    OnBrushSelected(*brush);
    return previous;
}

bool DeviceContext::FillRect(const RECT& logical, Brush& brush) {
    return OnFillRect(logical, brush);
}

void DeviceContext::UpdateScales() {
    if (m_mapMode != MM_HIMETRIC) {
        m_xScale = 1.0;
        m_yScale = 1.0;
        return;
    }
    // MM_HIMETRIC: one unit is 0.01 mm and y grows upward (a product with the negated scale is
    // the negated product, bit for bit). Scaled through the device's micrometre sizes, which are
    // exact where the millimetre sizes are rounded.
    m_xScale = static_cast<double>(m_metrics.widthPixels) / (m_metrics.widthMicrometres / 10.0);
    m_yScale = -(static_cast<double>(m_metrics.heightPixels) / (m_metrics.heightMicrometres / 10.0));
}

namespace {

LONG ToLong(double value) {
    // Clamps to the LONG range before the cast, so out-of-range values become the nearest limit.
    if (value >= 2147483647.0)
        return 2147483647;
    if (value <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<LONG>(value);
}

// ToLong(std::floor(value)) and ToLong(std::ceil(value)) without the library call, for the
// coordinates of every filled rectangle: inside the LONG range the truncated value is corrected
// by one; at its ends (and for what is not a number) the library's.
LONG FloorToLong(double value) {
    // Truncation goes toward zero, so only negatives with a fraction need the correction: -2.5
    // truncates to -2, which is above -2.5, giving -3; 2.5 gives 2.
    if (!(value >= -2147483647.0 && value < 2147483647.0))
        return ToLong(std::floor(value));
    const LONG whole = static_cast<LONG>(value);
    return static_cast<double>(whole) > value ? whole - 1 : whole;
}

LONG CeilToLong(double value) {
    // The upper bound stops at 2147483646 so whole + 1 cannot overflow. 2.5 truncates to 2, below
    // 2.5, giving 3; -2.5 gives -2 unchanged.
    if (!(value > -2147483648.0 && value <= 2147483646.0))
        return ToLong(std::ceil(value));
    const LONG whole = static_cast<LONG>(value);
    return static_cast<double>(whole) < value ? whole + 1 : whole;
}

} // namespace

POINT DeviceContext::ToDevice(POINT logical) const {
    double x = 0;
    double y = 0;
    ToDeviceExact(logical, x, y);
    return POINT{ToLong(std::round(x)), ToLong(std::round(y))};
}

RECT DeviceContext::TouchedPixels(const RECT& logical) const {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ToDeviceExact(POINT{logical.left, logical.top}, x1, y1);
    ToDeviceExact(POINT{logical.right, logical.bottom}, x2, y2);
    // Low edges are floored and high edges ceiled, so partly covered pixels count. In MM_HIMETRIC
    // with the default metrics, logical 0..100 on x covers 0..3.78, giving left 0 and right 4. On
    // y it covers 0..-3.78, giving top -4 and bottom 0.
    return RECT{FloorToLong(std::min(x1, x2)), FloorToLong(std::min(y1, y2)), CeilToLong(std::max(x1, x2)),
                CeilToLong(std::max(y1, y2))};
}

RECT DeviceContext::ToDevice(const RECT& logical) const {
    const POINT a = ToDevice(POINT{logical.left, logical.top});
    const POINT b = ToDevice(POINT{logical.right, logical.bottom});
    // Normalised because a negative y scale swaps top and bottom.
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

} // namespace quarry::gdi
