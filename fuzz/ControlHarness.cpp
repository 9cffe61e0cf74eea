/*
 * Each request asks the control for the interface it needs through Query, makes one call, and
 * releases what it is handed before returning, so that repeated requests in one fuzz run leak
 * nothing. ComPtr adopts every interface reference and releases it on return. A drawing context is
 * made, drawn into and ended within one request. The file exports write only under the temporary
 * folder and empty it afterwards.
 */
#include "ControlHarness.h"

#include "FuzzInput.h"
#include "QuarryWidgetIds.h"
#include "QuarryWidgetObj.h"

#include <quarry/TestBstr.h>
#include <quarry/TestText.h>
#include <quarry/clipboard/Clipboard.h>
#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/gdi/GdiRaster.h>
#include <quarry/gdi/WinMetaFile.h>

#include <cmath>
#include <string>

namespace quarry::fuzz {

namespace {

using testsupport::Bstr;
using testsupport::Wide;

HDC CreateTarget(DrawTarget target) {
    switch (target) {
    case DrawTarget::Raster:
        return quarry::CreateRasterDC(64, 48, 96, 0x00C0C0C0);
    case DrawTarget::EnhancedMetafile:
        return CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
    case DrawTarget::WindowsMetafile:
        return CreateMetaFileW(nullptr);
    }
    // Only reached for a value outside the three enumerators; callers treat null as no context.
    return nullptr;
}

void EndTarget(DrawTarget target, HDC hdc) {
    switch (target) {
    case DrawTarget::Raster:
        DeleteDC(hdc);
        break;
    case DrawTarget::EnhancedMetafile:
        if (HENHMETAFILE metafile = CloseEnhMetaFile(hdc)) {
            // A null buffer of size zero only asks for the size of the recorded bits, which makes
            // the closed recording be read back before it is deleted.
            GetEnhMetaFileBits(metafile, 0, nullptr);
            DeleteEnhMetaFile(metafile);
        }
        break;
    case DrawTarget::WindowsMetafile:
        if (HMETAFILE metafile = CloseMetaFile(hdc)) {
            GetMetaFileBitsEx(metafile, 0, nullptr);
            DeleteMetaFile(metafile);
        }
        break;
    }
}

} // namespace

IPDF417Control* CreateControl() {
    void* control = nullptr;
    // A null outer object means the control is not aggregated.
    if (FAILED(quarrywidget::CQuarryWidgetObj::CreateInstance(nullptr, IID_IPDF417Control, &control)))
        return nullptr;
    return static_cast<IPDF417Control*>(control);
}

void RequestDataPicture(IUnknown* control, CLIPFORMAT format, DWORD tymed) {
    ComPtr<IDataObject> data(Query<IDataObject>(control, IID_IDataObject));
    if (!data.Get())
        return;
    FORMATETC request{format, nullptr, DVASPECT_CONTENT, -1, tymed};
    STGMEDIUM medium{};
    // Only a metafile picture medium is unpacked; a failed call or an empty handle leaves nothing
    // to free.
    if (FAILED(data->GetData(&request, &medium)) || medium.tymed != TYMED_MFPICT || !medium.hMetaFilePict)
        return;
    // The metafile inside the METAFILEPICT is deleted before the global block holding it is freed,
    // and the block is freed even when locking it fails.
    if (auto* picture = static_cast<METAFILEPICT*>(GlobalLock(medium.hMetaFilePict))) {
        GetMetaFileBitsEx(picture->hMF, 0, nullptr);
        DeleteMetaFile(picture->hMF);
        GlobalUnlock(medium.hMetaFilePict);
    }
    GlobalFree(medium.hMetaFilePict);
}

void DrawControl(IUnknown* control, DrawTarget target, const RECTL& bounds) {
    ComPtr<IViewObject> view(Query<IViewObject>(control, IID_IViewObject));
    HDC hdc = CreateTarget(target);
    // The context is ended whether or not the control offers IViewObject, so a context is never
    // left open.
    if (view.Get() && hdc)
        view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, hdc, &bounds, nullptr, nullptr, 0);
    if (hdc)
        EndTarget(target, hdc);
}

void RequestPicture(IPDF417Control* control) {
    IPictureDisp* shown = nullptr;
    if (FAILED(control->get_Picture(&shown)) || !shown)
        return;
    // The reference get_Picture returned is adopted here and released on every return path.
    ComPtr<IPictureDisp> pictureDisp(shown);
    ComPtr<IPicture> picture(Query<IPicture>(shown, IID_IPicture));
    if (!picture.Get())
        return;
    OLE_XSIZE_HIMETRIC width = 0;
    OLE_YSIZE_HIMETRIC height = 0;
    picture->get_Width(&width);
    picture->get_Height(&height);
}

void CopyAndMeasure(IPDF417Control* control) {
    control->CopyToClipboard();
    LONG rows = 0;
    LONG cols = 0;
    LONG level = 0;
    double aspect = 0;
    control->GetActualAttributes(&rows, &cols, &level, &aspect);
}

void ExportFiles(IPDF417Control* control, LONG vectorType, LONG pixelsPerModule, LONG rasterType) {
    const Bstr file(Wide(TemporaryFolder() + "/export").c_str());
    control->ExportImageVector(file.get(), vectorType);
    double ratio = 0;
    control->get_YHeight(&ratio);
    // For example, 8 pixels per module with a ratio of 3.0 gives rows 24 pixels high and the
    // raster export runs; 16 pixels with a ratio of 5.0 gives 80 and it is skipped. A NaN ratio
    // fails every comparison, so it is skipped too.
    const double rowHeight = std::trunc(static_cast<double>(pixelsPerModule) * ratio);
    if (pixelsPerModule >= -4 && pixelsPerModule <= 16 && rowHeight >= -64 && rowHeight <= 64)
        control->ExportImageRaster(file.get(), pixelsPerModule, rasterType);
    // Runs whether or not the exports succeeded, so each call starts with an empty folder.
    EmptyTemporaryFolder();
}

} // namespace quarry::fuzz
