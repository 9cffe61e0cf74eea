// The replaced global operator new and delete, and the C allocation functions malloc, calloc and
// realloc, behind AllocationCount, FailingAllocations and AllocationLimit, kept in a file of their
// own so that no allocation is inlined next to the matching release. Every form of operator new
// takes memory from the C library's allocator and operator delete gives it back with free, so that
// a sanitizer sees matching pairs; the aligned forms are left to the runtime, which pairs them
// itself. The C functions defined here take the place of the C library's for the whole process,
// the libraries it loads and the C library itself included (glibc calls malloc through the
// process's definition), and pass what they serve on to the allocator that would have served it:
// glibc's own, or the sanitizer's in the sanitizer build. free is left as it is: the blocks are
// that allocator's.
#include <quarry/AllocationHook.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define QUARRY_HOOK_REAL(name) __interceptor_##name
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUARRY_HOOK_REAL(name) __interceptor_##name
#endif
#endif
#ifndef QUARRY_HOOK_REAL
#define QUARRY_HOOK_REAL(name) __libc_##name
#endif

// The C functions run before the sanitizer's runtime has made its shadow memory (the loader and
// the runtime itself allocate while it starts), so the code they run is not instrumented.
#define QUARRY_HOOK_UNINSTRUMENTED __attribute__((no_sanitize("address", "undefined")))

extern "C" {
void* QUARRY_HOOK_REAL(malloc)(std::size_t size);
void* QUARRY_HOOK_REAL(calloc)(std::size_t count, std::size_t size);
void* QUARRY_HOOK_REAL(realloc)(void* block, std::size_t size);
}

namespace {

std::atomic<long> g_allocations{0};
std::atomic<std::size_t> g_largestBlock{std::numeric_limits<std::size_t>::max()};

thread_local bool t_failing = false;
thread_local bool t_onlyOne = false; // refuse the allocation after the allowed ones, then serve again
thread_local long t_allowed = 0;
thread_local long t_refused = 0;

// Counts one allocation of the calling thread against its FailingAllocations, if any: false when
// it is to be refused, with errno set as the C library sets it when it has no memory.
QUARRY_HOOK_UNINSTRUMENTED bool Admitted() noexcept {
    if (t_failing) {
        if (t_allowed == 0) {
            ++t_refused;
            errno = ENOMEM;
            if (t_onlyOne)
                t_failing = false;
            return false;
        }
        --t_allowed;
    }
    return true;
}

void* Allocate(std::size_t size) noexcept {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (!Admitted() || size >= g_largestBlock.load(std::memory_order_relaxed))
        return nullptr;
    return QUARRY_HOOK_REAL(malloc)(size == 0 ? 1 : size);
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

extern "C" QUARRY_HOOK_UNINSTRUMENTED void* malloc(std::size_t size) {
    return Admitted() ? QUARRY_HOOK_REAL(malloc)(size) : nullptr;
}

extern "C" QUARRY_HOOK_UNINSTRUMENTED void* calloc(std::size_t count, std::size_t size) {
    return Admitted() ? QUARRY_HOOK_REAL(calloc)(count, size) : nullptr;
}

// A realloc to size 0 frees the block and allocates nothing: not counted.
extern "C" QUARRY_HOOK_UNINSTRUMENTED void* realloc(void* block, std::size_t size) {
    if (size != 0 && !Admitted())
        return nullptr;
    return QUARRY_HOOK_REAL(realloc)(block, size);
}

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
