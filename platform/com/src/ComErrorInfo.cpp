// Per-thread error information: the object CreateErrorInfo makes, and the thread's slot that
// SetErrorInfo fills and GetErrorInfo empties. The slot releases its object when the thread ends.
#include "ComText.h"
#include "quarry/com/ComObjectImpl.h"

#include <quarry/system/ThreadSlot.h>

#include <string>

namespace {

using quarry::com::MakeBstr;
using quarry::com::ToU16;

class ErrorInfo final : public ComObjectImpl<IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT STDMETHODCALLTYPE GetGUID(GUID* guid) override {
        if (guid == nullptr)
            return E_INVALIDARG;
        *guid = m_guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetSource(BSTR* source) override { return Give(m_source, source); }
    HRESULT STDMETHODCALLTYPE GetDescription(BSTR* description) override {
        return Give(m_description, description);
    }
    HRESULT STDMETHODCALLTYPE GetHelpFile(BSTR* helpFile) override { return Give(m_helpFile, helpFile); }
    HRESULT STDMETHODCALLTYPE GetHelpContext(DWORD* context) override {
        if (context == nullptr)
            return E_INVALIDARG;
        *context = m_helpContext;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetGUID(REFGUID guid) override {
        m_guid = guid;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSource(LPOLESTR source) override { return Keep(source, m_source); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPOLESTR description) override {
        return Keep(description, m_description);
    }
    HRESULT STDMETHODCALLTYPE SetHelpFile(LPOLESTR helpFile) override { return Keep(helpFile, m_helpFile); }
    HRESULT STDMETHODCALLTYPE SetHelpContext(DWORD context) override {
        m_helpContext = context;
        return S_OK;
    }

private:
    // A null text reads back as a null BSTR, as it was never set.
    static HRESULT Give(const std::u16string* text, BSTR* out) {
        if (out == nullptr)
            return E_INVALIDARG;
        *out = nullptr;
        if (text == nullptr)
            return S_OK;
        *out = MakeBstr(*text);
        return *out ? S_OK : E_OUTOFMEMORY;
    }
    static HRESULT Give(const std::u16string& text, BSTR* out) { return Give(&text, out); }
    HRESULT Keep(const OLECHAR* text, std::u16string& field) {
        try {
            field = ToU16(text);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        return S_OK;
    }

    GUID m_guid = GUID_NULL;
    std::u16string m_source;
    std::u16string m_description;
    std::u16string m_helpFile;
    DWORD m_helpContext = 0;
};

void ReleaseErrorInfo(void* info) {
    static_cast<IErrorInfo*>(info)->Release();
}

// Each thread's error information: a reference that is released when the thread ends.
quarry::system::ThreadSlot g_threadErrorInfo(ReleaseErrorInfo);

} // namespace

extern "C" {

HRESULT CreateErrorInfo(ICreateErrorInfo** errorInfo) {
    if (errorInfo == nullptr)
        return E_INVALIDARG;
    *errorInfo = nullptr;
    try {
        *errorInfo = new ErrorInfo();
    } catch (...) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

// A thread that cannot keep the information (no memory for its first value) loses it: the failure
// being reported still reaches the caller as a status.
HRESULT SetErrorInfo(ULONG, IErrorInfo* errorInfo) {
    auto* previous = static_cast<IErrorInfo*>(g_threadErrorInfo.Get());
    if (!g_threadErrorInfo.Set(errorInfo))
        return E_OUTOFMEMORY;
    if (errorInfo != nullptr)
        errorInfo->AddRef();
    if (previous != nullptr)
        previous->Release();
    return S_OK;
}

HRESULT GetErrorInfo(ULONG, IErrorInfo** errorInfo) {
    if (errorInfo == nullptr)
        return E_INVALIDARG;
    *errorInfo = static_cast<IErrorInfo*>(g_threadErrorInfo.Get());
    g_threadErrorInfo.Set(nullptr);
    return *errorInfo ? S_OK : S_FALSE;
}

} // extern "C"
