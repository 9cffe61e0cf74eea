/*
 * Records drawing as a memory Windows metafile. Each DeviceContext hook appends one WMF record
 * through Record, written little-endian after 18 header bytes reserved at construction. SlotOf
 * gives each brush an object-table index the first time it is used. The selected slot is pushed
 * and popped with SaveDC and RestoreDC, so a select record is written only when the playback
 * selection would differ. Finish appends the end record and fills the header; CloseMetaFile turns
 * the bytes into a MetaFileObject handle, and GetMetaFileBitsEx copies them out. After a memory
 * failure the recorder is marked failed and Record appends nothing more.
 */
#include "WinMetaFileRecorder.h"

#include <quarry/gdi/GdiRaster.h>
#include <quarry/gdi/WinMetaFile.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace quarry::gdi {

namespace {

// Record functions and values of the WMF format.
constexpr uint16_t kMetaEof = 0x0000;
constexpr uint16_t kMetaSaveDc = 0x001E;
constexpr uint16_t kMetaRestoreDc = 0x0127;
constexpr uint16_t kMetaSetMapMode = 0x0103;
constexpr uint16_t kMetaSetViewportOrg = 0x020D;
constexpr uint16_t kMetaSelectObject = 0x012D;
constexpr uint16_t kMetaDeleteObject = 0x01F0;
constexpr uint16_t kMetaCreateBrushIndirect = 0x02FC;
constexpr uint16_t kMetaPatBlt = 0x061D;
constexpr uint32_t kPatCopy = 0x00F00021;
constexpr uint32_t kHeaderBytes = 18;

// Clamps to the signed 16-bit range, then stores the two's-complement bits. So -200 becomes 0xFF38
// and 40000 becomes 0x7FFF.
uint16_t Coordinate(LONG value) {
    const LONG cut = std::clamp<LONG>(value, -32768, 32767);
    return static_cast<uint16_t>(static_cast<int16_t>(cut));
}

// Low byte first: 0x0300 is stored as 00 03.
void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low word first: 0x00F00021 is stored as 21 00 F0 00.
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    Put16(bytes, at, static_cast<uint16_t>(value));
    Put16(bytes, at + 2, static_cast<uint16_t>(value >> 16));
}

} // namespace

WinMetaFileRecorder::WinMetaFileRecorder() : DeviceContext(ScreenMetrics()), m_records(kHeaderBytes, 0) {}

void WinMetaFileRecorder::Record(uint16_t function, std::initializer_list<uint16_t> parameters) {
    if (Failed())
        return;
    // The size counts its own two words and the function word as well as the parameters. A PatBlt
    // with six parameters is 9 words, or 18 bytes.
    const uint32_t words = 3 + static_cast<uint32_t>(parameters.size());
    const size_t at = m_records.size();
    try {
        m_records.resize(at + words * 2); // grows whole or leaves the buffer as it was
    } catch (const std::bad_alloc&) {
        MarkFailed();
        return;
    }
    Put32(m_records, at, words);
    Put16(m_records, at + 4, function);
    size_t offset = at + 6;
    for (uint16_t parameter : parameters) {
        Put16(m_records, offset, parameter);
        offset += 2;
    }
    // Kept for the largest-record field that Finish writes into the header.
    m_largestRecord = std::max(m_largestRecord, words);
}

// A brush already in the table keeps its slot. Otherwise it takes the lowest free slot, or a new
// one at the end, and a create record is written. For example, with slots {A, free, B} a new brush
// C gets slot 1. If growing the table fails, the result is 0 with the recorder marked failed, so
// callers must check Failed().
uint16_t WinMetaFileRecorder::SlotOf(Brush& brush) {
    auto found = std::find(m_slots.begin(), m_slots.end(), &brush);
    if (found != m_slots.end())
        return static_cast<uint16_t>(found - m_slots.begin());
    // Playback puts a new object into the lowest free index, as recording does here.
    auto freeSlot = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (freeSlot == m_slots.end()) {
        try {
            freeSlot = m_slots.insert(m_slots.end(), nullptr);
        } catch (const std::bad_alloc&) {
            MarkFailed();
            return 0;
        }
    }
    *freeSlot = &brush;
    // A COLORREF is 0x00BBGGRR, so the low word holds red and green and the high word holds blue.
    // RGB(1, 2, 3) gives 0x0201 and 0x0003.
    const COLORREF color = brush.Color();
    // LOGBRUSH: style BS_SOLID (0), the colour reference, hatch 0.
    Record(kMetaCreateBrushIndirect,
           {0, static_cast<uint16_t>(color), static_cast<uint16_t>(color >> 16), 0});
    return static_cast<uint16_t>(freeSlot - m_slots.begin());
}

void WinMetaFileRecorder::OnMapModeChanged(int mode) {
    Record(kMetaSetMapMode, {static_cast<uint16_t>(mode)});
}

void WinMetaFileRecorder::OnViewportOriginChanged(POINT origin) {
    // WMF stores the parameters in reverse, so y comes before x.
    Record(kMetaSetViewportOrg, {Coordinate(origin.y), Coordinate(origin.x)});
}

bool WinMetaFileRecorder::OnFillRect(const RECT& logical, Brush& brush) {
    const uint16_t slot = SlotOf(brush);
    if (Failed())
        return false;
    // A select is recorded only when the playback selection would change, so repeated fills with
    // one brush write it once.
    if (m_selectedSlot != slot) {
        Record(kMetaSelectObject, {slot});
        m_selectedSlot = slot;
    }
    // The rectangle normalised in logical units, so that the extents are positive whichever way
    // the y axis of the mapping mode grows.
    const LONG left = std::min(logical.left, logical.right);
    const LONG top = std::min(logical.top, logical.bottom);
    // For example, the rectangle {10, -10, 40, -190} gives left 10, top -190, width 30 and height
    // 180.
    const LONG width = std::max(logical.left, logical.right) - left;
    const LONG height = std::max(logical.top, logical.bottom) - top;
    // An empty rectangle writes no record but still reports success unless the recording has
    // failed.
    if (width == 0 || height == 0)
        return !Failed();
    // Parameters in the format's reverse order: raster operation, height, width, y, x.
    Record(kMetaPatBlt, {static_cast<uint16_t>(kPatCopy), static_cast<uint16_t>(kPatCopy >> 16),
                         Coordinate(height), Coordinate(width), Coordinate(top), Coordinate(left)});
    return !Failed();
}

// A brush this recorder never used writes nothing. Freeing the slot lets the next new brush reuse
// it. Saved selections of that slot become -1, so after a restore the next fill records a fresh
// select.
void WinMetaFileRecorder::OnBrushDeleted(Brush& brush) {
    auto found = std::find(m_slots.begin(), m_slots.end(), &brush);
    if (found == m_slots.end())
        return;
    const int slot = static_cast<int>(found - m_slots.begin());
    Record(kMetaDeleteObject, {static_cast<uint16_t>(slot)});
    *found = nullptr;
    if (m_selectedSlot == slot)
        m_selectedSlot = -1;
    std::replace(m_savedSelections.begin(), m_savedSelections.end(), slot, -1);
}

// The selection is pushed only after the save record succeeded, so the saved selections stay one
// for one with the recorded saves.
void WinMetaFileRecorder::OnStateSaved() {
    Record(kMetaSaveDc, {});
    if (Failed())
        return;
    try {
        m_savedSelections.push_back(m_selectedSlot);
    } catch (const std::bad_alloc&) {
        MarkFailed();
    }
}

void WinMetaFileRecorder::OnStateRestored(int levelsBack) {
    // A failed recording no longer keeps its saved selections in step with the saved states.
    if (Failed())
        return;
    // Playback restores the state itself; the selection it had at that save comes back with it.
    Record(kMetaRestoreDc, {static_cast<uint16_t>(static_cast<int16_t>(-levelsBack))});
    // For example, with two saves and RestoreDC(-1), levelsBack is 1. Keep is 1, the selection
    // comes from the newer save at index 1, and the record carries -1 as 0xFFFF.
    const size_t keep = m_savedSelections.size() - static_cast<size_t>(levelsBack);
    m_selectedSlot = m_savedSelections[keep];
    m_savedSelections.resize(keep);
}

std::vector<uint8_t> WinMetaFileRecorder::Finish() {
    Record(kMetaEof, {});
    const uint32_t totalWords = static_cast<uint32_t>(m_records.size() / 2);
    Put16(m_records, 0, 1);      // memory metafile
    Put16(m_records, 2, 9);      // header size in words
    Put16(m_records, 4, 0x0300); // version 3
    // The count includes the 9 header words, because the header bytes were reserved from the
    // start. A recording with nothing in it is 9 + 3 = 12 words.
    Put32(m_records, 6, totalWords);
    // Freed slots are still counted, so this is the table size the recording reached, and never
    // less than 1.
    Put16(m_records, 10, static_cast<uint16_t>(std::max<size_t>(m_slots.size(), 1)));
    Put32(m_records, 12, m_largestRecord);
    Put16(m_records, 16, 0);
    return std::move(m_records);
}

// A finished Windows metafile: its WMF bytes.
class MetaFileObject final : public GdiObject {
public:
    explicit MetaFileObject(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    ObjectKind Kind() const override { return ObjectKind::MetaFile; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace quarry::gdi

namespace {

using quarry::gdi::FindObject;
using quarry::gdi::HandleTable;
using quarry::gdi::MetaFileObject;
using quarry::gdi::ObjectKind;
using quarry::gdi::TableLock;
using quarry::gdi::WinMetaFileRecorder;

} // namespace

HDC CreateMetaFileW(LPCWSTR fileName) {
    if (fileName)
        return nullptr; // memory metafiles only
    try {
        return static_cast<HDC>(HandleTable::Instance().Add(std::make_unique<WinMetaFileRecorder>()));
    } catch (...) {
        return nullptr;
    }
}

HMETAFILE CloseMetaFile(HDC hdc) {
    return static_cast<HMETAFILE>(quarry::gdi::CloseRecording<WinMetaFileRecorder, MetaFileObject>(hdc));
}

// Only handles that name a finished Windows metafile are removed; any other handle gets FALSE.
BOOL DeleteMetaFile(HMETAFILE metafile) {
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    if (!FindObject<MetaFileObject>(metafile, ObjectKind::MetaFile))
        return FALSE;
    return table.Remove(metafile) ? TRUE : FALSE;
}

UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer) {
    TableLock lock(HandleTable::Instance().Mutex());
    const auto* object = FindObject<MetaFileObject>(metafile, ObjectKind::MetaFile);
    if (!object)
        return 0;
    const UINT needed = static_cast<UINT>(object->Bytes().size());
    // With a null buffer, the size needed is returned, for a second call with a large enough
    // buffer. A smaller buffer gets 0 and nothing is copied.
    if (!buffer)
        return needed;
    if (size < needed)
        return 0;
    std::memcpy(buffer, object->Bytes().data(), needed);
    return needed;
}
