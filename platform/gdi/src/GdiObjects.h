// The objects behind GDI handles and the process-wide table of live handles. A handle is the
// address of its object; every call looks it up in the table first, so a stale or foreign handle
// fails the call instead of touching freed memory.
#pragma once

#include <quarry/gdi/Gdi.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quarry::gdi {

enum class ObjectKind { DeviceContext, Brush, EnhMetaFile, Region, MetaFile };

class GdiObject {
public:
    virtual ~GdiObject() = default;
    virtual ObjectKind Kind() const = 0;
};

class Brush final : public GdiObject {
public:
    explicit Brush(COLORREF color, bool stock = false) : m_color(color), m_stock(stock) {}
    ObjectKind Kind() const override { return ObjectKind::Brush; }
    COLORREF Color() const { return m_color; }
    // The stock white brush every DC starts with; deleting it does nothing.
    bool IsStock() const { return m_stock; }
    // Number of device contexts that have this brush selected; a selected brush is not deleted.
    int selectCount = 0;

private:
    COLORREF m_color;
    bool m_stock;
};

// The stock white brush (made once, lives as long as the process).
Brush* StockWhiteBrush();

// The room of the last metafile freed, kept for the next recording: a program that exports
// picture after picture reuses it instead of having fresh pages cleared and copied into as a
// recording grows. Take gives it (empty, or an empty vector); Keep stores the room of bytes.
std::vector<uint8_t> TakeSpareMetafileRoom();
void KeepSpareMetafileRoom(std::vector<uint8_t> bytes);

// A finished enhanced metafile: its EMF file image.
class EnhMetaFileObject final : public GdiObject {
public:
    explicit EnhMetaFileObject(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) {}
    ~EnhMetaFileObject() override { KeepSpareMetafileRoom(std::move(m_bytes)); }
    ObjectKind Kind() const override { return ObjectKind::EnhMetaFile; }
    const std::vector<uint8_t>& Bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
};

// The table of live objects. All GDI calls take its lock for their whole run, so objects are
// never freed under a call that uses them.
class HandleTable {
public:
    static HandleTable& Instance();

    std::recursive_mutex& Mutex() { return m_mutex; }

    // Takes ownership; returns the object's handle value.
    void* Add(std::unique_ptr<GdiObject> object);
    // The live object of a handle when it is of that kind, else null. The caller holds Mutex():
    // every GDI call does for its whole run, and a drawing call looks up two handles.
    GdiObject* Find(const void* handle, ObjectKind kind) const;
    // Frees the object; false when the handle is not live.
    bool Remove(const void* handle);
    // Hands the object out of the table without freeing it.
    std::unique_ptr<GdiObject> Release(const void* handle);
    // Calls visit(object) for every live object of a kind; the caller holds Mutex(). Takes no
    // memory, so that a call that frees an object cannot fail.
    template <class Visit> void ForEach(ObjectKind kind, Visit visit) const {
        for (const auto& object : m_objects)
            if (object->Kind() == kind)
                visit(*object);
    }
    // Live objects other than stock objects.
    size_t Count() const;

private:
    mutable std::recursive_mutex m_mutex;
    std::vector<std::unique_ptr<GdiObject>> m_objects;
};

// Holds the table's lock for the whole run of one call.
using TableLock = std::lock_guard<std::recursive_mutex>;

template <typename T> T* FindObject(const void* handle, ObjectKind kind) {
    return static_cast<T*>(HandleTable::Instance().Find(handle, kind));
}

} // namespace quarry::gdi
