// Advise holders: lists of sinks a control tells about data changes, saves, renames and closes.
#include "quarry/com/ComObjectImpl.h"

#include <utility>
#include <vector>

namespace {

struct Connection {
    DWORD cookie;
    ComPtr<IAdviseSink> sink;
    FORMATETC format;
    DWORD advf;
};

class ConnectionList {
public:
    HRESULT Add(IAdviseSink* sink, const FORMATETC& format, DWORD advf, DWORD* cookie) {
        if (sink == nullptr || cookie == nullptr)
            return E_INVALIDARG;
        try {
            sink->AddRef();
            m_connections.push_back(Connection{m_next, ComPtr<IAdviseSink>(sink), format, advf});
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        *cookie = m_next++;
        return S_OK;
    }
    HRESULT Remove(DWORD cookie) {
        for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
            if (it->cookie == cookie) {
                m_connections.erase(it);
                return S_OK;
            }
        }
        return OLE_E_NOCONNECTION;
    }
    // A copy, so a sink may unadvise while it is being called.
    std::vector<Connection> Snapshot() const { return m_connections; }

private:
    std::vector<Connection> m_connections;
    DWORD m_next = 1;
};

class OleAdviseHolder final : public ComObjectImpl<IOleAdviseHolder> {
public:
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink* sink, DWORD* cookie) override {
        return m_list.Add(sink, FORMATETC{}, 0, cookie);
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return m_list.Remove(cookie); }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** enumerator) override {
        if (enumerator != nullptr)
            *enumerator = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SendOnRename(IMoniker* moniker) override {
        for (auto& connection : m_list.Snapshot())
            connection.sink->OnRename(moniker);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendOnSave() override {
        for (auto& connection : m_list.Snapshot())
            connection.sink->OnSave();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SendOnClose() override {
        for (auto& connection : m_list.Snapshot())
            connection.sink->OnClose();
        return S_OK;
    }

private:
    ConnectionList m_list;
};

class DataAdviseHolder final : public ComObjectImpl<IDataAdviseHolder> {
public:
    HRESULT STDMETHODCALLTYPE Advise(IDataObject* data, FORMATETC* format, DWORD advf, IAdviseSink* sink,
                                     DWORD* cookie) override {
        if (format == nullptr)
            return E_INVALIDARG;
        HRESULT hr = m_list.Add(sink, *format, advf, cookie);
        if (SUCCEEDED(hr) && data != nullptr && (advf & ADVF_PRIMEFIRST))
            Notify(data, m_list.Snapshot().back());
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override { return m_list.Remove(cookie); }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA** enumerator) override {
        if (enumerator != nullptr)
            *enumerator = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SendOnDataChange(IDataObject* data, DWORD, DWORD) override {
        if (data == nullptr)
            return E_INVALIDARG;
        for (auto& connection : m_list.Snapshot()) {
            Notify(data, connection);
            if (connection.advf & ADVF_ONLYONCE)
                m_list.Remove(connection.cookie);
        }
        return S_OK;
    }

private:
    // Tells the sink of the change with an empty medium: the sink asks the data object for the
    // data it wants, so no medium is made here that nobody frees.
    static void Notify(IDataObject*, Connection& connection) {
        STGMEDIUM medium{};
        FORMATETC format = connection.format;
        connection.sink->OnDataChange(&format, &medium);
    }

    ConnectionList m_list;
};

} // namespace

extern "C" {

HRESULT CreateOleAdviseHolder(IOleAdviseHolder** holder) {
    if (holder == nullptr)
        return E_INVALIDARG;
    *holder = new (std::nothrow) OleAdviseHolder();
    return *holder ? S_OK : E_OUTOFMEMORY;
}

HRESULT CreateDataAdviseHolder(IDataAdviseHolder** holder) {
    if (holder == nullptr)
        return E_INVALIDARG;
    *holder = new (std::nothrow) DataAdviseHolder();
    return *holder ? S_OK : E_OUTOFMEMORY;
}

} // extern "C"
