#include "PerThreadBuffer.h"

namespace vantrel2::reportfn {

namespace {

// Holds one thread's buffer; its destructor runs when the thread ends.
class ThreadBufferSlot {
public:
    ThreadBufferSlot() = default;
    ~ThreadBufferSlot() {
        std::free(m_buffer);
        m_buffer = nullptr;
    }
    ThreadBufferSlot(const ThreadBufferSlot&) = delete;
    ThreadBufferSlot& operator=(const ThreadBufferSlot&) = delete;

    PerThreadBuffer* Acquire(ZeroAllocator allocate) {
        if (m_buffer == nullptr)
            m_buffer = static_cast<PerThreadBuffer*>(allocate(1, sizeof(PerThreadBuffer)));
        return m_buffer;
    }

private:
    PerThreadBuffer* m_buffer = nullptr;
};

thread_local ThreadBufferSlot t_slot;

} // namespace

PerThreadBuffer* CurrentThreadBuffer(ZeroAllocator allocate) {
    return t_slot.Acquire(allocate);
}

} // namespace vantrel2::reportfn
