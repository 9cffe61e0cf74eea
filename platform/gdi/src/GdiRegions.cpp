// Rectangular clip regions, SaveDC/RestoreDC, LPtoDP and GetObjectType over the device-context model.
#include "EnhMetaFileRecorder.h"
#include "GdiDeviceContext.h"
#include "GdiObjects.h"
#include "GdiRasterDevice.h"
#include "WinMetaFileRecorder.h"

#include <quarry/gdi/GdiRaster.h>
#include <quarry/gdi/GdiRegions.h>

#include <algorithm>
#include <memory>

namespace quarry::gdi {

// A region: one rectangle in device units, right and bottom excluded.
class Region final : public GdiObject {
public:
    explicit Region(const RECT& rect) : rect(rect) {}
    ObjectKind Kind() const override { return ObjectKind::Region; }
    RECT rect;
};

} // namespace quarry::gdi

namespace {

using quarry::gdi::DeviceContext;
using quarry::gdi::FindDeviceContext;
using quarry::gdi::FindObject;
using quarry::gdi::HandleTable;
using quarry::gdi::ObjectKind;
using quarry::gdi::Region;
using quarry::gdi::TableLock;

Region* FindRegion(const void* region) {
    return FindObject<Region>(region, ObjectKind::Region);
}

// A rectangle with no width or no height is NULLREGION, as CreateRectRgn(0, 0, 0, 0) gives.
int KindOf(const RECT& rect) {
    return rect.left < rect.right && rect.top < rect.bottom ? SIMPLEREGION : NULLREGION;
}

} // namespace

// For example, (30, 15, 2, 2) becomes {2, 2, 30, 15}. If the handle table cannot add the region,
// the caller gets null.
HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Normalised as GDI does, so that a rectangle given upside down still names its area.
    const RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
                    std::max(top, bottom)};
    try {
        return static_cast<HRGN>(HandleTable::Instance().Add(std::make_unique<Region>(rect)));
    } catch (...) {
        return nullptr;
    }
}

int GetRgnBox(HRGN region, RECT* box) {
    TableLock lock(HandleTable::Instance().Mutex());
    const Region* object = FindRegion(region);
    if (!object || !box)
        return ERROR;
    *box = object->rect;
    return KindOf(object->rect);
}

int SelectClipRgn(HDC hdc, HRGN region) {
    TableLock lock(HandleTable::Instance().Mutex());
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc)
        return ERROR;
    // A null region removes the clip and reports NULLREGION rather than an error.
    if (!region) {
        dc->SetClipRect(nullptr);
        return NULLREGION;
    }
    const Region* object = FindRegion(region);
    if (!object)
        return ERROR;
    dc->SetClipRect(&object->rect);
    return KindOf(object->rect);
}

// Returns -1 for an unknown DC or region. It returns 0 when the DC has no clip, and the region is
// then left as it was. It returns 1 after copying the clip into the region.
int GetClipRgn(HDC hdc, HRGN region) {
    TableLock lock(HandleTable::Instance().Mutex());
    const DeviceContext* dc = FindDeviceContext(hdc);
    Region* object = FindRegion(region);
    if (!dc || !object)
        return -1;
    const RECT* clip = dc->ClipRect();
    if (!clip)
        return 0;
    object->rect = *clip;
    return 1;
}

// A DC whose recording has already failed is refused. The depth is returned only if the recorder
// hooks that run inside SaveState did not mark the recording failed.
int SaveDC(HDC hdc) {
    TableLock lock(HandleTable::Instance().Mutex());
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || dc->Failed())
        return 0;
    try {
        const int depth = dc->SaveState();
        return dc->Failed() ? 0 : depth;
    } catch (...) {
        return 0;
    }
}

// As with SaveDC, the DC's failed state is checked before and after, so a restore that ran out of
// memory while recording reports FALSE.
BOOL RestoreDC(HDC hdc, int level) {
    TableLock lock(HandleTable::Instance().Mutex());
    DeviceContext* dc = FindDeviceContext(hdc);
    if (!dc || dc->Failed())
        return FALSE;
    try {
        return dc->RestoreState(level) && !dc->Failed() ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL LPtoDP(HDC hdc, POINT* points, int count) {
    TableLock lock(HandleTable::Instance().Mutex());
    const DeviceContext* dc = FindDeviceContext(hdc);
    // A null array is accepted only when count is zero or less; the loop then converts nothing.
    if (!dc || (!points && count > 0))
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->ToDevice(points[i]);
    return TRUE;
}

// Returns 0 when the handle names no device context. Recorders report as metafile DCs, the raster
// as a memory DC, and any other DC as OBJ_DC.
DWORD GetObjectType(HGDIOBJ object) {
    TableLock lock(HandleTable::Instance().Mutex());
    DeviceContext* dc = FindDeviceContext(object);
    if (!dc)
        return 0;
    if (dynamic_cast<quarry::gdi::EnhMetaFileRecorder*>(dc))
        return OBJ_ENHMETADC;
    if (dynamic_cast<quarry::gdi::WinMetaFileRecorder*>(dc))
        return OBJ_METADC;
    if (dynamic_cast<quarry::gdi::RasterDeviceContext*>(dc))
        return OBJ_MEMDC;
    return OBJ_DC;
}

// Only memory DCs and metafile recording DCs are deleted. The screen DC and handles that are not
// DCs get FALSE.
BOOL DeleteDC(HDC hdc) {
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    const DWORD type = GetObjectType(hdc);
    if (type != OBJ_MEMDC && type != OBJ_METADC && type != OBJ_ENHMETADC)
        return FALSE;
    return table.Remove(hdc) ? TRUE : FALSE;
}
