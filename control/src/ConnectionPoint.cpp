/*
 * Keeps the sinks that hosts advise for one outgoing interface, and lets hosts walk those sinks
 * and the container's points through snapshot enumerators. A ConnectionPoint has no reference
 * count of its own: AddRef and Release go to the owning container, so holding the point holds the
 * container. Advise queries each sink for the point's interface and files it under a cookie
 * counted up from 1. Unadvise and UnadviseAll take sinks out of the list before releasing them.
 * Enumerators copy their elements and hold one reference per element, so a later Advise or
 * Unadvise leaves an enumerator's walk as it was.
 */
#include "ConnectionPoint.h"

#include <quarry/com/ComObjectImpl.h>

#include <utility>

namespace quarrywidget {

namespace {

// A new enumerator over a copy of the `count` elements, standing at `position`, for the caller, or
// the reason there is none. The copy is made inside the try: it allocates as much as the object.
template <class Enumerator, class Interface, class Element>
HRESULT NewEnumerator(const Element* elements, size_t count, Interface** ppEnum, ULONG position = 0) {
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    // Either the vector copy or the enumerator's own allocations may throw; both become
    // E_OUTOFMEMORY with *ppEnum left null.
    try {
        *ppEnum = new Enumerator(std::vector<Element>(elements, elements + count), position);
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// Enumerators over a snapshot: each element holds one reference released with the enumerator.
template <class Interface, class Element> class SnapshotEnumerator final : public ComObjectImpl<Interface> {
public:
    // m_held holds one reference on each element's IUnknown, so copied points or sinks outlive an
    // Unadvise until the enumerator goes.
    explicit SnapshotEnumerator(std::vector<Element> elements, ULONG position = 0)
        : m_elements(std::move(elements)), m_position(position) {
        m_held.reserve(m_elements.size());
        for (const Element& element : m_elements)
            m_held.push_back(ComPtr<IUnknown>::Share(Unknown(element)));
    }

    // fetched may be null only when at most one element is asked for. Each element handed out gets
    // its own AddRef for the caller; for CONNECTDATA that is pUnk. Example: 5 elements at position
    // 3, Next(4) copies two, sets *fetched to 2 and returns S_FALSE.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, Element* out, ULONG* fetched) override {
        if (!out || (count > 1 && !fetched))
            return E_POINTER;
        ULONG done = 0;
        while (done < count && m_position < m_elements.size()) {
            out[done] = m_elements[m_position++];
            Unknown(out[done])->AddRef();
            ++done;
        }
        if (fetched)
            *fetched = done;
        return done == count ? S_OK : S_FALSE;
    }
    // Skipping past the end parks the position at the end: with 5 elements at position 3, Skip(2)
    // gives S_OK and position 5, while Skip(3) gives S_FALSE and also position 5.
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        const size_t left = m_elements.size() - m_position;
        if (count > left) {
            m_position = static_cast<ULONG>(m_elements.size());
            return S_FALSE;
        }
        m_position += count;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        m_position = 0;
        return S_OK;
    }
    // The clone copies the snapshot and takes its own references at the same position, so the two
    // enumerators then move independently.
    HRESULT STDMETHODCALLTYPE Clone(Interface** ppEnum) override {
        return NewEnumerator<SnapshotEnumerator>(m_elements.data(), m_elements.size(), ppEnum, m_position);
    }

private:
    // Unknown picks the IUnknown that carries the reference: the point itself, or the sink inside
    // a CONNECTDATA.
    static IUnknown* Unknown(IConnectionPoint* point) { return point; }
    static IUnknown* Unknown(const CONNECTDATA& data) { return data.pUnk; }

    std::vector<Element> m_elements;
    std::vector<ComPtr<IUnknown>> m_held;
    ULONG m_position;
};

using ConnectionPointEnumerator = SnapshotEnumerator<IEnumConnectionPoints, IConnectionPoint*>;
using ConnectionEnumerator = SnapshotEnumerator<IEnumConnections, CONNECTDATA>;

} // namespace

ConnectionPoint::ConnectionPoint(IConnectionPointContainer* owner, const IID& iid)
    : m_owner(owner), m_iid(iid) {}

// Any sinks still advised are released when the point goes.
ConnectionPoint::~ConnectionPoint() {
    UnadviseAll();
}

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
        *ppv = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// Sharing the container's count means a point handed out by QueryInterface or an enumerator keeps
// the whole container alive.
ULONG ConnectionPoint::AddRef() {
    return m_owner->AddRef();
}

ULONG ConnectionPoint::Release() {
    return m_owner->Release();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    return GiveValue(pIID, m_iid);
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (!ppCPC)
        return E_POINTER;
    m_owner->AddRef();
    *ppCPC = m_owner;
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (!pdwCookie)
        return E_POINTER;
    *pdwCookie = 0;
    if (!pUnkSink)
        return E_POINTER;
    ComPtr<IUnknown> sink;
    // The sink is held through the interface it gives for m_iid, not through the IUnknown passed
    // in. A sink that lacks that interface, or that reports success with a null pointer, cannot
    // connect.
    if (FAILED(pUnkSink->QueryInterface(m_iid, sink.ReceiveVoid())) || !sink)
        return CONNECT_E_CANNOTCONNECT;
    // Cookies start at 1, so the 0 written on failure is never a live cookie. A failed push only
    // skips a number.
    const DWORD cookie = m_nextCookie++;
    try {
        m_connections.push_back(Connection{std::move(sink), cookie});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
    for (auto it = m_connections.begin(); it != m_connections.end(); ++it) {
        if (it->cookie == dwCookie) {
            // Out of the list before the sink hears of its release, which may call back in.
            const ComPtr<IUnknown> sink = std::move(it->sink);
            m_connections.erase(it);
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (!ppEnum)
        return E_POINTER;
    *ppEnum = nullptr;
    // These entries borrow the sinks' pointers; the enumerator built from them takes its own
    // references.
    std::vector<CONNECTDATA> connections;
    try {
        for (const Connection& connection : m_connections)
            connections.push_back(CONNECTDATA{connection.sink.Get(), connection.cookie});
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return NewEnumerator<ConnectionEnumerator>(connections.data(), connections.size(), ppEnum);
}

void ConnectionPoint::UnadviseAll() {
    // The list is emptied before the sinks hear of their release, which may call back in.
    std::vector<Connection> connections;
    connections.swap(m_connections);
}

HRESULT CreateConnectionPointEnumerator(IConnectionPoint* const* points, ULONG count,
                                        IEnumConnectionPoints** ppEnum) {
    return NewEnumerator<ConnectionPointEnumerator>(points, count, ppEnum);
}

} // namespace quarrywidget
