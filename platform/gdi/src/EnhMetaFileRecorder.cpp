#include "EnhMetaFileRecorder.h"

#include <quarry/gdi/EmfRecords.h>

#include <algorithm>
#include <new>

namespace quarry::gdi {

namespace {

using namespace emf;

constexpr uint32_t kEmfVersion = 0x00010000;
constexpr uint32_t kHeaderSize = 108;      // with the pixel-format and micrometre extensions
constexpr uint32_t kFloatOne = 0x3F800000; // 1.0f

// AppendWords on any host: each word's bytes put in order, a chunk at a time.
[[maybe_unused]] void AppendWordsByteByByte(std::vector<uint8_t>& bytes, const uint32_t* words,
                                            size_t count) {
    constexpr size_t kChunk = 32;
    uint8_t ordered[4 * kChunk];
    for (size_t start = 0; start < count; start += kChunk) {
        const size_t n = std::min(kChunk, count - start);
        for (size_t i = 0; i < n; ++i) {
            const uint32_t word = words[start + i];
            ordered[4 * i] = static_cast<uint8_t>(word);
            ordered[4 * i + 1] = static_cast<uint8_t>(word >> 8);
            ordered[4 * i + 2] = static_cast<uint8_t>(word >> 16);
            ordered[4 * i + 3] = static_cast<uint8_t>(word >> 24);
        }
        bytes.insert(bytes.end(), ordered, ordered + 4 * n);
    }
}

// Appends 32-bit values, least significant byte first, growing the buffer once and without
// clearing the new room first.
void AppendWords(std::vector<uint8_t>& bytes, const uint32_t* words, size_t count) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // The words already lie in memory in the file's byte order.
    const uint8_t* ordered = reinterpret_cast<const uint8_t*>(words);
    bytes.insert(bytes.end(), ordered, ordered + 4 * count);
#else
    AppendWordsByteByByte(bytes, words, count);
#endif
}

void Append32(std::vector<uint8_t>& bytes, uint32_t value) {
    AppendWords(bytes, &value, 1);
}

void AppendRect(std::vector<uint8_t>& bytes, const RECT& rect) {
    Append32(bytes, static_cast<uint32_t>(rect.left));
    Append32(bytes, static_cast<uint32_t>(rect.top));
    Append32(bytes, static_cast<uint32_t>(rect.right));
    Append32(bytes, static_cast<uint32_t>(rect.bottom));
}

} // namespace

EnhMetaFileRecorder::EnhMetaFileRecorder(const DeviceMetrics& reference, const RECT* frame,
                                         std::u16string description)
    : DeviceContext(reference), m_hasFrame(frame != nullptr), m_frame(frame ? *frame : RECT{0, 0, 0, 0}),
      m_description(std::move(description)) {
    // Room for the header record, written at the end when its counts are known, so that the
    // finished file image is this buffer itself and is never copied.
    m_records = TakeSpareMetafileRoom();
    m_records.reserve(64 * 1024);
    m_records.resize(HeaderSize(), 0);
}

uint32_t EnhMetaFileRecorder::HeaderSize() const {
    const uint32_t descriptionBytes = static_cast<uint32_t>(m_description.size() * 2);
    return kHeaderSize + ((descriptionBytes + 3) & ~3u);
}

void EnhMetaFileRecorder::Record(const uint32_t* words, size_t count) {
    if (Failed())
        return;
    try {
        // One append at the end: it grows the buffer whole or leaves it as it was.
        AppendWords(m_records, words, count);
        ++m_recordCount;
    } catch (const std::bad_alloc&) {
        MarkFailed();
    }
}

void EnhMetaFileRecorder::AddBounds(const RECT& inclusive) {
    if (!m_hasBounds) {
        m_bounds = inclusive;
        m_hasBounds = true;
        return;
    }
    m_bounds.left = std::min(m_bounds.left, inclusive.left);
    m_bounds.top = std::min(m_bounds.top, inclusive.top);
    m_bounds.right = std::max(m_bounds.right, inclusive.right);
    m_bounds.bottom = std::max(m_bounds.bottom, inclusive.bottom);
}

void EnhMetaFileRecorder::OnMapModeChanged(int mode) {
    Record({kEmrSetMapMode, 12, static_cast<uint32_t>(mode)});
}

void EnhMetaFileRecorder::OnViewportOriginChanged(POINT origin) {
    Record({kEmrSetViewportOrgEx, 16, static_cast<uint32_t>(origin.x), static_cast<uint32_t>(origin.y)});
}

uint32_t EnhMetaFileRecorder::SlotOf(Brush& brush) {
    auto known = std::find(m_slots.begin(), m_slots.end(), &brush);
    if (known != m_slots.end())
        return static_cast<uint32_t>(known - m_slots.begin()) + 1;
    auto free = std::find(m_slots.begin(), m_slots.end(), nullptr);
    if (free == m_slots.end()) {
        try {
            free = m_slots.insert(m_slots.end(), nullptr);
        } catch (const std::bad_alloc&) {
            MarkFailed();
            return 0;
        }
    }
    *free = &brush;
    const uint32_t slot = static_cast<uint32_t>(free - m_slots.begin()) + 1;
    Record({kEmrCreateBrushIndirect, 24, slot, 0 /* solid style */, brush.Color(), 0 /* no hatch */});
    return slot;
}

void EnhMetaFileRecorder::SelectInPlayback(Brush& brush) {
    // Most rectangles are filled with the brush already current: no slot to look for.
    if (m_selectedSlot != 0 && m_slots[m_selectedSlot - 1] == &brush)
        return;
    if (brush.IsStock()) {
        OnBrushSelected(brush);
        return;
    }
    const uint32_t slot = SlotOf(brush);
    if (slot == m_selectedSlot || Failed())
        return;
    Record({kEmrSelectObject, 12, slot});
    m_selectedSlot = slot;
}

void EnhMetaFileRecorder::OnBrushSelected(Brush& brush) {
    if (!brush.IsStock()) {
        SelectInPlayback(brush);
    } else if (m_selectedSlot != 0) {
        Record({kEmrSelectObject, 12, kStockWhiteBrush});
        m_selectedSlot = 0;
    }
}

void EnhMetaFileRecorder::OnBrushDeleted(Brush& brush) {
    auto known = std::find(m_slots.begin(), m_slots.end(), &brush);
    if (known == m_slots.end())
        return;
    const uint32_t slot = static_cast<uint32_t>(known - m_slots.begin()) + 1;
    if (m_selectedSlot == slot) {
        // Playback must not delete the brush it draws with: back to the default brush first.
        Record({kEmrSelectObject, 12, kStockWhiteBrush});
        m_selectedSlot = 0;
    }
    Record({kEmrDeleteObject, 12, slot});
    *known = nullptr;
}

bool EnhMetaFileRecorder::OnFillRect(const RECT& logical, Brush& brush) {
    // A rectangle smaller than one reference pixel is still recorded: readers that play the
    // picture at a finer scale draw it.
    SelectInPlayback(brush);
    if (Failed())
        return false;
    // Bounds take in every pixel the rectangle touches, so a reader that sizes its canvas from
    // them shows all of it.
    const RECT touched = TouchedPixels(logical);
    // (right - 1 only where right lies above left: a rectangle held at INT_MIN has none below it.)
    const RECT inclusive{touched.left, touched.top,
                         touched.right > touched.left ? touched.right - 1 : touched.left,
                         touched.bottom > touched.top ? touched.bottom - 1 : touched.top};
    AddBounds(inclusive);
    // The whole record in one append: a drawing has one per rectangle, thousands of them.
    // clang-format off
    const uint32_t record[kBitBltSize / 4] = {
        kEmrBitBlt, kBitBltSize,
        static_cast<uint32_t>(inclusive.left), static_cast<uint32_t>(inclusive.top),
        static_cast<uint32_t>(inclusive.right), static_cast<uint32_t>(inclusive.bottom),
        static_cast<uint32_t>(logical.left), static_cast<uint32_t>(logical.top),
        static_cast<uint32_t>(logical.right - logical.left),
        static_cast<uint32_t>(logical.bottom - logical.top),
        kPatCopy,
        0, 0,                             // source x and y
        kFloatOne, 0, 0, kFloatOne, 0, 0, // identity transform
        0,                                // source background colour
        0,                                // source colour usage
        0, 0, 0, 0};                      // no source bitmap
    // clang-format on
    Record(record, kBitBltSize / 4);
    return !Failed();
}

std::vector<uint8_t> EnhMetaFileRecorder::Finish() {
    // Brushes the caller has not deleted yet leave the playback state with the picture.
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i])
            OnBrushDeleted(*const_cast<Brush*>(m_slots[i]));

    const uint32_t headerSize = HeaderSize();
    const uint32_t eofSize = 20;
    const uint32_t totalSize = static_cast<uint32_t>(m_records.size()) + eofSize;
    const DeviceMetrics& device = Metrics();
    RECT frame = m_frame;
    if (!m_hasFrame) {
        // The bounds in 0.01 mm, inclusive, as the format expects. In 64 bits throughout: the
        // pixel past bounds held at the end of the LONG range lies beyond it.
        auto toHimetricX = [&](int64_t x) {
            return static_cast<LONG>(x * device.widthMicrometres / 10 / device.widthPixels);
        };
        auto toHimetricY = [&](int64_t y) {
            return static_cast<LONG>(y * device.heightMicrometres / 10 / device.heightPixels);
        };
        frame = RECT{toHimetricX(m_bounds.left), toHimetricY(m_bounds.top),
                     toHimetricX(static_cast<int64_t>(m_bounds.right) + 1),
                     toHimetricY(static_cast<int64_t>(m_bounds.bottom) + 1)};
    }

    std::vector<uint8_t> bytes;
    bytes.reserve(headerSize);
    Append32(bytes, kEmrHeader);
    Append32(bytes, headerSize);
    AppendRect(bytes, m_bounds);
    AppendRect(bytes, frame);
    Append32(bytes, kEmfSignature);
    Append32(bytes, kEmfVersion);
    Append32(bytes, totalSize);
    Append32(bytes, m_recordCount + 2); // with the header and the EOF record
    // Handle-table entries, entry 0 being the metafile itself.
    Append32(bytes, static_cast<uint32_t>(m_slots.size() + 1) & 0xFFFF); // nHandles, sReserved 0
    Append32(bytes, static_cast<uint32_t>(m_description.size()));
    Append32(bytes, m_description.empty() ? 0 : kHeaderSize);
    Append32(bytes, 0); // no palette entries
    Append32(bytes, static_cast<uint32_t>(device.widthPixels));
    Append32(bytes, static_cast<uint32_t>(device.heightPixels));
    Append32(bytes, static_cast<uint32_t>(device.widthMillimetres));
    Append32(bytes, static_cast<uint32_t>(device.heightMillimetres));
    Append32(bytes, 0); // no pixel format
    Append32(bytes, 0);
    Append32(bytes, 0); // not OpenGL
    Append32(bytes, static_cast<uint32_t>(device.widthMicrometres));
    Append32(bytes, static_cast<uint32_t>(device.heightMicrometres));
    for (char16_t c : m_description) {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    bytes.resize(headerSize, 0);
    std::copy(bytes.begin(), bytes.end(), m_records.begin());
    Append32(m_records, kEmrEof);
    Append32(m_records, eofSize);
    Append32(m_records, 0);  // no palette entries
    Append32(m_records, 16); // where they would start
    Append32(m_records, eofSize);
    return std::move(m_records);
}

} // namespace quarry::gdi
