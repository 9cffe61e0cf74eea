// The device-context model: a DeviceContext holds the state every kind of DC shares (mapping
// mode, viewport origin, selected brush, the device it renders for) and turns logical
// coordinates into device coordinates; what a drawing call does is left to the kind of DC (the
// screen draws nothing, a metafile DC records, a raster DC would paint pixels). New kinds derive
// from DeviceContext and override the On* hooks.
#pragma once

#include "GdiObjects.h"

#include <vector>

namespace quarry::gdi {

// Sizes of the device a DC draws for (pixels and millimetres).
struct DeviceMetrics {
    int widthPixels = 1920;
    int heightPixels = 1080;
    int widthMillimetres = 508; // 96 dots per inch
    int heightMillimetres = 286;
    int widthMicrometres = 508000;
    int heightMicrometres = 285750;
    int dotsPerInch = 96;
};

// The screen of this platform: a 1920 x 1080 display at 96 dots per inch.
const DeviceMetrics& ScreenMetrics();

class DeviceContext : public GdiObject {
public:
    explicit DeviceContext(const DeviceMetrics& metrics);
    ~DeviceContext() override;
    ObjectKind Kind() const override { return ObjectKind::DeviceContext; }

    const DeviceMetrics& Metrics() const { return m_metrics; }
    int DeviceCaps(int index) const;

    int MapMode() const { return m_mapMode; }
    bool SetMapMode(int mode);
    POINT ViewportOrigin() const { return m_viewportOrigin; }
    void SetViewportOrigin(POINT origin);

    // Selects a brush; returns the previous one (a DC starts with the stock white brush).
    Brush* SelectBrush(Brush* brush);

    // Fills a logical rectangle (right and bottom excluded) with a brush.
    bool FillRect(const RECT& logical, Brush& brush);

    // Logical to device coordinates under the mapping mode and the viewport origin.
    POINT ToDevice(POINT logical) const;
    // A logical rectangle as the device rectangle it covers, normalised (left <= right).
    RECT ToDevice(const RECT& logical) const;
    // Every device pixel a logical rectangle touches, even in part (right and bottom excluded).
    RECT TouchedPixels(const RECT& logical) const;

    // Told before a brush that this DC may know is freed. Never fails: the brush goes whatever
    // the DC could record.
    virtual void OnBrushDeleted(Brush& /*brush*/) {}

    // Whether a call could not be recorded for want of memory. The recording is then lost: every
    // later drawing or state call on the DC fails, and it closes into no metafile, so that a
    // picture with records missing never passes for a whole one.
    bool Failed() const { return m_failed; }

    // The clip rectangle in device units (right and bottom excluded), or null when none is
    // selected. Raster DCs paint only inside it.
    const RECT* ClipRect() const { return m_hasClip ? &m_clip : nullptr; }
    void SetClipRect(const RECT* device);

    // SaveDC and RestoreDC: the mapping mode, viewport origin, selected brush and clip rectangle.
    // SaveState returns the new depth (1 for the first save); RestoreState takes a depth (> 0)
    // or a count of levels back (< 0) and fails for a level that was never saved.
    int SaveState();
    bool RestoreState(int level);

protected:
    void MarkFailed() { m_failed = true; }

    // The hooks of a recording DC record what changed; they throw nothing, and mark the DC
    // failed when a record cannot be kept.
    virtual void OnMapModeChanged(int /*mode*/) {}
    virtual void OnViewportOriginChanged(POINT /*origin*/) {}
    virtual void OnBrushSelected(Brush& /*brush*/) {}
    // logical as given; a kind that paints takes the device rectangle from ToDevice(logical).
    virtual bool OnFillRect(const RECT& logical, Brush& brush) = 0;
    virtual void OnStateSaved() {}
    // levelsBack (>= 1) states were dropped; by default the restored values are announced
    // through the hooks above.
    virtual void OnStateRestored(int levelsBack);

private:
    // Device coordinates before rounding: one multiply and add per axis whatever the mapping mode
    // (MM_TEXT scales by 1, which is exact), for every filled rectangle.
    void ToDeviceExact(POINT logical, double& x, double& y) const {
        x = logical.x * m_xScale + m_viewportOrigin.x;
        y = logical.y * m_yScale + m_viewportOrigin.y;
    }
    // Takes the scales of the current mapping mode.
    void UpdateScales();

    DeviceMetrics m_metrics;
    int m_mapMode = MM_TEXT;
    // Device pixels per logical unit of the mapping mode, worked out when the mode changes (every
    // drawing call converts); y negative where it grows upward.
    double m_xScale = 1.0;
    double m_yScale = 1.0;
    POINT m_viewportOrigin{0, 0};
    Brush* m_selectedBrush;
    bool m_hasClip = false;
    RECT m_clip{0, 0, 0, 0};
    bool m_failed = false;

    struct SavedState {
        int mapMode;
        POINT viewportOrigin;
        Brush* brush; // holds one select count while saved, so it is not deleted under us
        bool hasClip;
        RECT clip;
    };
    std::vector<SavedState> m_savedStates;
};

// The live device context of a handle (of any kind), or null.
inline DeviceContext* FindDeviceContext(const void* hdc) {
    return FindObject<DeviceContext>(hdc, ObjectKind::DeviceContext);
}

// Ends a recording DC of type Recorder (whose Finish() gives the picture's bytes) and deletes it:
// the handle of the new Picture made from those bytes, or null for a DC of another kind, or when
// a record was lost, the last ones that Finish() writes included (no picture then).
template <class Recorder, class Picture> void* CloseRecording(const void* hdc) {
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    auto* recorder = dynamic_cast<Recorder*>(FindDeviceContext(hdc));
    if (!recorder)
        return nullptr;
    try {
        if (!recorder->Failed()) {
            std::vector<uint8_t> bytes = recorder->Finish();
            if (!recorder->Failed()) {
                auto picture = std::make_unique<Picture>(std::move(bytes));
                table.Remove(hdc);
                return table.Add(std::move(picture));
            }
        }
    } catch (...) {
    }
    table.Remove(hdc);
    return nullptr;
}

// The screen's DC: drawing on it is accepted and shows nowhere.
class ScreenDeviceContext final : public DeviceContext {
public:
    ScreenDeviceContext() : DeviceContext(ScreenMetrics()) {}

protected:
    bool OnFillRect(const RECT&, Brush&) override { return true; }
};

} // namespace quarry::gdi
