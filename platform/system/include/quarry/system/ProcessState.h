// State of the platform layer that lives as long as the process: made on first use in static
// storage and never destroyed, so that static destructors that free handles still find it, and
// made without heap memory, so that the first call of a process that reaches it cannot fail for
// want of memory there.
#pragma once

#include <new>

namespace quarry::system {

// The one object of type T of the process (T's default constructor must not allocate).
template <class T> T& ProcessState() {
    alignas(T) static unsigned char storage[sizeof(T)];
    static T* const state = new (storage) T();
    return *state;
}

} // namespace quarry::system
