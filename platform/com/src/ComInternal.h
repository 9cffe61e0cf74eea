// Cross-file hooks of the COM runtime (not exported).
#pragma once

#include "quarry/com/ComBase.h"

#include <string>

namespace quarry::com {

// The component-category manager, a built-in class.
HRESULT CreateCategoryManager(REFIID iid, void** object);

// "{XXXXXXXX-...}" of a GUID.
std::u16string GuidText(REFGUID guid);

} // namespace quarry::com
