// A check for tests: how many GDI objects (device contexts, brushes, metafiles, including those
// the clipboard holds) are alive in the process, so that a test can prove a call freed what it made.
#pragma once

#include <quarry/system/WinTypes.h>

#include <cstddef>

namespace quarry {

QUARRY_PLATFORM_API size_t GdiLiveObjectCount();

} // namespace quarry
