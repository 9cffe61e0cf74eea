// The registry store: a tree of keys kept in one file, and the Reg* functions over it.
#include "ComText.h"
#include "RegistryStore.h"
#include "quarry/com/CodePages.h"

#include <quarry/system/Folders.h>
#include <quarry/system/ShellFolders.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quarry::com {
namespace {

struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return LessNoCase(a, b); }
};

struct Value {
    std::u16string name; // as first written
    DWORD type = REG_NONE;
    std::vector<BYTE> data;
};

struct Key {
    std::u16string name;
    std::map<std::u16string, std::unique_ptr<Key>, NoCaseLess> children;
    std::map<std::u16string, Value, NoCaseLess> values;

    Key() = default;
    Key(Key&&) = default;
    Key& operator=(Key&&) = default;
    // Takes the tree apart level by level, so that no depth of keys deepens the stack. The keys
    // still to take apart are chained through themselves: this allocates nothing, so that a store
    // out of memory can still drop its tree.
    ~Key() {
        Key* pending = nullptr;
        TakeChildren(*this, pending);
        while (pending != nullptr) {
            Key* key = pending;
            pending = key->m_nextPending;
            TakeChildren(*key, pending);
            delete key;
        }
    }

private:
    static void TakeChildren(Key& key, Key*& pending) {
        for (auto& child : key.children) {
            Key* taken = child.second.release();
            taken->m_nextPending = pending;
            pending = taken;
        }
        key.children.clear();
    }

    Key* m_nextPending = nullptr;
};

using KeyPath = std::vector<std::u16string>;

constexpr ULONG_PTR kFirstOpenHandle = 0x10000;

const char16_t* RootName(HKEY key) {
    switch (reinterpret_cast<ULONG_PTR>(key)) {
    case 0x80000000u:
        return u"HKEY_CLASSES_ROOT";
    case 0x80000001u:
        return u"HKEY_CURRENT_USER";
    case 0x80000002u:
        return u"HKEY_LOCAL_MACHINE";
    default:
        return nullptr;
    }
}

constexpr const char* kHexDigits = "0123456789ABCDEF";

bool IsStringType(DWORD type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

bool IsSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// Text of the file: keys and values one a line, names percent-escaped UTF-8, data in hex. A
// surrogate without its partner has no UTF-8 form; it is written "%u" and four hex digits, so
// that every UTF-16 name comes back whole.
void EscapeUtf8(const std::string& bytes, std::string& out) {
    for (unsigned char c : bytes) {
        if (c <= 0x20 || c == '%' || c >= 0x7F) {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
}

std::string Escape(const std::u16string& text) {
    std::string out;
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!IsSurrogate(text[i]))
            continue;
        if (text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        EscapeUtf8(ToUtf8(text.substr(runStart, i - runStart)), out);
        out += "%u";
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHexDigits[(text[i] >> shift) & 15];
        runStart = i + 1;
    }
    EscapeUtf8(ToUtf8(text.substr(runStart)), out);
    return out;
}

// The hex number of text[at, at + digits); -1 when one of them is no hex digit or missing.
int HexNumber(const std::string& text, size_t at, size_t digits) {
    if (text.size() < at + digits)
        return -1;
    int number = 0;
    for (size_t i = at; i < at + digits; ++i) {
        const int digit = HexDigitValue(text[i]);
        if (digit < 0)
            return -1;
        number = number * 16 + digit;
    }
    return number;
}

// Appends the UTF-16 form of bytes to out; false when they are no UTF-8. The store never writes
// such a name, and read with U+FFFD in place of the bad bytes, two names would become one.
bool AppendUtf8(const std::string& bytes, std::u16string& out) {
    const std::u16string decoded = FromUtf8(bytes);
    if (ToUtf8(decoded) != bytes)
        return false;
    out += decoded;
    return true;
}

bool Unescape(const std::string& text, std::u16string& out) {
    out.clear();
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == 'u') {
            const int unit = HexNumber(text, i + 2, 4);
            if (unit < 0 || !IsSurrogate(static_cast<char16_t>(unit)))
                return false;
            if (!AppendUtf8(bytes, out))
                return false;
            bytes.clear();
            out += static_cast<char16_t>(unit);
            i += 5;
        } else {
            const int byte = HexNumber(text, i + 1, 2);
            if (byte < 0)
                return false;
            bytes += static_cast<char>(byte);
            i += 2;
        }
    }
    return AppendUtf8(bytes, out);
}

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

constexpr const char* kFileHeader = "QUARRYREG1";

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

// Whether text[begin, end) holds nothing but spaces, tabs and carriage returns.
bool IsBlank(const std::string& text, size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
            return false;
    }
    return true;
}

enum class HeaderLine { Found, Absent, Unknown };

// Whether text, the start of a file, opens with the store's header line once the blank lines
// before it are dropped (which this does); Unknown while too little of the file is there to tell.
HeaderLine LookForHeader(std::string& text, bool wholeFile) {
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos && IsBlank(text, start, end);
         end = text.find('\n', start))
        start = end + 1;
    text.erase(0, start);
    const size_t headerLength = std::strlen(kFileHeader);
    const size_t lineEnd = text.find('\n');
    if (lineEnd == std::string::npos && IsBlank(text, 0, text.size())) {
        if (wholeFile)
            return HeaderLine::Found; // only blank lines: an empty store
        // One blank character tells as much as many: no header begins this line.
        text.erase(0, text.size() > 1 ? text.size() - 1 : 0);
        return HeaderLine::Unknown;
    }
    if (lineEnd == std::string::npos && !wholeFile && text.size() <= headerLength + 1)
        return HeaderLine::Unknown;
    // The header with a CR at most: a longer line is no header, whatever follows.
    std::string line = text.substr(0, std::min(lineEnd, headerLength + 2));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line == kFileHeader ? HeaderLine::Found : HeaderLine::Absent;
}

enum class FileRead { Store, OtherFile, Failed };

// Reads the text of a store's file: its first bytes, and the rest only when they hold the header,
// so that a large file of another kind costs one small read. Failed on a read error.
FileRead ReadStoreText(int descriptor, std::string& text) {
    constexpr size_t kFirstBytes = 4096;
    text.clear();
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

class Store {
public:
    static Store& Instance() {
        static Store store;
        return store;
    }

    // Holds the store for one call: waits while a batch of another thread is open. A batch belongs
    // to its thread; a change of another thread waits until the batch has ended and is then saved
    // before its call returns, so that a failed batch never takes it along.
    std::unique_lock<std::mutex> Enter() {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_batchEnded.wait(
            lock, [this] { return m_batchDepth == 0 || m_batchThread == std::this_thread::get_id(); });
        return lock;
    }

    // Before a read: follows the configured file and reads it again when another process (or
    // this one, under another name) replaced it since the last read. Reading takes no lock, as
    // the file is only ever replaced whole; inside a batch the batch's lock is taken first, so
    // that what the batch reads still holds when it saves.
    void EnsureCurrent() {
        FollowConfiguredPath();
        if (m_path.empty())
            return;
        if (m_batchDepth > 0 && !m_batchLock.IsOpen())
            LockFile(m_batchLock, false);
        if (!m_unsaved)
            ReadIfChanged();
    }

    // Before a change: takes the exclusive lock on the file, for this call (into `lock`) or for
    // the rest of the outermost batch, then reads the file again if another process replaced
    // it, so that the save that follows keeps that process's keys. ERROR_CANTWRITE when the
    // lock cannot be had, ERROR_BADDB when the file is there but is no store this one may replace.
    LONG BeginChange(FileDescriptor& lock) {
        if (m_batchDepth > 0 && m_batchStatus != ERROR_SUCCESS)
            return m_batchStatus;
        FollowConfiguredPath();
        if (m_path.empty())
            return ERROR_SUCCESS;
        FileDescriptor& held = m_batchDepth > 0 ? m_batchLock : lock;
        if (!held.IsOpen()) {
            if (const LONG status = LockFile(held, true); status != ERROR_SUCCESS)
                return status;
        }
        if (!m_unsaved)
            ReadIfChanged();
        return m_refusesChanges ? ERROR_BADDB : ERROR_SUCCESS;
    }

    // The key path an open handle or root stands for; false for an unknown handle.
    bool Resolve(HKEY key, KeyPath& path) const {
        if (const char16_t* root = RootName(key)) {
            path = {root};
            return true;
        }
        auto found = m_handles.find(reinterpret_cast<ULONG_PTR>(key));
        if (found == m_handles.end())
            return false;
        path = found->second;
        return true;
    }

    HKEY OpenHandle(const KeyPath& path) {
        const ULONG_PTR id = m_nextHandle++;
        m_handles[id] = path;
        return reinterpret_cast<HKEY>(id);
    }

    bool CloseHandle(HKEY key) { return m_handles.erase(reinterpret_cast<ULONG_PTR>(key)) == 1; }

    Key* Find(const KeyPath& path) {
        Key* key = &m_root;
        for (const auto& part : path) {
            auto found = key->children.find(part);
            if (found == key->children.end())
                return nullptr;
            key = found->second.get();
        }
        return key;
    }

    // Creates the missing keys of path; sets created when the last one is new.
    Key* Create(const KeyPath& path, bool& created) {
        Key* key = &m_root;
        created = false;
        for (const auto& part : path) {
            auto found = key->children.find(part);
            if (found == key->children.end()) {
                auto child = std::make_unique<Key>();
                child->name = part;
                found = key->children.emplace(part, std::move(child)).first;
                created = true;
            } else {
                created = false;
            }
            key = found->second.get();
        }
        return key;
    }

    bool Remove(const KeyPath& path) {
        if (path.size() < 2)
            return false;
        KeyPath parentPath(path.begin(), path.end() - 1);
        Key* parent = Find(parentPath);
        return parent != nullptr && parent->children.erase(path.back()) == 1;
    }

    // Opens a batch level for the calling thread (see Enter).
    void BeginBatch() {
        if (m_batchDepth++ == 0) {
            m_batchThread = std::this_thread::get_id();
            m_batchStatus = ERROR_SUCCESS;
        }
    }

    // Ends one batch level; the outermost saves when something changed inside the batch, or
    // undoes the batch when one of its changes failed on the way, then lets other processes have
    // the file again and other threads go on. Throws nothing, so the lock is always let go.
    LONG EndBatch() {
        if (m_batchDepth > 1) {
            --m_batchDepth;
            return ERROR_SUCCESS;
        }
        m_batchDepth = 0;
        LONG status = m_batchStatus;
        try {
            if (status != ERROR_SUCCESS)
                Undo(status);
            else if (m_unsaved)
                status = Save();
        } catch (...) {
            status = Undo(ERROR_NOT_ENOUGH_MEMORY);
        }
        m_batchStatus = ERROR_SUCCESS;
        m_batchLock.Reset();
        m_batchThread = std::thread::id();
        m_batchEnded.notify_all();
        return status;
    }

    // Undoes every change that is not in the file, and gives status back. The store forgets its
    // tree and reads the file again (in a batch, the file as the batch found it: the batch holds
    // its lock), so that no later save writes what failed; the batch fails with status from then
    // on. Reading may fail as well: the tree stays forgotten, and the next call reads the file. A
    // store without a file has nothing to read back and keeps what it holds.
    LONG Undo(LONG status) noexcept {
        m_unsaved = false;
        if (m_batchDepth > 0)
            m_batchStatus = status;
        if (m_path.empty())
            return status;
        Forget();
        try {
            ReadIfChanged();
        } catch (...) {
            Forget();
        }
        return status;
    }

    // Writes the whole tree to the temporary file beside the store and renames it over the store.
    // A save that fails undoes the change as well (see Undo); one that throws is undone by the
    // change that called it (see Change).
    LONG Save() {
        if (m_batchDepth > 0) {
            m_unsaved = true;
            return ERROR_SUCCESS;
        }
        m_unsaved = false;
        if (m_path.empty())
            return ERROR_SUCCESS;
        const LONG status = WriteFile();
        return status == ERROR_SUCCESS ? status : Undo(status);
    }

private:
    // Makes the folder that holds the file at path, with its parents; false when it cannot be had.
    static bool MakeFolderOf(const std::string& path) {
        const size_t slash = path.rfind('/');
        return slash == std::string::npos ||
               quarry::system::MakeFolders(slash == 0 ? "/" : path.substr(0, slash));
    }

    LONG WriteFile() {
        if (m_refusesChanges)
            return ERROR_BADDB;
        std::string target;
        if (!WriteTarget(m_path, target))
            return ERROR_CANTWRITE;
        struct stat old {};
        const bool replaces = stat(target.c_str(), &old) == 0;
        if (replaces && !S_ISREG(old.st_mode))
            return ERROR_BADDB;
        const std::string bytes = Text();
        if (!MakeFolderOf(m_path))
            return ERROR_CANTWRITE;
        // Every save holds the exclusive lock, so one temporary name serves them all, and whatever a
        // killed writer left there is replaced. A link planted in its place is removed, never followed.
        const std::string temporary = target + ".tmp";
        unlink(temporary.c_str());
        FileDescriptor file(
            open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!file.IsOpen())
            return ERROR_CANTWRITE;
        struct stat info {};
        const bool complete = (!replaces || KeepOwnerAndMode(file.Get(), old)) &&
                              WriteAll(file.Get(), bytes) && fsync(file.Get()) == 0 &&
                              fstat(file.Get(), &info) == 0;
        if (!complete || rename(temporary.c_str(), target.c_str()) != 0) {
            unlink(temporary.c_str());
            return ERROR_CANTWRITE;
        }
        // What this process wrote is what it holds: no need to read it back.
        KeepReadFile(file, FileStamp::Of(info));
        return ERROR_SUCCESS;
    }

    // The replacement keeps the old file's permissions, and its owner where this process may set
    // it (the owner first: a change of owner may clear mode bits).
    static bool KeepOwnerAndMode(int descriptor, const struct stat& old) {
        if (old.st_uid != geteuid() || old.st_gid != getegid())
            (void)!fchown(descriptor, old.st_uid, old.st_gid);
        return fchmod(descriptor, old.st_mode & 07777) == 0;
    }

    // The file's text: the header, then every key in name order, each line followed by its values.
    // The tree is walked with a list of its own, so that no depth of keys deepens the stack. Built in
    // a string, not a stream: a stream that runs out of memory stops short without a word, where
    // the string throws.
    std::string Text() const {
        struct Pending {
            const Key* key;
            std::string path;
        };
        std::vector<Pending> pending;
        auto pushChildren = [&pending](const Key& key, const std::string& prefix) {
            for (auto child = key.children.rbegin(); child != key.children.rend(); ++child)
                pending.push_back({child->second.get(), prefix + Escape(child->second->name)});
        };
        std::string text = kFileHeader;
        text += '\n';
        pushChildren(m_root, std::string());
        while (!pending.empty()) {
            const Pending next = std::move(pending.back());
            pending.pop_back();
            WriteKey(text, *next.key, next.path);
            pushChildren(*next.key, next.path + "\\");
        }
        return text;
    }

    static void WriteKey(std::string& text, const Key& key, const std::string& path) {
        text += "K " + path + '\n';
        for (const auto& entry : key.values) {
            const Value& value = entry.second;
            text += "V " + (value.name.empty() ? std::string("@") : "=" + Escape(value.name)) + ' ' +
                    std::to_string(value.type) + ' ';
            for (BYTE b : value.data) {
                text += kHexDigits[b >> 4];
                text += kHexDigits[b & 15];
            }
            text += '\n';
        }
    }

    // Another file than the one in use starts the store afresh (handles stay: they name paths).
    void FollowConfiguredPath() {
        const std::string path = RegistryFilePath();
        if (m_pathKnown && path == m_path)
            return;
        m_path = path;
        m_pathKnown = true;
        Forget();
        m_batchLock.Reset();
        m_unsaved = false;
    }

    void Forget() {
        m_root = Key();
        m_stamp.reset();
        m_refusesChanges = false;
        m_readFile.Reset();
    }

    // Waits for the exclusive lock on "<file>.lock", beside the file that saves replace. The lock
    // file stays: were it removed, a process still waiting on it would lock a file that the next
    // one no longer sees. No lock is made beside a target that is no regular file (a FIFO, a
    // device): ERROR_BADDB, as such a file is never replaced. Only a regular file is locked, and
    // opening it never waits: a FIFO or a device in its place fails the change (ERROR_CANTWRITE)
    // instead of hanging it.
    LONG LockFile(FileDescriptor& lock, bool makeFolders) const {
        if (makeFolders && !MakeFolderOf(m_path))
            return ERROR_CANTWRITE;
        std::string target;
        if (!WriteTarget(m_path, target))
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

    // Reads the file when it is not the version read last. Only a regular file is read, and
    // opening it never waits (a FIFO would block the open, so it is opened non-blocking). A file
    // that is anything else, cannot be read, or does not start with the header leaves the store
    // empty and refusing every change; one with damaged lines leaves what parsed, refusing every
    // change as well: replacing either would lose whatever the file holds.
    void ReadIfChanged() {
        FileDescriptor file(open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        const bool missing = !file.IsOpen() && (errno == ENOENT || errno == ENOTDIR);
        struct stat info {};
        if (!missing && (!file.IsOpen() || fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode))) {
            MarkUnreadable();
            return;
        }
        const FileStamp stamp = missing ? FileStamp() : FileStamp::Of(info);
        if (m_stamp == stamp)
            return;
        std::string text;
        const FileRead read = missing ? FileRead::Store : ReadStoreText(file.Get(), text);
        if (read == FileRead::Failed) {
            MarkUnreadable();
            return;
        }
        m_root = Key();
        const Reading reading = read == FileRead::OtherFile ? Reading::Unrecognised : Parse(text);
        m_refusesChanges = reading != Reading::Whole;
        KeepReadFile(file, stamp);
    }

    // The file read last stays open: while it does, its inode number cannot pass to another
    // file, so an equal stamp means the same file.
    void KeepReadFile(FileDescriptor& file, const FileStamp& stamp) {
        m_readFile.Reset(file.Release());
        m_stamp = stamp;
    }

    // Tried again at the next call: the fault may pass.
    void MarkUnreadable() {
        Forget();
        m_refusesChanges = true;
    }

    // How much of a file's text the store took in.
    enum class Reading { Whole, Damaged, Unrecognised };

    // Fills the empty tree from the file's text. Unrecognised when the text does not start with
    // the header (a file of blank lines or none is an empty store). Lines may end in CR LF, as a
    // Windows editor saves them, and blank lines (spaces and tabs at most) hold nothing, wherever
    // they are. A line that does not parse makes the file
    // damaged; the values after a key line that does not parse belong to no key.
    Reading Parse(const std::string& text) {
        std::istringstream lines(text);
        std::string line;
        auto nextLine = [&] {
            if (!std::getline(lines, line))
                return false;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        };
        do {
            if (!nextLine())
                return Reading::Whole;
        } while (IsBlank(line, 0, line.size()));
        if (line != kFileHeader)
            return Reading::Unrecognised;
        Key* current = nullptr;
        bool damaged = false;
        while (nextLine()) {
            if (IsBlank(line, 0, line.size()))
                continue;
            if (line.compare(0, 2, "K ") == 0) {
                current = LoadKey(line.substr(2));
                damaged = damaged || current == nullptr;
            } else if (line.compare(0, 2, "V ") == 0 && current != nullptr) {
                damaged = !LoadValue(*current, line.substr(2)) || damaged;
            } else {
                current = nullptr;
                damaged = true;
            }
        }
        return damaged ? Reading::Damaged : Reading::Whole;
    }

    // The key of a key line, created with the keys above it; null for a line that names no key
    // this store could hold (too deep, a bad name or an unknown root).
    Key* LoadKey(const std::string& escapedPath) {
        KeyPath path;
        size_t start = 0;
        while (start <= escapedPath.size()) {
            if (path.size() > kRegistryMaxDepth)
                return nullptr;
            size_t end = escapedPath.find('\\', start);
            if (end == std::string::npos)
                end = escapedPath.size();
            std::u16string part;
            // A key name never holds a backslash (it separates keys) or a NUL (no call could name it);
            // a file that escapes one in is damaged there.
            if (end == start || !Unescape(escapedPath.substr(start, end - start), part) || part.empty() ||
                part.size() > kRegistryMaxKeyName ||
                part.find_first_of(std::u16string(u"\\\0", 2)) != std::u16string::npos)
                return nullptr;
            path.push_back(part);
            start = end + 1;
        }
        if (path.empty() ||
            !(EqualNoCase(path[0], u"HKEY_CLASSES_ROOT") || EqualNoCase(path[0], u"HKEY_CURRENT_USER") ||
              EqualNoCase(path[0], u"HKEY_LOCAL_MACHINE")))
            return nullptr;
        bool created = false;
        return Create(path, created);
    }

    // Adds the value of a value line to key; false for a line that does not parse.
    static bool LoadValue(Key& key, const std::string& text) {
        std::istringstream fields(text);
        std::string name, hex, rest;
        unsigned long type = 0;
        if (!(fields >> name >> type))
            return false;
        fields >> hex;
        Value value;
        if (name != "@") {
            if (name.empty() || name[0] != '=' || !Unescape(name.substr(1), value.name))
                return false;
        }
        if (fields >> rest || hex.size() % 2 != 0 || type > 0xFFFFFFFFul)
            return false;
        value.type = static_cast<DWORD>(type);
        for (size_t i = 0; i < hex.size(); i += 2) {
            const int byte = HexNumber(hex, i, 2);
            if (byte < 0)
                return false;
            value.data.push_back(static_cast<BYTE>(byte));
        }
        key.values[value.name] = value;
        return true;
    }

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

// Runs one change under the store: `body` makes it and saves it. A throw anywhere in it (memory
// running out) undoes the change in memory, as a failed save does.
template <class Body> LONG Change(Body body) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    try {
        return body(store);
    } catch (...) {
        return store.Undo(ERROR_NOT_ENOUGH_MEMORY);
    }
}

// Appends the parts of "a\b\c" to parts; false for a part longer than a key name may be, or
// a key deeper below its root than the registry goes.
bool SplitPath(const std::u16string& text, KeyPath& parts) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\\', start);
        if (end == std::u16string::npos)
            end = text.size();
        if (end > start) {
            // parts holds the root as well: a key kRegistryMaxDepth levels below it is the last.
            if (end - start > kRegistryMaxKeyName || parts.size() > kRegistryMaxDepth)
                return false;
            parts.push_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return true;
}

std::u16string FromAnsi(LPCSTR text) {
    if (text == nullptr)
        return std::u16string();
    std::u16string out;
    for (size_t i = 0; text[i] != 0; ++i) {
        WCHAR unit = 0;
        MultiByteToWideChar(CP_ACP, 0, text + i, 1, &unit, 1);
        out += unit;
    }
    return out;
}

std::string ToAnsi(const std::u16string& text) {
    if (text.empty())
        return std::string();
    const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr,
                        nullptr);
    return out;
}

// The key path of key\subKey; the error when the handle or the name is bad.
LONG ResolveSub(Store& store, HKEY key, const std::u16string& subKey, KeyPath& path) {
    if (!store.Resolve(key, path))
        return ERROR_INVALID_HANDLE;
    return SplitPath(subKey, path) ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// The key an open handle stands for, the store brought up to date first (its mutex held): for a
// read, or with `changeLock` for a change (see Store::BeginChange). The error when the handle is
// bad, its key was deleted meanwhile, or the store takes no change.
LONG OpenedKey(Store& store, HKEY key, Key*& target, FileDescriptor* changeLock = nullptr) {
    KeyPath path;
    if (!store.Resolve(key, path))
        return ERROR_INVALID_HANDLE;
    if (changeLock == nullptr) {
        store.EnsureCurrent();
    } else if (const LONG status = store.BeginChange(*changeLock); status != ERROR_SUCCESS) {
        return status;
    }
    target = store.Find(path);
    return target != nullptr ? ERROR_SUCCESS : ERROR_BADKEY;
}

// A change of key\subKey: body(store, path) makes it once the change has begun (see Change and
// Store::BeginChange).
template <class Body> LONG ChangeAt(HKEY key, const std::u16string& subKey, Body body) {
    return Change([&](Store& store) {
        KeyPath path;
        FileDescriptor changeLock;
        LONG status = ResolveSub(store, key, subKey, path);
        if (status == ERROR_SUCCESS)
            status = store.BeginChange(changeLock);
        return status != ERROR_SUCCESS ? status : body(store, path);
    });
}

// A change of the key an open handle stands for: body(store, key) makes it.
template <class Body> LONG ChangeOpened(HKEY key, Body body) {
    return Change([&](Store& store) {
        FileDescriptor changeLock;
        Key* target = nullptr;
        const LONG status = OpenedKey(store, key, target, &changeLock);
        return status != ERROR_SUCCESS ? status : body(store, *target);
    });
}

LONG CreateKey(HKEY key, const std::u16string& subKey, PHKEY result, DWORD* disposition) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    return ChangeAt(key, subKey, [&](Store& store, const KeyPath& path) {
        // A handle whose own key was deleted meanwhile does not bring it back.
        KeyPath handlePath;
        store.Resolve(key, handlePath);
        if (handlePath.size() > 1 && store.Find(handlePath) == nullptr)
            return ERROR_BADKEY;
        // The handle comes first: nothing may fail after the save.
        const HKEY handle = store.OpenHandle(path);
        bool created = false;
        LONG status = ERROR_SUCCESS;
        try {
            store.Create(path, created);
            status = created ? store.Save() : ERROR_SUCCESS;
        } catch (...) {
            store.CloseHandle(handle);
            throw;
        }
        if (status != ERROR_SUCCESS) {
            store.CloseHandle(handle);
            return status;
        }
        if (disposition != nullptr)
            *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *result = handle;
        return status;
    });
}

LONG OpenKey(HKEY key, const std::u16string& subKey, PHKEY result) {
    if (result == nullptr)
        return ERROR_INVALID_PARAMETER;
    *result = nullptr;
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    store.EnsureCurrent();
    KeyPath path;
    const LONG status = ResolveSub(store, key, subKey, path);
    if (status != ERROR_SUCCESS)
        return status;
    if (store.Find(path) == nullptr)
        return ERROR_FILE_NOT_FOUND;
    *result = store.OpenHandle(path);
    return ERROR_SUCCESS;
}

LONG SetValue(HKEY key, const std::u16string& name, DWORD type, std::vector<BYTE> data) {
    if (IsStringType(type) && (data.size() < 2 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0)) {
        if (data.size() % 2 != 0)
            data.push_back(0);
        data.push_back(0);
        data.push_back(0);
    }
    return ChangeOpened(key, [&](Store& store, Key& target) {
        Value& value = target.values[name];
        if (value.name.empty())
            value.name = name;
        value.type = type;
        value.data = std::move(data);
        return store.Save();
    });
}

LONG QueryValue(HKEY key, const std::u16string& name, DWORD* type, std::vector<BYTE>& data) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    Key* target = nullptr;
    const LONG status = OpenedKey(store, key, target);
    if (status != ERROR_SUCCESS)
        return status;
    auto found = target->values.find(name);
    if (found == target->values.end())
        return ERROR_FILE_NOT_FOUND;
    if (type != nullptr)
        *type = found->second.type;
    data = found->second.data;
    return ERROR_SUCCESS;
}

// Hands data out under the Windows size protocol.
LONG GiveData(const std::vector<BYTE>& data, BYTE* out, DWORD* size) {
    if (out != nullptr && size == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (size == nullptr)
        return ERROR_SUCCESS;
    const DWORD needed = static_cast<DWORD>(data.size());
    if (out == nullptr) {
        *size = needed;
        return ERROR_SUCCESS;
    }
    if (*size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (needed != 0)
        std::memcpy(out, data.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

LONG DeleteKey(HKEY key, const std::u16string& subKey, bool tree) {
    return ChangeAt(key, subKey, [&](Store& store, const KeyPath& path) {
        Key* target = store.Find(path);
        if (target == nullptr)
            return ERROR_FILE_NOT_FOUND;
        if (tree && subKey.empty()) {
            target->children.clear();
            target->values.clear();
            return store.Save();
        }
        if (path.size() < 2)
            return ERROR_ACCESS_DENIED;
        if (!tree && !target->children.empty())
            return ERROR_ACCESS_DENIED;
        store.Remove(path);
        return store.Save();
    });
}

LONG DeleteValue(HKEY key, const std::u16string& name) {
    return ChangeOpened(key, [&](Store& store, Key& target) {
        if (target.values.erase(name) == 0)
            return ERROR_FILE_NOT_FOUND;
        return store.Save();
    });
}

LONG EnumKey(HKEY key, DWORD index, std::u16string& name) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    Key* target = nullptr;
    const LONG status = OpenedKey(store, key, target);
    if (status != ERROR_SUCCESS)
        return status;
    if (index >= target->children.size())
        return ERROR_NO_MORE_ITEMS;
    auto it = target->children.begin();
    std::advance(it, index);
    name = it->second->name;
    return ERROR_SUCCESS;
}

template <class Unit> LONG GiveName(const std::basic_string<Unit>& name, Unit* out, DWORD* length) {
    if (out == nullptr || length == nullptr)
        return ERROR_INVALID_PARAMETER;
    if (*length <= name.size()) {
        if (*length > 0)
            out[0] = 0;
        return ERROR_MORE_DATA;
    }
    std::copy(name.begin(), name.end(), out);
    out[name.size()] = 0;
    *length = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

} // namespace

RegistryBatch::RegistryBatch() {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    store.BeginBatch();
}

RegistryBatch::~RegistryBatch() {
    if (!m_finished)
        Finish();
}

LONG RegistryBatch::Finish() noexcept {
    if (m_finished)
        return ERROR_SUCCESS;
    m_finished = true;
    Store& store = Store::Instance();
    try {
        std::unique_lock<std::mutex> lock = store.Enter();
        return store.EndBatch();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

std::string RegistryFilePath() {
    const char* explicitPath = std::getenv("QUARRY_REGISTRY_FILE");
    if (explicitPath != nullptr && explicitPath[0] != 0)
        return explicitPath;
    char folder[MAX_PATH];
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK)
        return std::string();
    return std::string(folder) + "/zentrik/registry.dat";
}

LONG RegistryCreateKey(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    const LONG status = CreateKey(root, path, &key, nullptr);
    if (status == ERROR_SUCCESS)
        RegCloseKey(key);
    return status;
}

LONG RegistryWriteString(HKEY root, const std::u16string& path, const std::u16string& valueName,
                         const std::u16string& value) {
    HKEY key = nullptr;
    LONG status = CreateKey(root, path, &key, nullptr);
    if (status != ERROR_SUCCESS)
        return status;
    std::vector<BYTE> data(reinterpret_cast<const BYTE*>(value.c_str()),
                           reinterpret_cast<const BYTE*>(value.c_str() + value.size() + 1));
    status = SetValue(key, valueName, REG_SZ, std::move(data));
    RegCloseKey(key);
    return status;
}

bool RegistryReadString(HKEY root, const std::u16string& path, const std::u16string& valueName,
                        std::u16string& value) {
    HKEY key = nullptr;
    if (OpenKey(root, path, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    std::vector<BYTE> data;
    const LONG status = QueryValue(key, valueName, &type, data);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || !IsStringType(type))
        return false;
    value.assign(reinterpret_cast<const char16_t*>(data.data()), data.size() / 2);
    while (!value.empty() && value.back() == 0)
        value.pop_back();
    return true;
}

bool RegistryKeyExists(HKEY root, const std::u16string& path) {
    HKEY key = nullptr;
    if (OpenKey(root, path, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::vector<std::u16string> RegistrySubKeys(HKEY root, const std::u16string& path) {
    std::vector<std::u16string> names;
    HKEY key = nullptr;
    if (OpenKey(root, path, &key) != ERROR_SUCCESS)
        return names;
    std::u16string name;
    for (DWORD index = 0; EnumKey(key, index, name) == ERROR_SUCCESS; ++index)
        names.push_back(name);
    RegCloseKey(key);
    return names;
}

bool RegistryHasValues(HKEY root, const std::u16string& path) {
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    store.EnsureCurrent();
    KeyPath keyPath;
    if (ResolveSub(store, root, path, keyPath) != ERROR_SUCCESS)
        return false;
    Key* key = store.Find(keyPath);
    return key != nullptr && !key->values.empty();
}

LONG RegistryDeleteTree(HKEY root, const std::u16string& path) {
    return DeleteKey(root, path, true);
}

LONG RegistryDeleteValue(HKEY root, const std::u16string& path, const std::u16string& valueName) {
    HKEY key = nullptr;
    LONG status = OpenKey(root, path, &key);
    if (status != ERROR_SUCCESS)
        return status;
    status = DeleteValue(key, valueName);
    RegCloseKey(key);
    return status;
}

namespace {

// The wide and the narrow entry points share one body each: a name arrives as UTF-16 or in the
// ANSI code page and leaves in the caller's form.
std::u16string NameIn(LPCWSTR text) {
    return ToU16(text);
}
std::u16string NameIn(LPCSTR text) {
    return FromAnsi(text);
}
const std::u16string& NameOut(const std::u16string& name, WCHAR*) {
    return name;
}
std::string NameOut(const std::u16string& name, char*) {
    return ToAnsi(name);
}

// Runs `body`, answering ERROR_NOT_ENOUGH_MEMORY when it throws (no exception leaves an export).
template <class Body> LSTATUS Guarded(Body body) {
    try {
        return body();
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

template <class Char> LSTATUS CreateKeyEx(HKEY key, const Char* subKey, PHKEY result, DWORD* disposition) {
    return Guarded([&] { return CreateKey(key, NameIn(subKey), result, disposition); });
}

template <class Char> LSTATUS OpenKeyEx(HKEY key, const Char* subKey, PHKEY result) {
    return Guarded([&] { return OpenKey(key, NameIn(subKey), result); });
}

template <class Char> LSTATUS DeleteValueEx(HKEY key, const Char* valueName) {
    return Guarded([&] { return DeleteValue(key, NameIn(valueName)); });
}

// A key alone (`tree` false) must be named; a tree may be the key itself.
template <class Char> LSTATUS DeleteKeyEx(HKEY key, const Char* subKey, bool tree) {
    if (!tree && (subKey == nullptr || subKey[0] == 0))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&] { return DeleteKey(key, NameIn(subKey), tree); });
}

template <class Char>
LSTATUS EnumKeyEx(HKEY key, DWORD index, Char* name, DWORD* nameLength, Char* className, DWORD* classLength,
                  FILETIME* lastWriteTime) {
    return Guarded([&] {
        std::u16string found;
        const LONG status = EnumKey(key, index, found);
        if (status != ERROR_SUCCESS)
            return status;
        if (className != nullptr && classLength != nullptr && *classLength > 0)
            className[0] = 0;
        if (classLength != nullptr)
            *classLength = 0;
        if (lastWriteTime != nullptr)
            *lastWriteTime = FILETIME{0, 0};
        return GiveName(NameOut(found, name), name, nameLength);
    });
}

} // namespace

} // namespace quarry::com

using namespace quarry::com;

extern "C" {

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*,
                        PHKEY result, DWORD* disposition) {
    return CreateKeyEx(key, subKey, result, disposition);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, const SECURITY_ATTRIBUTES*,
                        PHKEY result, DWORD* disposition) {
    return CreateKeyEx(key, subKey, result, disposition);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM, PHKEY result) {
    return OpenKeyEx(key, subKey, result);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
    return OpenKeyEx(key, subKey, result);
}

LSTATUS RegCloseKey(HKEY key) {
    if (RootName(key) != nullptr)
        return ERROR_SUCCESS;
    Store& store = Store::Instance();
    std::unique_lock<std::mutex> lock = store.Enter();
    return store.CloseHandle(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0)
        return ERROR_INVALID_PARAMETER;
    try {
        std::vector<BYTE> bytes(data, data + (data ? dataSize : 0));
        return SetValue(key, ToU16(valueName), type, std::move(bytes));
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
    if (data == nullptr && dataSize != 0)
        return ERROR_INVALID_PARAMETER;
    try {
        std::vector<BYTE> bytes;
        if (IsStringType(type) && data != nullptr) {
            std::u16string wide;
            for (DWORD i = 0; i < dataSize; ++i) {
                WCHAR unit = 0;
                MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<const char*>(data) + i, 1, &unit, 1);
                wide += unit;
            }
            bytes.assign(reinterpret_cast<const BYTE*>(wide.data()),
                         reinterpret_cast<const BYTE*>(wide.data() + wide.size()));
        } else if (data != nullptr) {
            bytes.assign(data, data + dataSize);
        }
        return SetValue(key, FromAnsi(valueName), type, std::move(bytes));
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    try {
        std::vector<BYTE> bytes;
        const LONG status = QueryValue(key, ToU16(valueName), type, bytes);
        if (status != ERROR_SUCCESS)
            return status;
        return GiveData(bytes, data, dataSize);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, DWORD*, DWORD* type, BYTE* data, DWORD* dataSize) {
    try {
        std::vector<BYTE> bytes;
        DWORD valueType = 0;
        const LONG status = QueryValue(key, FromAnsi(valueName), &valueType, bytes);
        if (status != ERROR_SUCCESS)
            return status;
        if (type != nullptr)
            *type = valueType;
        if (IsStringType(valueType)) {
            std::u16string wide(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2);
            const std::string narrow = ToAnsi(wide);
            bytes.assign(narrow.begin(), narrow.end());
        }
        return GiveData(bytes, data, dataSize);
    } catch (...) {
        return ERROR_NOT_ENOUGH_MEMORY;
    }
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) {
    return DeleteValueEx(key, valueName);
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
    return DeleteValueEx(key, valueName);
}

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) {
    return DeleteKeyEx(key, subKey, false);
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
    return DeleteKeyEx(key, subKey, false);
}

LSTATUS RegDeleteTreeW(HKEY key, LPCWSTR subKey) {
    return DeleteKeyEx(key, subKey, true);
}

LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey) {
    return DeleteKeyEx(key, subKey, true);
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, DWORD* nameLength, DWORD*, LPWSTR className,
                      DWORD* classLength, FILETIME* lastWriteTime) {
    return EnumKeyEx(key, index, name, nameLength, className, classLength, lastWriteTime);
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, DWORD* nameLength, DWORD*, LPSTR className,
                      DWORD* classLength, FILETIME* lastWriteTime) {
    return EnumKeyEx(key, index, name, nameLength, className, classLength, lastWriteTime);
}

} // extern "C"
