// The enhanced-metafile recording DC: every state change and drawing call becomes an EMF record,
// and Finish() gives the standard EMF file image (header record with bounds, frame, signature,
// sizes, counts and description; the records; the EOF record last).
//
// A filled rectangle is recorded as a pattern block transfer (EMR_BITBLT with PATCOPY and no
// source) of the brush selected in the playback state, the record common EMF readers draw. The
// brush of FillRect is made current in the playback state only when it is not already (one
// create and one select per brush, then one record per rectangle), and deleted from it when the
// brush is deleted.
#pragma once

#include "GdiDeviceContext.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace quarry::gdi {

class EnhMetaFileRecorder final : public DeviceContext {
public:
    // frame in 0.01 mm, or null to take it from the bounds of what is drawn; description as the
    // metafile stores it (application name, NUL, picture name, NUL, NUL), or empty for none.
    EnhMetaFileRecorder(const DeviceMetrics& reference, const RECT* frame, std::u16string description);

    // The EMF file image of everything recorded, closed with the EOF record. Called once: the
    // recorder is spent afterwards.
    std::vector<uint8_t> Finish();

    void OnBrushDeleted(Brush& brush) override;

protected:
    void OnMapModeChanged(int mode) override;
    void OnViewportOriginChanged(POINT origin) override;
    void OnBrushSelected(Brush& brush) override;
    bool OnFillRect(const RECT& logical, Brush& brush) override;

private:
    // Handle-table slot of a brush in the playback state, created on first use.
    uint32_t SlotOf(Brush& brush);
    uint32_t HeaderSize() const;
    void SelectInPlayback(Brush& brush);
    // Appends one whole record (type, size and parameters) or, when memory runs out, nothing,
    // and marks the recording failed.
    void Record(const uint32_t* words, size_t count);
    void Record(std::initializer_list<uint32_t> words) { Record(words.begin(), words.size()); }
    void AddBounds(const RECT& inclusive);

    bool m_hasFrame;
    RECT m_frame;
    std::u16string m_description;
    std::vector<uint8_t> m_records; // header space, then the records
    uint32_t m_recordCount = 0;
    std::vector<const Brush*> m_slots; // slot i + 1 holds m_slots[i]; null when free
    uint32_t m_selectedSlot = 0;       // 0: the default (stock) brush
    bool m_hasBounds = false;
    RECT m_bounds{0, 0, -1, -1};
};

} // namespace quarry::gdi
