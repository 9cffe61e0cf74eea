// In-memory streams and a minimal in-memory storage of named streams.
#include "ComText.h"
#include "quarry/com/ComObjectImpl.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace quarry::com {
namespace {

using Bytes = std::vector<BYTE>;

// Streams larger than this are refused (the size fields are 32-bit in places).
constexpr ULONGLONG kMaxStreamSize = 0x7FFFFFFFull;

// The copy, terminator included, is allocated with CoTaskMemAlloc and belongs to the caller, who
// frees it with CoTaskMemFree. With STATFLAG_NONAME, pwcsName stays null and the call succeeds.
HRESULT GiveName(const std::u16string& name, STATSTG& stat, DWORD flags) {
    stat.pwcsName = nullptr;
    if (flags & STATFLAG_NONAME)
        return S_OK;
    auto* copy = static_cast<OLECHAR*>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
    if (copy == nullptr)
        return STG_E_INSUFFICIENTMEMORY;
    std::memcpy(copy, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
    stat.pwcsName = copy;
    return S_OK;
}

// The byte buffer is shared through shared_ptr with clones and with other streams opened on the
// same storage entry. Each object has its own position, so a write through one is seen by all of
// them, but a seek is not.
class MemoryStream final : public ComObjectImpl<IStream> {
public:
    MemoryStream(std::shared_ptr<Bytes> data, std::u16string name)
        : m_data(std::move(data)), m_name(std::move(name)) {}

    // Example: with 10 bytes, position 8 and count 5, n is 2 and the position becomes 10. A
    // position past the end reads 0 bytes and still returns S_OK.
    HRESULT STDMETHODCALLTYPE Read(void* buffer, ULONG count, ULONG* read) override {
        if (buffer == nullptr && count != 0)
            return STG_E_INVALIDPOINTER;
        const ULONGLONG size = m_data->size();
        const ULONGLONG available = m_position < size ? size - m_position : 0;
        const ULONG n = static_cast<ULONG>(available < count ? available : count);
        if (n != 0)
            std::memcpy(buffer, m_data->data() + m_position, n);
        m_position += n;
        if (read != nullptr)
            *read = n;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE Write(const void* buffer, ULONG count, ULONG* written) override {
        if (written != nullptr)
            *written = 0;
        if (buffer == nullptr && count != 0)
            return STG_E_INVALIDPOINTER;
        // This cannot overflow: Seek and Write keep the position at or below kMaxStreamSize, and
        // count is at most a 32-bit value.
        const ULONGLONG end = m_position + count;
        if (end > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        try {
            // Growing zero-fills any gap: writing at position 20 of a 10-byte stream leaves bytes
            // 10 to 19 as zero. A failed resize leaves both the data and the position unchanged.
            if (end > m_data->size())
                m_data->resize(static_cast<size_t>(end));
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        if (count != 0)
            std::memcpy(m_data->data() + m_position, buffer, count);
        m_position = end;
        if (written != nullptr)
            *written = count;
        return S_OK;
    }

    // The new position is base plus move. Example: with 100 bytes, STREAM_SEEK_END and move -10,
    // the position becomes 90. Positions past the end are allowed up to kMaxStreamSize, and a
    // refused seek leaves the position unchanged.
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* newPosition) override {
        long long base = 0;
        switch (origin) {
        case STREAM_SEEK_SET:
            base = 0;
            break;
        case STREAM_SEEK_CUR:
            base = static_cast<long long>(m_position);
            break;
        case STREAM_SEEK_END:
            base = static_cast<long long>(m_data->size());
            break;
        default:
            return STG_E_INVALIDFUNCTION;
        }
        // The upper bound is tested by subtraction, so a large positive move cannot overflow base
        // + move.
        if ((move.QuadPart > 0 && base > static_cast<long long>(kMaxStreamSize) - move.QuadPart) ||
            base + move.QuadPart < 0)
            return STG_E_INVALIDFUNCTION;
        m_position = static_cast<ULONGLONG>(base + move.QuadPart);
        if (newPosition != nullptr)
            newPosition->QuadPart = m_position;
        return S_OK;
    }

    // The position does not move. After the stream shrinks below the position, Read returns 0
    // bytes and Write zero-fills back up to the position.
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
        if (size.QuadPart > kMaxStreamSize)
            return STG_E_MEDIUMFULL;
        try {
            m_data->resize(static_cast<size_t>(size.QuadPart));
        } catch (...) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }

    // Copies with a single Write on the target. n is at most the size, which is at most
    // kMaxStreamSize, so the ULONG cast keeps its value. read reports the bytes taken and written
    // what the target accepted; the target's HRESULT comes back after the position has moved.
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER count, ULARGE_INTEGER* read,
                                     ULARGE_INTEGER* written) override {
        if (target == nullptr)
            return STG_E_INVALIDPOINTER;
        const ULONGLONG size = m_data->size();
        const ULONGLONG available = m_position < size ? size - m_position : 0;
        const ULONGLONG n = available < count.QuadPart ? available : count.QuadPart;
        ULONG done = 0;
        HRESULT hr = S_OK;
        if (n != 0)
            hr = target->Write(m_data->data() + m_position, static_cast<ULONG>(n), &done);
        m_position += n;
        if (read != nullptr)
            read->QuadPart = n;
        if (written != nullptr)
            written->QuadPart = done;
        return hr;
    }

    // There is no backing store, so committing and reverting have nothing to do.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_data->size();
        stat->grfMode = STGM_READWRITE;
        return GiveName(m_name, *stat, flags);
    }

    // The clone shares the buffer and starts at this stream's position; from then on the two
    // positions move apart.
    HRESULT STDMETHODCALLTYPE Clone(IStream** clone) override {
        if (clone == nullptr)
            return STG_E_INVALIDPOINTER;
        *clone = nullptr;
        MemoryStream* copy = nullptr;
        try {
            copy = new MemoryStream(m_data, m_name);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        copy->m_position = m_position;
        *clone = copy;
        return S_OK;
    }

private:
    std::shared_ptr<Bytes> m_data;
    std::u16string m_name;
    ULONGLONG m_position = 0;
};

// Keys compare without regard to case, so "Data" and "DATA" name the same stream.
struct NoCaseLess {
    bool operator()(const std::u16string& a, const std::u16string& b) const { return LessNoCase(a, b); }
};

// A flat set of named streams. Substorages, copying, moving, renaming and enumeration return
// STG_E_INVALIDFUNCTION, while the times, state bits, Commit and Revert calls succeed without
// doing anything.
class MemoryStorage final : public ComObjectImpl<IStorage> {
public:
    HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* name, DWORD mode, DWORD, DWORD,
                                           IStream** stream) override {
        try {
            std::u16string key;
            HRESULT hr = CheckStreamCall(name, stream, key);
            if (FAILED(hr))
                return hr;
            auto found = m_streams.find(key);
            // Without STGM_CREATE an existing name is refused. With it, the entry gets a fresh
            // empty buffer, and streams already open keep the old buffer through their own
            // references.
            if (found != m_streams.end() && !(mode & STGM_CREATE))
                return STG_E_FILEALREADYEXISTS;
            // Everything is made before the storage changes, so that a failure replaces no stream.
            auto data = std::make_shared<Bytes>();
            ComPtr<IStream> created(new MemoryStream(data, key));
            // Replacing an entry keeps the map key's existing spelling, while the new stream is
            // named with the spelling just given.
            if (found != m_streams.end())
                found->second = data;
            else
                m_streams.emplace(std::move(key), data);
            *stream = created.Detach();
        } catch (...) {
            // Exceptions from the name conversion or the allocations land here. Nothing in the map
            // has changed if the failure came before the assignment or emplace.
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* name, void*, DWORD, DWORD,
                                         IStream** stream) override {
        try {
            std::u16string key;
            HRESULT hr = CheckStreamCall(name, stream, key);
            if (FAILED(hr))
                return hr;
            // Each open makes a new stream at position 0 on the entry's shared buffer. The mode
            // arguments are ignored.
            auto found = m_streams.find(key);
            if (found == m_streams.end())
                return STG_E_FILENOTFOUND;
            *stream = new MemoryStream(found->second, found->first);
        } catch (...) {
            return STG_E_INSUFFICIENTMEMORY;
        }
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR*, DWORD, DWORD, DWORD,
                                            IStorage** storage) override {
        if (storage != nullptr)
            *storage = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR*, IStorage*, DWORD, SNB, DWORD,
                                          IStorage** storage) override {
        if (storage != nullptr)
            *storage = nullptr;
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(DWORD, const IID*, SNB, IStorage*) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR*, IStorage*, const OLECHAR*, DWORD) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnumElements(DWORD, void*, DWORD, IEnumSTATSTG** enumerator) override {
        if (enumerator != nullptr)
            *enumerator = nullptr;
        return STG_E_INVALIDFUNCTION;
    }

    HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* name) override {
        try {
            std::u16string key;
            HRESULT hr = CheckName(name, key);
            if (FAILED(hr))
                return hr;
            // Open streams keep the erased bytes alive through their own references.
            return m_streams.erase(key) == 1 ? S_OK : STG_E_FILENOTFOUND;
        } catch (...) {
            return STG_E_INSUFFICIENTMEMORY;
        }
    }

    HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR*, const OLECHAR*) override {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR*, const FILETIME*, const FILETIME*,
                                              const FILETIME*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) override {
        m_clsid = clsid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetStateBits(DWORD, DWORD) override { return S_OK; }

    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD flags) override {
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STORAGE;
        stat->grfMode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
        stat->clsid = m_clsid;
        return GiveName(u"", *stat, flags);
    }

private:
    // What CreateStream and OpenStream check first: a place for the stream (cleared) and a valid
    // name, whose key comes back in key.
    static HRESULT CheckStreamCall(const OLECHAR* name, IStream** stream, std::u16string& key) {
        if (stream == nullptr)
            return STG_E_INVALIDPOINTER;
        *stream = nullptr;
        return CheckName(name, key);
    }

    // Element names: 1 to 31 characters, none of '\', '/', ':' or '!'.
    static HRESULT CheckName(const OLECHAR* name, std::u16string& key) {
        if (name == nullptr)
            return STG_E_INVALIDPOINTER;
        key = ToU16(name);
        // Example: "a/b" and any name of 32 or more characters are refused with STG_E_INVALIDNAME.
        if (key.empty() || key.size() > 31 || key.find_first_of(u"\\/:!") != std::u16string::npos)
            return STG_E_INVALIDNAME;
        return S_OK;
    }

    // Names map to their buffers. MemoryStream objects hold the same shared_ptr, so a buffer lives
    // as long as its entry or any stream on it.
    std::map<std::u16string, std::shared_ptr<Bytes>, NoCaseLess> m_streams;
    CLSID m_clsid = CLSID_NULL;
};

} // namespace
} // namespace quarry::com

extern "C" {

// Only a null handle is accepted, and the result is always a new empty, unnamed stream. The BOOL
// argument is ignored.
HRESULT CreateStreamOnHGlobal(HGLOBAL hGlobal, BOOL, IStream** stream) {
    if (stream == nullptr)
        return E_POINTER;
    *stream = nullptr;
    if (hGlobal != nullptr)
        return E_INVALIDARG;
    try {
        *stream = new quarry::com::MemoryStream(std::make_shared<std::vector<BYTE>>(), std::u16string());
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Uses nothrow new, so a failed allocation gives E_OUTOFMEMORY instead of an exception.
HRESULT CreateMemoryStorage(IStorage** storage) {
    if (storage == nullptr)
        return E_POINTER;
    *storage = new (std::nothrow) quarry::com::MemoryStorage();
    return *storage ? S_OK : E_OUTOFMEMORY;
}

} // extern "C"
