// The replaced global operator new of the platform tests; kept in a file of its own, as it serves
// the whole test program (the platform library's allocations included).
#include "AllocationLimit.h"

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<std::size_t> g_largestBlock{std::numeric_limits<std::size_t>::max()};

void* Allocate(std::size_t size) noexcept {
    if (size >= g_largestBlock.load(std::memory_order_relaxed))
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace quarry::comtest {

AllocationLimit::AllocationLimit(std::size_t bytes) : m_previous(g_largestBlock.exchange(bytes)) {}

AllocationLimit::~AllocationLimit() {
    g_largestBlock.store(m_previous);
}

} // namespace quarry::comtest

// Every form that hands out or takes back a plain block is replaced, so that each block is released
// by the allocator that made it.
void* operator new(std::size_t size) {
    if (void* block = Allocate(size))
        return block;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) {
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
