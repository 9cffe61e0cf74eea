// Keeps the platform library non-empty until its services arrive.
#include "quarry/wintypes.h"

extern "C" QUARRY_PLATFORM_API int QuarryPlatformVersion() { return 1; }
