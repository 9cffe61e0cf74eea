// The class object of CLSID_PDF417Control: creates controls, plain or aggregated, and keeps the
// module loaded while a host holds a lock on it.
#pragma once

#include <quarry/com/ComBase.h>

namespace quarrywidget {

// A new class factory with one reference for the caller.
HRESULT CreateQuarryWidgetClassFactory(IClassFactory** factory);

} // namespace quarrywidget
