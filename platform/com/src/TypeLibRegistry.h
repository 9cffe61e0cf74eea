// Type libraries known to this process, for LoadRegTypeLib (not exported).
#pragma once

#include "quarry/com/TypeLibDescription.h"

namespace quarry::com {

// Makes a library object over the description.
HRESULT MakeTypeLib(const TypeLibDescription& description, ITypeLib** typeLib);

// Notes a description so LoadRegTypeLib can build its library again.
void RememberTypeLib(const TypeLibDescription& description);

} // namespace quarry::com
