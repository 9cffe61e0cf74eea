// Connection points of the control: a list of advised sinks for one outgoing interface, and the
// enumerators a host walks. The control never calls the sinks (it fires no event and sends no
// property change); hosts still connect to both points as they do with any control.
#pragma once

#include <quarry/com/ComObjectImpl.h>
#include <quarry/com/OleControl.h>

#include <vector>

namespace quarrywidget {

class ConnectionPoint final : public IConnectionPoint {
public:
    // `owner` is the container whose reference count this point shares; `iid` the sink interface.
    ConnectionPoint(IConnectionPointContainer* owner, const IID& iid);
    ~ConnectionPoint();
    ConnectionPoint(const ConnectionPoint&) = delete;
    ConnectionPoint& operator=(const ConnectionPoint&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* pIID) override;
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD dwCookie) override;
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** ppEnum) override;

    // Drops every connection (the control's final release).
    void UnadviseAll();

    const IID& Iid() const { return m_iid; }

private:
    IConnectionPointContainer* m_owner;
    IID m_iid;
    struct Connection {
        ComPtr<IUnknown> sink; // queried for the sink interface
        DWORD cookie;
    };
    DWORD m_nextCookie = 1;
    std::vector<Connection> m_connections;
};

// An enumerator over a snapshot of connection points (each held by one reference).
HRESULT CreateConnectionPointEnumerator(IConnectionPoint* const* points, ULONG count,
                                        IEnumConnectionPoints** ppEnum);

} // namespace quarrywidget
