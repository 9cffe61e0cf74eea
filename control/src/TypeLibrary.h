// The type library QuarryWidgetLib, described in static tables from control/res/QuarryWidget.idl:
// the event dispinterface _IBarcodeEvents, the coclass PDF417Control and the dual interface
// IPDF417Control with its 27 members.
#pragma once

#include <quarry/com/TypeLibDescription.h>

namespace quarrywidget {

// The description itself (static; lives as long as the library).
const TypeLibDescription& QuarryWidgetTypeLibDescription();

// The library built from the description, made once per process and kept until unload. Hands out
// one reference. Fails with the runtime's status when the library cannot be built.
HRESULT GetQuarryWidgetTypeLib(ITypeLib** typeLib);

// The type information of one type of the library by its identifier (IID_IPDF417Control,
// CLSID_PDF417Control, DIID__IBarcodeEvents), one reference to the caller.
HRESULT GetQuarryWidgetTypeInfo(REFGUID guid, ITypeInfo** typeInfo);

} // namespace quarrywidget
