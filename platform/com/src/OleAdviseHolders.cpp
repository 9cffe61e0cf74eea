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
    // Calls `tell` with each connection, from a copy of the list, so that a sink may unadvise while
    // it is being called. E_OUTOFMEMORY, with no sink told, when the copy cannot be made.
    template <class Tell> HRESULT ForEach(Tell tell) const {
        std::vector<Connection> copy;
        try {
            copy = m_connections;
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        for (Connection& connection : copy)
            tell(connection);
        return S_OK;
    }
    Connection* Last() { return m_connections.empty() ? nullptr : &m_connections.back(); }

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
        return m_list.ForEach([moniker](Connection& connection) { connection.sink->OnRename(moniker); });
    }
    HRESULT STDMETHODCALLTYPE SendOnSave() override {
        return m_list.ForEach([](Connection& connection) { connection.sink->OnSave(); });
    }
    HRESULT STDMETHODCALLTYPE SendOnClose() override {
        return m_list.ForEach([](Connection& connection) { connection.sink->OnClose(); });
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
        if (SUCCEEDED(hr) && data != nullptr && (advf & ADVF_PRIMEFIRST)) {
            // A copy: the sink may unadvise while it is told.
            Connection added = *m_list.Last();
            Notify(data, added);
        }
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
        return m_list.ForEach([&](Connection& connection) {
            Notify(data, connection);
            if (connection.advf & ADVF_ONLYONCE)
                m_list.Remove(connection.cookie);
        });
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
