// Compiled for a 32-bit target at build time only: the static assertions of the header then check
// the host's byte offsets.
#include "UserFunctionHost.h"

static_assert(sizeof(void*) == 4, "compiled for a 32-bit target");
