// The registry store (not exported): the key tree as this process holds it, kept in step with the
// file, with the handle table and the state of the open batch (see RegistryBatch). One store per
// process; every call holds it through Enter().
#pragma once

#include "RegistryFile.h"
#include "RegistryKeys.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quarry::com::registry {

class Store {
public:
    static Store& Instance();

    // Holds the store for one call: waits while a batch of another thread is open. A batch belongs
    // to its thread; a change of another thread waits until the batch has ended and is then saved
    // before its call returns, so that a failed batch never takes it along.
    std::unique_lock<std::mutex> Enter();

    // Before a read: follows the configured file and reads it again when another process (or
    // this one, under another name) replaced it since the last read. Reading takes no lock, as
    // the file is only ever replaced whole; inside a batch the batch's lock is taken first, so
    // that what the batch reads still holds when it saves.
    void EnsureCurrent();

    // Before a change: takes the exclusive lock on the file, for this call (into `lock`) or for
    // the rest of the outermost batch, then reads the file again if another process replaced
    // it, so that the save that follows keeps that process's keys. ERROR_CANTWRITE when the
    // lock cannot be had, ERROR_BADDB when the file is there but is no store this one may replace,
    // and the failure of the open batch once one of its changes failed (see Undo).
    LONG BeginChange(FileDescriptor& lock);

    // The key path an open handle or root stands for; false for an unknown handle.
    bool Resolve(HKEY key, KeyPath& path) const;
    HKEY OpenHandle(const KeyPath& path);
    bool CloseHandle(HKEY key);

    // The tree's keys (see Key).
    Key* Find(const KeyPath& path) { return m_root.Find(path); }
    Key* Create(const KeyPath& path, bool& created) { return m_root.Create(path, created); }
    bool Remove(const KeyPath& path) { return m_root.Remove(path); }

    // Opens a batch level for the calling thread (see Enter).
    void BeginBatch();

    // Ends one batch level; the outermost saves when something changed inside the batch, or
    // undoes the batch when one of its changes failed on the way, then lets other processes have
    // the file again and other threads go on. An inner level gives the failure that the batch has
    // met so far. Throws nothing, so the lock is always let go.
    LONG EndBatch();

    // A call of the thread whose batch is open failed for want of memory outside the store (copying
    // a name or a value, or in the code that runs the batch): the batch fails as a whole, as when
    // one of its changes fails (see Undo). Takes the store itself; nothing for any other thread.
    void FailOwnBatch(LONG status) noexcept;

    // Undoes every change that is not in the file, and gives status back. The store forgets its
    // tree and reads the file again (in a batch, the file as the batch found it: the batch holds
    // its lock), so that no later save writes what failed; the batch fails with status from then
    // on. Reading may fail as well: the tree stays forgotten, and the next call reads the file. A
    // store without a file has nothing to read back and keeps what it holds.
    LONG Undo(LONG status) noexcept;

    // Writes the whole tree to the temporary file beside the store and renames it over the store.
    // A save that fails undoes the change as well (see Undo); one that throws is undone by the
    // change that called it.
    LONG Save();

private:
    static constexpr ULONG_PTR kFirstOpenHandle = 0x10000;

    Store() = default;

    LONG WriteFile();
    // Another file than the one in use starts the store afresh (handles stay: they name paths). A
    // lookup that runs out of memory throws before anything changes: the store keeps its file, tree,
    // batch and lock.
    void FollowConfiguredPath();
    void Forget();

    // Reads the file when it is not the version read last (see OpenForRead and ReadStoreText). A
    // file that is anything else, cannot be read, or does not start with the header leaves the
    // store empty and refusing every change; one with damaged lines leaves what parsed, refusing
    // every change as well: replacing either would lose whatever the file holds.
    void ReadIfChanged();

    // The file read last stays open: while it does, its inode number cannot pass to another
    // file, so an equal stamp means the same file.
    void KeepReadFile(FileDescriptor& file, const FileStamp& stamp);

    // Tried again at the next call: the fault may pass.
    void MarkUnreadable();

    std::mutex m_mutex;
    std::condition_variable m_batchEnded;
    Key m_root;
    std::string m_path;
    bool m_pathKnown = false;
    std::optional<FileStamp> m_stamp; // of the version read last; none before a read
    FileDescriptor m_readFile;
    bool m_refusesChanges = false;
    std::map<ULONG_PTR, KeyPath> m_handles;
    ULONG_PTR m_nextHandle = kFirstOpenHandle;
    int m_batchDepth = 0;
    std::thread::id m_batchThread;      // whose batch is open
    LONG m_batchStatus = ERROR_SUCCESS; // of a change that failed in the open batch
    bool m_unsaved = false;
    FileDescriptor m_batchLock;
};

} // namespace quarry::com::registry
