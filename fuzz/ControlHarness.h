// The control as the two control fuzz targets host it: a control made in process, and the
// requests a host makes of it (the data object's picture, drawing, the Picture property, the
// clipboard, the file exports). Every request frees what it is handed.
#pragma once

#include "IPDF417Control.h"

#include <quarry/com/ComObjectImpl.h>

namespace quarry::fuzz {

// A new control; null only when memory is short.
IPDF417Control* CreateControl();

// The control's interface riid, or null.
template <class Interface> Interface* Query(IUnknown* control, REFIID riid) {
    void* found = nullptr;
    return SUCCEEDED(control->QueryInterface(riid, &found)) ? static_cast<Interface*>(found) : nullptr;
}

// Where a drawing goes.
enum class DrawTarget { Raster, EnhancedMetafile, WindowsMetafile };

// IDataObject::GetData for a metafile picture (format and medium as given).
void RequestDataPicture(IUnknown* control, CLIPFORMAT format, DWORD tymed);
// IViewObject::Draw of the content into a new context of the kind given, within bounds.
void DrawControl(IUnknown* control, DrawTarget target, const RECTL& bounds);
// The Picture property and its sizes.
void RequestPicture(IPDF417Control* control);
// CopyToClipboard and GetActualAttributes.
void CopyAndMeasure(IPDF417Control* control);
// The vector export of a type (1 SVG, 2 EMF, 3 EPS, others refused) and the raster export of a
// type (0 PNG, else BMP) into the temporary folder, which is emptied afterwards. The raster export
// runs only for small pixel sizes: a large image costs the fuzzer time, not the control anything.
void ExportFiles(IPDF417Control* control, LONG vectorType, LONG pixelsPerModule, LONG rasterType);

} // namespace quarry::fuzz
