// Global memory blocks on the C heap. A handle is the address of its block record; the set of
// live records guards every call against stale handles.
#include <quarry/clipboard/GlobalMemory.h>
#include <quarry/system/ProcessState.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>

namespace {

struct Block {
    unsigned char* bytes = nullptr;
    SIZE_T size = 0;
    int locks = 0;
};

struct BlockTable {
    std::mutex mutex;
    std::unordered_map<void*, Block> blocks;
};

// Outlives static destructors that free blocks.
BlockTable& Table() {
    return quarry::system::ProcessState<BlockTable>();
}

} // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T size) {
    // One byte at least, so that every block has an address of its own.
    auto* bytes = static_cast<unsigned char*>((flags & GMEM_ZEROINIT) ? std::calloc(size ? size : 1, 1)
                                                                      : std::malloc(size ? size : 1));
    if (!bytes)
        return nullptr;
    BlockTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    try {
        table.blocks.emplace(bytes, Block{bytes, size, 0});
    } catch (...) {
        std::free(bytes);
        return nullptr;
    }
    return bytes;
}

LPVOID GlobalLock(HGLOBAL block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.blocks.find(block);
    if (found == table.blocks.end())
        return nullptr;
    ++found->second.locks;
    return found->second.bytes;
}

BOOL GlobalUnlock(HGLOBAL block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.blocks.find(block);
    if (found == table.blocks.end() || found->second.locks == 0)
        return FALSE;
    return --found->second.locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.blocks.find(block);
    return found == table.blocks.end() ? 0 : found->second.size;
}

HGLOBAL GlobalFree(HGLOBAL block) {
    BlockTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto found = table.blocks.find(block);
    if (found == table.blocks.end())
        return block;
    std::free(found->second.bytes);
    table.blocks.erase(found);
    return nullptr;
}
