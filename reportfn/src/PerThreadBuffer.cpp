/*
 * Keeps one buffer per thread in a thread slot. The buffer is made on the thread's first request
 * and released through FreeBuffer with std::free when the thread ends.
 */
#include "PerThreadBuffer.h"

#include <quarry/system/ThreadSlot.h>

namespace vantrel2::reportfn {

namespace {

void FreeBuffer(void* buffer) {
    std::free(buffer);
}

// Each thread's buffer, freed when the thread ends.
quarry::system::ThreadSlot g_threadBuffer(FreeBuffer);

} // namespace

PerThreadBuffer* CurrentThreadBuffer(ZeroAllocator allocate) {
    if (void* kept = g_threadBuffer.Get())
        return static_cast<PerThreadBuffer*>(kept);
    void* buffer = allocate(1, sizeof(PerThreadBuffer));
    // A buffer the slot refuses is freed at once, so nothing leaks and the next call starts
    // afresh.
    if (buffer != nullptr && !g_threadBuffer.Set(buffer)) {
        std::free(buffer);
        return nullptr;
    }
    return static_cast<PerThreadBuffer*>(buffer);
}

} // namespace vantrel2::reportfn
