// The Windows-metafile recording DC: state changes and fills become WMF records, and Finish()
// gives the memory WMF (18-byte header with the file size, object count and largest record; the
// records; the end record).
//
// A filled rectangle is recorded as META_PATBLT with PATCOPY of the brush selected in the
// playback state: each brush is created (META_CREATEBRUSHINDIRECT) and selected once, and deleted
// from the playback state when the brush is deleted. SaveDC and RestoreDC are recorded as such.
#pragma once

#include "GdiDeviceContext.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace quarry::gdi {

class WinMetaFileRecorder final : public DeviceContext {
public:
    WinMetaFileRecorder();

    // The WMF bytes of everything recorded; the recorder is spent afterwards.
    std::vector<uint8_t> Finish();

    void OnBrushDeleted(Brush& brush) override;

protected:
    void OnMapModeChanged(int mode) override;
    void OnViewportOriginChanged(POINT origin) override;
    bool OnFillRect(const RECT& logical, Brush& brush) override;
    void OnStateSaved() override;
    void OnStateRestored(int levelsBack) override;

private:
    // Object-table index of a brush in the playback state, created on first use.
    uint16_t SlotOf(Brush& brush);
    // Appends one whole record or, when memory runs out, nothing, and marks the recording failed.
    void Record(uint16_t function, std::initializer_list<uint16_t> parameters);

    std::vector<uint8_t> m_records;    // header space, then the records
    uint32_t m_largestRecord = 0;      // in 16-bit words
    std::vector<const Brush*> m_slots; // index i holds m_slots[i]; null when free
    int m_selectedSlot = -1;           // -1: the playback's default brush
    std::vector<int> m_savedSelections;
};

} // namespace quarry::gdi
