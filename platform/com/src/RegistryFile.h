// The registry's file (not exported): its lock, reading it and replacing it whole. Writers
// replace the file by a rename, so that a crash never leaves half a file; a linked store is
// written through to its target, and its lock and temporary file sit beside that target.
#pragma once

#include "quarry/com/Registry.h"

#include <functional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace quarry::com::registry {

// A descriptor closed with its owner; closing a lock file's descriptor releases its lock.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    ~FileDescriptor() { Reset(); }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_descriptor; }
    bool IsOpen() const { return m_descriptor >= 0; }
    void Reset(int descriptor = -1) {
        if (m_descriptor >= 0)
            close(m_descriptor);
        m_descriptor = descriptor;
    }
    int Release() {
        const int descriptor = m_descriptor;
        m_descriptor = -1;
        return descriptor;
    }

private:
    int m_descriptor = -1;
};

// One version of the store's file. Writers replace the file by a rename, which gives it another
// inode; an editor that rewrites it in place changes its size or time.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    static FileStamp Of(const struct stat& info) {
        return FileStamp{true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
    }
    bool operator==(const FileStamp& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

// How a read of the file begins (see OpenForRead).
enum class FileOpen { Opened, Missing, Unreadable };

// Opens the file at path for a read and gives its stamp (a missing file has the stamp of none).
// Only a regular file is opened, and opening it never waits (a FIFO would block the open, so it is
// opened non-blocking). Unreadable for anything else or a file that cannot be opened.
FileOpen OpenForRead(const std::string& path, FileDescriptor& file, FileStamp& stamp);

enum class FileRead { Store, OtherFile, Failed };

// Reads the text of a store's file from its header on: the blank lines before the header are
// passed over in 64 KiB blocks and never kept, and the rest of the block in which something else
// begins is kept; more is read in 4 KiB steps only while the first line could still be the header,
// and the rest of the file only when it is. So a large file of another kind costs no more than
// those blocks. Failed on a read error.
FileRead ReadStoreText(int descriptor, std::string& text);

// Waits for the exclusive lock on "<file>.lock", beside the file that saves replace (the target of
// path, see SaveFile), into `lock`; with makeFolders, the folder of path is made first. The lock
// file stays: were it removed, a process still waiting on it would lock a file that the next
// one no longer sees. No lock is made beside a target that is no regular file (a FIFO, a
// device): ERROR_BADDB, as such a file is never replaced. Only a regular file is locked, and
// opening it never waits: a FIFO or a device in its place fails the change (ERROR_CANTWRITE)
// instead of hanging it.
LONG LockFile(const std::string& path, FileDescriptor& lock, bool makeFolders);

// Replaces the file at path (through the symbolic links at its end) with the text that makeText
// gives, written to the temporary file beside it and renamed over it; the new file keeps the old
// one's permissions. The caller holds the lock (see LockFile), so one temporary name serves every
// save. The saved file stays open in `saved`, with its stamp. ERROR_BADDB when the
// target is there but no regular file, ERROR_CANTWRITE when it cannot be written; what makeText
// throws passes through.
LONG SaveFile(const std::string& path, const std::function<std::string()>& makeText, FileDescriptor& saved,
              FileStamp& stamp);

} // namespace quarry::com::registry
