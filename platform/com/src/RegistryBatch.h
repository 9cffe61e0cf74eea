// Batches of registry changes (not exported): many changes of the runtime's other parts (a
// registration script, a type library's keys) saved in one write of the store's file.
#pragma once

#include "quarry/com/Registry.h"

namespace quarry::com {

// While a batch lives, the changes of its thread are saved once, when the outermost batch ends (a
// script of many keys is one write of the file). From the batch's first call on, the store holds
// the file's exclusive lock until the outermost batch ends, so what the batch read still holds
// when it saves and no other process writes in between. The batch belongs to the thread that made
// it: every call of another thread waits until it has ended. A batch whose save fails, or in which
// a call of its thread failed for want of memory (in the store, or before it, copying a name or a
// value), is undone whole, and so is one left by an exception. Finish() saves and gives the outcome
// (once; later calls give ERROR_SUCCESS); for a batch inside another, it gives the failure met so
// far and the outermost saves. The destructor finishes when Finish was not called. Neither throws.
class RegistryBatch {
public:
    RegistryBatch();
    ~RegistryBatch();
    RegistryBatch(const RegistryBatch&) = delete;
    RegistryBatch& operator=(const RegistryBatch&) = delete;
    LONG Finish() noexcept;

    // Fails the batch as a whole, the batch it is inside included, for a step of it that failed
    // outside the registry (a source of what it writes that could not be read): the keys written
    // before that step would stand without the rest. What the batch wrote is undone now, its later
    // changes are refused with `status`, and Finish gives `status` (a failure the batch met first
    // stays). Nothing once the batch is finished. Throws nothing.
    void Fail(LONG status) noexcept;

private:
    int m_exceptions; // in flight when the batch began
    bool m_finished = false;
};

} // namespace quarry::com
