/*
 * Backs the handle table, the stock brush and the spare metafile room with process-wide state from
 * ProcessState. The table owns every object through unique_ptr; a handle is the object's address
 * and is found by a linear scan. The spare room is one buffer under its own mutex. Take hands it
 * to the next recording, and Keep gets it back from each metafile's destructor.
 */
#include "GdiObjects.h"

#include <quarry/system/ProcessState.h>

#include <algorithm>

namespace quarry::gdi {

HandleTable& HandleTable::Instance() {
    return system::ProcessState<HandleTable>();
}

Brush* StockWhiteBrush() {
    // The stock brush is added to the table once, on the first call, and Count leaves it out.
    static Brush* stock =
        static_cast<Brush*>(HandleTable::Instance().Add(std::make_unique<Brush>(0x00FFFFFF, true)));
    return stock;
}

namespace {

// Taken by every metafile's destructor, also in static destructors that free handles.
struct SpareRoom {
    std::mutex mutex;
    std::vector<uint8_t> bytes;
};

} // namespace

std::vector<uint8_t> TakeSpareMetafileRoom() {
    SpareRoom& spare = system::ProcessState<SpareRoom>();
    std::lock_guard<std::mutex> lock(spare.mutex);
    std::vector<uint8_t> room = std::move(spare.bytes);
    // The stored buffer is reset after the move, so a second Take gets an empty vector. clear()
    // drops the old contents but keeps the capacity.
    spare.bytes = std::vector<uint8_t>();
    room.clear();
    return room;
}

void KeepSpareMetafileRoom(std::vector<uint8_t> bytes) {
    // The room of an unusually large picture is given back rather than held for the process's life.
    constexpr size_t kLargestKeptRoom = 8u << 20;
    // Buffers over 8 MiB of capacity are freed rather than kept.
    if (bytes.capacity() > kLargestKeptRoom)
        return;
    SpareRoom& spare = system::ProcessState<SpareRoom>();
    std::lock_guard<std::mutex> lock(spare.mutex);
    spare.bytes = std::move(bytes);
}

void* HandleTable::Add(std::unique_ptr<GdiObject> object) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    void* handle = object.get();
    m_objects.push_back(std::move(object));
    return handle;
}

GdiObject* HandleTable::Find(const void* handle, ObjectKind kind) const {
    if (!handle)
        return nullptr;
    for (const auto& object : m_objects)
        if (object.get() == handle)
            return object->Kind() == kind ? object.get() : nullptr;
    return nullptr;
}

std::unique_ptr<GdiObject> HandleTable::Release(const void* handle) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    auto found =
        std::find_if(m_objects.begin(), m_objects.end(),
                     [handle](const std::unique_ptr<GdiObject>& object) { return object.get() == handle; });
    if (found == m_objects.end())
        return nullptr;
    std::unique_ptr<GdiObject> object = std::move(*found);
    // Erasing shifts later entries; the object itself lives on in the returned pointer until its
    // owner drops it.
    m_objects.erase(found);
    return object;
}

bool HandleTable::Remove(const void* handle) {
    std::unique_ptr<GdiObject> object = Release(handle);
    return object != nullptr;
}

size_t HandleTable::Count() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    size_t count = 0;
    for (const auto& object : m_objects)
        if (object->Kind() != ObjectKind::Brush || !static_cast<const Brush*>(object.get())->IsStock())
            ++count;
    return count;
}

} // namespace quarry::gdi
