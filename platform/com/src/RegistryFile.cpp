#include "RegistryFile.h"

#include "RegistryText.h"

#include <quarry/system/Folders.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quarry::com::registry {
namespace {

// Appends up to `most` bytes of the file to text; gives how many (0 at its end), -1 on an error.
ssize_t ReadMore(int descriptor, std::string& text, size_t most) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(descriptor, buffer, std::min(most, sizeof buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        return n;
    }
}

enum class BlankLines { Passed, WholeFile, NoHeader, Failed };

// Reads past the blank lines at the start of the file in a buffer of its own, keeping none of
// them, and puts the block that holds the first other character into text, from that character
// on. WholeFile when the file holds blank lines only (an empty store), NoHeader when the first
// line that is not blank begins with blanks (no header does).
BlankLines PassBlankLines(int descriptor, std::string& text) {
    char buffer[65536];
    bool blanksOnLine = false;
    for (;;) {
        const ssize_t n = read(descriptor, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return BlankLines::Failed;
        if (n == 0)
            return BlankLines::WholeFile;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                blanksOnLine = false;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                blanksOnLine = true;
            } else if (blanksOnLine) {
                return BlankLines::NoHeader;
            } else {
                text.assign(buffer + i, static_cast<size_t>(n - i));
                return BlankLines::Passed;
            }
        }
    }
}

// Reads to the end; false on a read error.
bool ReadAll(int descriptor, std::string& text) {
    for (;;) {
        const ssize_t n = ReadMore(descriptor, text, SIZE_MAX);
        if (n <= 0)
            return n == 0;
    }
}

// Writes all of bytes; false when a write fails (a full disk, a file size limit).
bool WriteAll(int descriptor, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// The file that a save of the store at path replaces: path with the symbolic links at its end
// followed, so that a linked store is written through to its target and the link stays a link.
// A link to nowhere names the file that the save creates. False for a loop of links.
bool WriteTarget(const std::string& path, std::string& target) {
    constexpr int kMaxLinks = 40; // as many as the kernel follows in one path
    target = path;
    for (int followed = 0; followed <= kMaxLinks; ++followed) {
        struct stat info {};
        if (lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return true;
        char link[PATH_MAX];
        const ssize_t length = readlink(target.c_str(), link, sizeof link);
        if (length <= 0 || static_cast<size_t>(length) >= sizeof link)
            return false;
        const size_t slash = target.rfind('/');
        const std::string linked(link, static_cast<size_t>(length));
        target =
            linked[0] == '/' || slash == std::string::npos ? linked : target.substr(0, slash + 1) + linked;
    }
    return false;
}

// Makes the folder that holds the file at path, with its parents; false when it cannot be had.
bool MakeFolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ||
           quarry::system::MakeFolders(slash == 0 ? "/" : path.substr(0, slash));
}

// The replacement keeps the old file's permissions, and its owner where this process may set
// it (the owner first: a change of owner may clear mode bits).
bool KeepOwnerAndMode(int descriptor, const struct stat& old) {
    if (old.st_uid != geteuid() || old.st_gid != getegid())
        (void)!fchown(descriptor, old.st_uid, old.st_gid);
    return fchmod(descriptor, old.st_mode & 07777) == 0;
}

} // namespace

FileOpen OpenForRead(const std::string& path, FileDescriptor& file, FileStamp& stamp) {
    file.Reset(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.IsOpen() && (errno == ENOENT || errno == ENOTDIR)) {
        stamp = FileStamp();
        return FileOpen::Missing;
    }
    struct stat info {};
    if (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        return FileOpen::Unreadable;
    stamp = FileStamp::Of(info);
    return FileOpen::Opened;
}

FileRead ReadStoreText(int descriptor, std::string& text) {
    constexpr size_t kFirstBytes = 4096;
    text.clear();
    switch (PassBlankLines(descriptor, text)) {
    case BlankLines::Passed:
        break;
    case BlankLines::WholeFile:
        return FileRead::Store;
    case BlankLines::NoHeader:
        return FileRead::OtherFile;
    case BlankLines::Failed:
        return FileRead::Failed;
    }
    for (;;) {
        const ssize_t n = ReadMore(descriptor, text, kFirstBytes);
        if (n < 0)
            return FileRead::Failed;
        switch (LookForHeader(text, n == 0)) {
        case HeaderLine::Found:
            return n == 0 || ReadAll(descriptor, text) ? FileRead::Store : FileRead::Failed;
        case HeaderLine::Absent:
            return FileRead::OtherFile;
        case HeaderLine::Unknown:
            break;
        }
    }
}

LONG LockFile(const std::string& path, FileDescriptor& lock, bool makeFolders) {
    if (makeFolders && !MakeFolderOf(path))
        return ERROR_CANTWRITE;
    std::string target;
    if (!WriteTarget(path, target))
        return ERROR_CANTWRITE;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return ERROR_BADDB;
    const std::string lockPath = target + ".lock";
    lock.Reset(open(lockPath.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.IsOpen() || fstat(lock.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        lock.Reset();
        return ERROR_CANTWRITE;
    }
    while (flock(lock.Get(), LOCK_EX) != 0) {
        if (errno != EINTR) {
            lock.Reset();
            return ERROR_CANTWRITE;
        }
    }
    return ERROR_SUCCESS;
}

LONG SaveFile(const std::string& path, const std::function<std::string()>& makeText, FileDescriptor& saved,
              FileStamp& stamp) {
    std::string target;
    if (!WriteTarget(path, target))
        return ERROR_CANTWRITE;
    struct stat old {};
    const bool replaces = stat(target.c_str(), &old) == 0;
    if (replaces && !S_ISREG(old.st_mode))
        return ERROR_BADDB;
    const std::string bytes = makeText();
    if (!MakeFolderOf(path))
        return ERROR_CANTWRITE;
    // Every save holds the exclusive lock, so one temporary name serves them all, and whatever a
    // killed writer left there is replaced. A link planted in its place is removed, never followed.
    const std::string temporary = target + ".tmp";
    unlink(temporary.c_str());
    FileDescriptor file(open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!file.IsOpen())
        return ERROR_CANTWRITE;
    struct stat info {};
    const bool complete = (!replaces || KeepOwnerAndMode(file.Get(), old)) && WriteAll(file.Get(), bytes) &&
                          fsync(file.Get()) == 0 && fstat(file.Get(), &info) == 0;
    if (!complete || rename(temporary.c_str(), target.c_str()) != 0) {
        unlink(temporary.c_str());
        return ERROR_CANTWRITE;
    }
    saved.Reset(file.Release());
    stamp = FileStamp::Of(info);
    return ERROR_SUCCESS;
}

} // namespace quarry::com::registry
