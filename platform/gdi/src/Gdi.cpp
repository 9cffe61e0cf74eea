// The GDI calls over the device-context model and the handle table.
#include "EnhMetaFileRecorder.h"
#include "GdiDeviceContext.h"
#include "GdiObjects.h"

#include <quarry/gdi/EnhMetaFileBits.h>
#include <quarry/gdi/Gdi.h>
#include <quarry/gdi/GdiDiagnostics.h>

#include <cstring>

using quarry::gdi::Brush;
using quarry::gdi::DeviceContext;
using quarry::gdi::EnhMetaFileObject;
using quarry::gdi::EnhMetaFileRecorder;
using quarry::gdi::FindDeviceContext;
using quarry::gdi::FindObject;
using quarry::gdi::GdiObject;
using quarry::gdi::HandleTable;
using quarry::gdi::ObjectKind;
using quarry::gdi::TableLock;

namespace {

// The description runs to its second NUL (application name, NUL, picture name, NUL) and keeps
// the closing NUL after that, as the format stores it.
std::u16string DescriptionText(LPCWSTR description) {
    // A null description gives an empty string, which the recorder takes as no description.
    if (!description)
        return {};
    size_t length = 0;
    int nulsSeen = 0;
    // For u"App\0Pic\0" the loop stops after the second NUL with length 8. The appended NUL makes
    // 9 units ending in two NULs.
    while (nulsSeen < 2) {
        if (description[length] == 0)
            ++nulsSeen;
        ++length;
    }
    return std::u16string(description, length) + u'\0';
}

} // namespace

HDC GetDC(HWND hwnd) {
    // Only a null hwnd gives a DC, and each call adds a new screen DC, so every GetDC needs its
    // own ReleaseDC. Add takes the table lock itself.
    if (hwnd)
        return nullptr; // this platform has no windows of its own
    try {
        return static_cast<HDC>(
            HandleTable::Instance().Add(std::make_unique<quarry::gdi::ScreenDeviceContext>()));
    } catch (...) {
        return nullptr;
    }
}

int ReleaseDC(HWND, HDC hdc) {
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    auto* dc = FindDeviceContext(hdc);
    // Only screen DCs are released here; a recording DC is refused and stays live until
    // CloseEnhMetaFile.
    if (!dc || !dynamic_cast<quarry::gdi::ScreenDeviceContext*>(dc))
        return 0;
    return table.Remove(hdc) ? 1 : 0;
}

int GetDeviceCaps(HDC hdc, int index) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    return dc ? dc->DeviceCaps(index) : 0;
}

HDC CreateEnhMetaFileW(HDC referenceDc, LPCWSTR fileName, const RECT* frame, LPCWSTR description) {
    if (fileName)
        return nullptr; // memory metafiles only
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    quarry::gdi::DeviceMetrics metrics = quarry::gdi::ScreenMetrics();
    // Without a reference DC the recorder takes the screen's metrics; a reference handle that is
    // not a live DC fails the call instead of falling back.
    if (referenceDc) {
        auto* reference = FindDeviceContext(referenceDc);
        if (!reference)
            return nullptr;
        metrics = reference->Metrics();
    }
    // Allocation failures in make_unique or Add come back as a null handle.
    try {
        return static_cast<HDC>(
            table.Add(std::make_unique<EnhMetaFileRecorder>(metrics, frame, DescriptionText(description))));
    } catch (...) {
        return nullptr;
    }
}

HENHMETAFILE CloseEnhMetaFile(HDC hdc) {
    // For a recorder, CloseRecording removes the DC handle in every case and returns null when the
    // recording failed.
    return static_cast<HENHMETAFILE>(
        quarry::gdi::CloseRecording<EnhMetaFileRecorder, EnhMetaFileObject>(hdc));
}

UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer) {
    // Looked up here rather than through ReadEnhMetaFileBits, whose function object could need
    // memory for what this call captures.
    TableLock lock(HandleTable::Instance().Mutex());
    auto* object = FindObject<EnhMetaFileObject>(metafile, ObjectKind::EnhMetaFile);
    if (!object)
        return 0;
    const auto& bytes = object->Bytes();
    const UINT needed = static_cast<UINT>(bytes.size());
    // A null buffer asks only for the size. A buffer smaller than needed gets nothing and the call
    // returns 0.
    if (!buffer)
        return needed;
    if (size < needed)
        return 0;
    std::memcpy(buffer, bytes.data(), needed);
    return needed;
}

UINT quarry::ReadEnhMetaFileBits(HENHMETAFILE metafile,
                                 const std::function<void(const BYTE* bytes, UINT size)>& read) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* object = FindObject<EnhMetaFileObject>(metafile, ObjectKind::EnhMetaFile);
    if (!object)
        return 0;
    const auto& bytes = object->Bytes();
    const UINT size = static_cast<UINT>(bytes.size());
    // The bytes are valid only while read runs, since the table lock is held just for this call.
    read(bytes.data(), size);
    return size;
}

BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    // A handle of any other kind is refused here, so DeleteEnhMetaFile cannot free a DC or brush.
    if (!FindObject<EnhMetaFileObject>(metafile, ObjectKind::EnhMetaFile))
        return FALSE;
    return table.Remove(metafile) ? TRUE : FALSE;
}

int SetMapMode(HDC hdc, int mode) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    if (!dc || dc->Failed())
        return 0;
    const int previous = dc->MapMode();
    // Returns the previous mode, or 0 when the mode is refused or when the recording hook marked
    // the DC failed.
    return dc->SetMapMode(mode) && !dc->Failed() ? previous : 0;
}

int GetMapMode(HDC hdc) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    return dc ? dc->MapMode() : 0;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* previous) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    if (!dc || dc->Failed())
        return FALSE;
    // The previous origin is written before the change, even if the hook then fails the call.
    if (previous)
        *previous = dc->ViewportOrigin();
    dc->SetViewportOrigin(POINT{x, y});
    return dc->Failed() ? FALSE : TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* origin) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->ViewportOrigin();
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    try {
        // The top byte is masked off: 0x01FF0000 becomes the brush colour 0x00FF0000.
        return static_cast<HBRUSH>(HandleTable::Instance().Add(std::make_unique<Brush>(color & 0x00FFFFFF)));
    } catch (...) {
        return nullptr;
    }
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    auto* brush = FindObject<Brush>(object, ObjectKind::Brush);
    if (!dc || !brush || dc->Failed())
        return nullptr;
    // Since a handle is its object's address, the previous Brush pointer is the previous brush's
    // handle.
    HGDIOBJ previous = static_cast<HGDIOBJ>(dc->SelectBrush(brush));
    return dc->Failed() ? nullptr : previous;
}

BOOL DeleteObject(HGDIOBJ object) {
    HandleTable& table = HandleTable::Instance();
    TableLock lock(table.Mutex());
    if (table.Find(object, ObjectKind::Region))
        return table.Remove(object) ? TRUE : FALSE; // regions are copied into a DC, never held
    auto* brush = FindObject<Brush>(object, ObjectKind::Brush);
    if (!brush)
        return FALSE;
    if (brush->IsStock())
        return TRUE;
    if (brush->selectCount > 0)
        return FALSE;
    // Every DC is told before the brush is freed, so a recorder can drop its playback slot;
    // ForEach takes no memory, so this step cannot fail.
    table.ForEach(ObjectKind::DeviceContext,
                  [brush](GdiObject& dc) { static_cast<DeviceContext&>(dc).OnBrushDeleted(*brush); });
    return table.Remove(object) ? TRUE : FALSE;
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brushHandle) {
    TableLock lock(HandleTable::Instance().Mutex());
    auto* dc = FindDeviceContext(hdc);
    auto* brush = FindObject<Brush>(brushHandle, ObjectKind::Brush);
    if (!dc || !brush || !rect || dc->Failed())
        return 0;
    try {
        // Exceptions from drawing or recording become a 0 result instead of leaving the call.
        return dc->FillRect(*rect, *brush) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

size_t quarry::GdiLiveObjectCount() {
    // The stock brush is not counted, so a process with no live handles reports 0.
    return HandleTable::Instance().Count();
}
