// The buffer each calling thread keeps its barcode string in, between a Set call and the Get
// calls that hand the string out in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace vantrel2::reportfn {

constexpr int kPerThreadBufferSize = 8100;
constexpr int kTextAreaSize = kPerThreadBufferSize - 4;
// The read offset counts from the start of the buffer, so the text begins at 4.
constexpr int kFirstTextOffset = 4;

// 8100 bytes, zero-filled when made: a fresh buffer has read offset 0 and an empty text.
struct PerThreadBuffer {
    int32_t readOffset;       // next character to hand out, counted from the buffer's start
    char text[kTextAreaSize]; // the stored barcode string, NUL-terminated
};
static_assert(sizeof(PerThreadBuffer) == kPerThreadBufferSize, "the buffer is 8100 bytes");
static_assert(offsetof(PerThreadBuffer, text) == kFirstTextOffset, "the text starts at offset 4");

// Allocates `count` zero-filled objects of `size` bytes that std::free releases, or returns null
// (std::calloc's contract).
using ZeroAllocator = void* (*)(std::size_t count, std::size_t size);

// The calling thread's buffer. The first call on a thread makes it with `allocate` (zero-filled);
// it is freed when the thread ends. Null when it cannot be had; a later call tries again.
PerThreadBuffer* CurrentThreadBuffer(ZeroAllocator allocate = std::calloc);

} // namespace vantrel2::reportfn
