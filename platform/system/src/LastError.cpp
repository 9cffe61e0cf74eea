// The thread's last error, kept in a thread slot (see quarry/system/ThreadSlot.h for why not in
// thread_local data): the error is the slot's value itself, so that ERROR_SUCCESS is a thread's
// value before it kept any.
#include <quarry/system/LastError.h>
#include <quarry/system/ThreadSlot.h>

#include <cstdint>

namespace {

quarry::system::ThreadSlot g_threadLastError;

} // namespace

DWORD GetLastError() {
    return static_cast<DWORD>(reinterpret_cast<uintptr_t>(g_threadLastError.Get()));
}

void SetLastError(DWORD error) {
    // A thread that has no memory for its first slot value loses the error; the call that sets it
    // still fails as its header says.
    g_threadLastError.Set(reinterpret_cast<void*>(static_cast<uintptr_t>(error)));
}
