// The replaced global operator new and delete behind AllocationCount, FailingAllocations and
// AllocationLimit, kept in a file of their own so that no allocation is inlined next to the matching
// release. Every form that takes memory from malloc gives it back with free, so that a sanitizer
// sees matching pairs; the aligned forms are left to the runtime, which pairs them itself.
#include <quarry/AllocationHook.h>

#include <atomic>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

std::atomic<long> g_allocations{0};
std::atomic<std::size_t> g_largestBlock{std::numeric_limits<std::size_t>::max()};

thread_local bool t_failing = false;
thread_local bool t_onlyOne = false; // refuse the allocation after the allowed ones, then serve again
thread_local long t_allowed = 0;
thread_local long t_refused = 0;

void* Allocate(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (t_failing) {
        if (t_allowed == 0) {
            ++t_refused;
            if (t_onlyOne)
                t_failing = false;
            return nullptr;
        }
        --t_allowed;
    }
    if (size >= g_largestBlock.load(std::memory_order_relaxed))
        return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

} // namespace

namespace quarry::testsupport {

long AllocationCount() {
    return g_allocations.load(std::memory_order_relaxed);
}

FailingAllocations::FailingAllocations(long allowed, Refusal refusal) {
    t_allowed = allowed;
    t_refused = 0;
    t_onlyOne = refusal == Refusal::OnlyTheNext;
    t_failing = true;
}

FailingAllocations::~FailingAllocations() {
    t_failing = false;
}

long FailingAllocations::Refused() const {
    return t_refused;
}

AllocationLimit::AllocationLimit(std::size_t bytes) : m_previous(g_largestBlock.exchange(bytes)) {}

AllocationLimit::~AllocationLimit() {
    g_largestBlock.store(m_previous);
}

} // namespace quarry::testsupport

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

void operator delete[](void* block) noexcept {
    std::free(block);
}

void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}

void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
