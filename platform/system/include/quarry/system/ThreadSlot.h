// One pointer of each thread's own, under a key made when the library that holds the slot loads.
//
// Per-thread state of our libraries lives in slots like this rather than in thread_local data: a
// library's thread_local data is made on a thread's first touch (in a library loaded with dlopen,
// with malloc) and one with a destructor registers it with calloc, and the C library ends the
// process when either finds no memory. A slot needs no memory until a thread keeps a value in it,
// and then says so when there is none.
#pragma once

#include <pthread.h>

namespace quarry::system {

class ThreadSlot {
public:
    // `release` runs for a thread's value when the thread ends, unless the value is null.
    explicit ThreadSlot(void (*release)(void*) = nullptr) noexcept
        : m_made(pthread_key_create(&m_key, release) == 0) {}
    // Values still kept are not released: the code that would release them may be unloading.
    ~ThreadSlot() {
        if (m_made)
            pthread_key_delete(m_key);
        m_made = false;
    }
    ThreadSlot(const ThreadSlot&) = delete;
    ThreadSlot& operator=(const ThreadSlot&) = delete;

    // The calling thread's value; null before the thread has kept one.
    void* Get() const noexcept { return m_made ? pthread_getspecific(m_key) : nullptr; }

    // Keeps `value` for the calling thread; false when it cannot (no memory for the thread's table
    // of values, or no key), and the thread's value is then as it was. Keeping null never fails
    // when a key was made.
    bool Set(void* value) noexcept { return m_made && pthread_setspecific(m_key, value) == 0; }

private:
    pthread_key_t m_key{};
    bool m_made;
};

} // namespace quarry::system
