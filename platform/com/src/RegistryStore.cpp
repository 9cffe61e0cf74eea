/*
 * Holds the process's one store and keeps its tree in step with the file. Each call takes the
 * mutex through Enter, then calls EnsureCurrent before a read or BeginChange before a change, and
 * a change ends in Save. Outside a batch, Save writes the file at once; inside one it only marks
 * the tree unsaved, and the outermost EndBatch either writes it or, after a failure, rereads the
 * file through Undo. The file read last stays open with its stamp, so an unchanged file is not
 * parsed again.
 */
#include "RegistryStore.h"

#include "RegistryHelpers.h"
#include "RegistryText.h"

#include <quarry/system/ShellFolders.h>

#include <cstdlib>
#include <new>

namespace quarry::com {
namespace registry {

Store& Store::Instance() {
    static Store store;
    return store;
}

std::unique_lock<std::mutex> Store::Enter() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_batchEnded.wait(lock,
                      [this] { return m_batchDepth == 0 || m_batchThread == std::this_thread::get_id(); });
    return lock;
}

void Store::EnsureCurrent() {
    FollowConfiguredPath();
    if (m_path.empty())
        return;
    // A batch that begins with reads takes its lock here, without making folders; a lock that
    // cannot be had is not reported to the read.
    if (m_batchDepth > 0 && !m_batchLock.IsOpen())
        LockFile(m_path, m_batchLock, false);
    // Rereading over the open batch's unsaved changes would lose them.
    if (!m_unsaved)
        ReadIfChanged();
}

LONG Store::BeginChange(FileDescriptor& lock) {
    if (m_batchDepth > 0 && m_batchStatus != ERROR_SUCCESS)
        return m_batchStatus;
    FollowConfiguredPath();
    if (m_path.empty())
        return ERROR_SUCCESS;
    FileDescriptor& held = m_batchDepth > 0 ? m_batchLock : lock;
    if (!held.IsOpen()) {
        if (const LONG status = LockFile(m_path, held, true); status != ERROR_SUCCESS)
            return status;
    }
    if (!m_unsaved)
        ReadIfChanged();
    return m_refusesChanges ? ERROR_BADDB : ERROR_SUCCESS;
}

bool Store::Resolve(HKEY key, KeyPath& path) const {
    // Roots are checked before the table, so they need no entry, and CloseHandle on a root returns
    // false.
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

HKEY Store::OpenHandle(const KeyPath& path) {
    // Handle numbers only rise from kFirstOpenHandle, and this counter never hands out a closed
    // one again.
    const ULONG_PTR id = m_nextHandle++;
    m_handles[id] = path;
    return reinterpret_cast<HKEY>(id);
}

bool Store::CloseHandle(HKEY key) {
    return m_handles.erase(reinterpret_cast<ULONG_PTR>(key)) == 1;
}

void Store::BeginBatch() {
    if (m_batchDepth++ == 0) {
        m_batchThread = std::this_thread::get_id();
        m_batchStatus = ERROR_SUCCESS;
    }
}

LONG Store::EndBatch() {
    if (m_batchDepth > 1) {
        --m_batchDepth;
        return m_batchStatus;
    }
    // The depth reaches zero before Save, as Save inside a batch would only mark the tree unsaved
    // again.
    m_batchDepth = 0;
    LONG status = m_batchStatus;
    try {
        if (status != ERROR_SUCCESS)
            Undo(status);
        else if (m_unsaved)
            status = Save();
    } catch (...) {
        // What Save throws, such as running out of memory while building the text, is reported as
        // ERROR_NOT_ENOUGH_MEMORY, with the tree read back from the file.
        status = Undo(ERROR_NOT_ENOUGH_MEMORY);
    }
    m_batchStatus = ERROR_SUCCESS;
    // Closing the batch lock lets other processes change the file; notify_all then wakes the
    // threads waiting in Enter.
    m_batchLock.Reset();
    m_batchThread = std::thread::id();
    m_batchEnded.notify_all();
    return status;
}

void Store::FailOwnBatch(LONG status) noexcept {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Only the first failure of a batch is kept; later ones leave its status alone.
    if (m_batchDepth > 0 && m_batchThread == std::this_thread::get_id() && m_batchStatus == ERROR_SUCCESS)
        Undo(status);
}

LONG Store::Undo(LONG status) noexcept {
    m_unsaved = false;
    if (m_batchDepth > 0)
        m_batchStatus = status;
    if (m_path.empty())
        return status;
    // Forget clears the stamp, so ReadIfChanged parses the file even when it is unchanged since
    // the last read.
    Forget();
    try {
        ReadIfChanged();
    } catch (...) {
        Forget();
    }
    return status;
}

LONG Store::Save() {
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

LONG Store::WriteFile() {
    if (m_refusesChanges)
        return ERROR_BADDB;
    FileDescriptor file;
    FileStamp stamp;
    const auto text = [this] { return StoreText(m_root); };
    const LONG status = SaveFile(m_path, text, file, stamp);
    // What this process wrote is what it holds: no need to read it back.
    if (status == ERROR_SUCCESS)
        KeepReadFile(file, stamp);
    return status;
}

void Store::FollowConfiguredPath() {
    const std::string path = RegistryFilePath();
    if (m_pathKnown && path == m_path)
        return;
    m_path = path;
    m_pathKnown = true;
    Forget();
    m_batchLock.Reset();
    m_unsaved = false;
}

void Store::Forget() {
    m_root = Key();
    m_stamp.reset();
    m_refusesChanges = false;
    m_readFile.Reset();
}

void Store::ReadIfChanged() {
    FileDescriptor file;
    FileStamp stamp;
    const FileOpen opened = OpenForRead(m_path, file, stamp);
    if (opened == FileOpen::Unreadable) {
        MarkUnreadable();
        return;
    }
    if (m_stamp == stamp)
        return;
    std::string text;
    // A missing file is read as empty text, which parses as a whole, empty store, so a change may
    // create the file.
    const FileRead read = opened == FileOpen::Missing ? FileRead::Store : ReadStoreText(file.Get(), text);
    if (read == FileRead::Failed) {
        MarkUnreadable();
        return;
    }
    // Read into a tree of its own: memory running out on the way leaves the store as it was, still
    // stamped with the version before, so that the next call reads the file again.
    Key root;
    const Reading reading = read == FileRead::OtherFile ? Reading::Unrecognised : ParseStoreText(text, root);
    m_root = std::move(root);
    m_refusesChanges = reading != Reading::Whole;
    KeepReadFile(file, stamp);
}

void Store::KeepReadFile(FileDescriptor& file, const FileStamp& stamp) {
    // Reset closes the file kept before, so only the version read last stays open.
    m_readFile.Reset(file.Release());
    m_stamp = stamp;
}

void Store::MarkUnreadable() {
    Forget();
    m_refusesChanges = true;
}

} // namespace registry

std::string RegistryFilePath() {
    const char* explicitPath = std::getenv("QUARRY_REGISTRY_FILE");
    // A non-empty QUARRY_REGISTRY_FILE overrides the default location.
    if (explicitPath != nullptr && explicitPath[0] != 0)
        return explicitPath;
    char folder[MAX_PATH];
    const HRESULT found = SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, folder);
    if (found == E_OUTOFMEMORY)
        throw std::bad_alloc();
    // Any other failure leaves no location, and the store lives in memory.
    if (found != S_OK)
        return std::string();
    return std::string(folder) + "/zentrik/registry.dat";
}

} // namespace quarry::com
