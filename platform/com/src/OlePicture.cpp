// Picture objects over enhanced metafiles: IPicture for hosts and IPictureDisp for scripts.
#include "ComDispatchCall.h"
#include "quarry/com/ComObjectImpl.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace {

// IPictureDisp's properties, answered through IPicture's vtable: Type (slot 5), Width (6),
// Height (7). The handle does not fit the 32-bit automation type here and is left out.
const ParamDescription kShortRetval[] = {{nullptr, VT_I2 | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
// Width and Height answer as 32-bit values and Type as a 16-bit value, each through a by-reference
// out parameter flagged as the return value.
const ParamDescription kLongRetval[] = {{nullptr, VT_I4 | VT_BYREF, PARAMFLAG_FOUT | PARAMFLAG_FRETVAL}};
// GetIDsOfNames looks names up in this table, and Invoke passes it whole to InvokeDescribedMember.
// All three entries are property gets with the single return-value parameter.
const MemberDescription kPictureMembers[] = {
    {DISPID_PICT_TYPE, INVOKE_PROPERTYGET, u"Type", kShortRetval, 1, 5, 0, nullptr},
    {DISPID_PICT_WIDTH, INVOKE_PROPERTYGET, u"Width", kLongRetval, 1, 6, 0, nullptr},
    {DISPID_PICT_HEIGHT, INVOKE_PROPERTYGET, u"Height", kLongRetval, 1, 7, 0, nullptr},
};

// The EMF file image of a metafile; empty for a handle that is not live.
std::vector<BYTE> MetafileBytes(HENHMETAFILE metafile) {
    // Asks once for the size, then fills a buffer of that size. A null handle, a zero size, or a
    // second call that returns a different count all give an empty vector.
    std::vector<BYTE> bytes;
    const UINT size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
    if (size == 0)
        return bytes;
    bytes.resize(size);
    if (GetEnhMetaFileBits(metafile, size, bytes.data()) != size)
        bytes.clear();
    return bytes;
}

// One object answers both IPicture and IPictureDisp. It holds either an enhanced metafile or
// nothing, and deletes the metafile only when given ownership.
class Picture final : public ComObjectImpl<IPicture, IPictureDisp> {
public:
    Picture(SHORT type, HENHMETAFILE metafile, LONG width, LONG height)
        : m_type(type), m_metafile(metafile), m_width(width), m_height(height) {}
    ~Picture() override {
        if (m_own && m_metafile != nullptr)
            DeleteEnhMetaFile(m_metafile);
    }
    // Called only after the creating QueryInterface succeeds, so a picture that fails creation
    // never deletes the caller's metafile.
    void TakeOwnership(bool own) { m_own = own; }

    HRESULT STDMETHODCALLTYPE get_Handle(OLE_HANDLE* handle) override {
        // Returns the stored metafile handle itself as an OLE_HANDLE, or 0 for an uninitialised
        // picture.
        return GiveValue(handle, reinterpret_cast<OLE_HANDLE>(m_metafile));
    }
    HRESULT STDMETHODCALLTYPE get_hPal(OLE_HANDLE* palette) override { return GiveValue(palette, 0); }
    HRESULT STDMETHODCALLTYPE get_Type(SHORT* type) override { return GiveValue(type, m_type); }
    HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC* width) override {
        return GiveValue(width, m_width);
    }
    HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC* height) override {
        return GiveValue(height, m_height);
    }
    HRESULT STDMETHODCALLTYPE Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC,
                                     OLE_XSIZE_HIMETRIC, OLE_YSIZE_HIMETRIC, LPCRECT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_CurDC(HDC* dc) override { return GiveValue(dc, nullptr); }
    HRESULT STDMETHODCALLTYPE SelectPicture(HDC, HDC* previous, OLE_HANDLE* bitmap) override {
        if (previous != nullptr)
            *previous = nullptr;
        if (bitmap != nullptr)
            *bitmap = 0;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_KeepOriginalFormat(BOOL* keep) override {
        return GiveValue(keep, m_keepOriginalFormat);
    }
    HRESULT STDMETHODCALLTYPE put_KeepOriginalFormat(BOOL keep) override {
        m_keepOriginalFormat = keep;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE PictureChanged() override { return S_OK; }
    // Writes only the raw EMF image. Uninitialised pictures give E_UNEXPECTED, and so does a
    // handle that no longer yields any bytes.
    HRESULT STDMETHODCALLTYPE SaveAsFile(IStream* stream, BOOL, LONG* size) override {
        if (stream == nullptr)
            return E_POINTER;
        if (m_type != PICTYPE_ENHMETAFILE)
            return E_UNEXPECTED;
        std::vector<BYTE> bytes;
        try {
            bytes = MetafileBytes(m_metafile);
        } catch (...) {
            return E_OUTOFMEMORY;
        }
        if (bytes.empty())
            return E_UNEXPECTED;
        ULONG written = 0;
        // size reports what was written even on failure: a 1000-byte image with 600 bytes written
        // returns STG_E_MEDIUMFULL and sets size to 600.
        const HRESULT hr = stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written);
        if (size != nullptr)
            *size = static_cast<LONG>(written);
        return FAILED(hr) ? hr : (written == bytes.size() ? S_OK : STG_E_MEDIUMFULL);
    }
    HRESULT STDMETHODCALLTYPE get_Attributes(DWORD* attributes) override {
        // Enhanced metafiles are scalable and transparent; an uninitialised picture has no
        // attributes.
        return GiveValue(attributes,
                         m_type == PICTYPE_ENHMETAFILE ? (PICTURE_SCALABLE | PICTURE_TRANSPARENT) : 0);
    }

    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return GiveValue(count, 0); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
        if (info != nullptr)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    // Only names[0], the member name, is looked up. Any further entries stay DISPID_UNKNOWN and
    // make the call return DISP_E_UNKNOWNNAME; "width" alone maps to DISPID_PICT_WIDTH.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        if (names == nullptr || ids == nullptr)
            return E_INVALIDARG;
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const auto& member : kPictureMembers)
                if (i == 0 && names[0] != nullptr && Same(names[0], member.name))
                    ids[0] = member.dispid;
            if (ids[i] == DISPID_UNKNOWN)
                hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* excepInfo, UINT* argErr) override {
        // Dispatch goes through the IPicture vtable, using the slot numbers recorded in
        // kPictureMembers.
        return quarry::com::InvokeDescribedMember(static_cast<IPicture*>(this), kPictureMembers,
                                                  sizeof kPictureMembers / sizeof kPictureMembers[0], id,
                                                  flags, params, result, excepInfo, argErr);
    }

private:
    // Upper-cases only ASCII a to z before comparing, and the names match only when both end
    // together, so "Type" equals "TYPE" but not "Types".
    static bool Same(const OLECHAR* a, const OLECHAR* b) {
        for (; *a != 0 && *b != 0; ++a, ++b) {
            const OLECHAR x = (*a >= u'a' && *a <= u'z') ? static_cast<OLECHAR>(*a - 32) : *a;
            const OLECHAR y = (*b >= u'a' && *b <= u'z') ? static_cast<OLECHAR>(*b - 32) : *b;
            if (x != y)
                return false;
        }
        return *a == *b;
    }

    SHORT m_type;
    HENHMETAFILE m_metafile;
    LONG m_width;
    LONG m_height;
    // False until OleCreatePictureIndirect passes on the caller's own flag.
    bool m_own = false;
    BOOL m_keepOriginalFormat = TRUE;
};

// The frame of an EMF header (bytes 24..39: left, top, right, bottom in HIMETRIC).
bool FrameSize(const std::vector<BYTE>& bytes, LONG& width, LONG& height) {
    // Fewer than 40 bytes cannot hold the frame, and this test also catches the empty vector from
    // a handle that is not live.
    if (bytes.size() < 40)
        return false;
    LONG frame[4];
    std::memcpy(frame, bytes.data() + 24, sizeof frame);
    // A frame of 0, 0, 2540, 1270 gives 2540 by 1270 HIMETRIC, which is one inch by half an inch.
    width = frame[2] - frame[0];
    height = frame[3] - frame[1];
    return true;
}

} // namespace

// Builds an uninitialised picture for a null description, and otherwise an enhanced-metafile
// picture sized from the metafile's header frame. It then returns the interface asked for.
extern "C" HRESULT OleCreatePictureIndirect(PICTDESC* description, REFIID riid, BOOL own, void** ppv) {
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    try {
        ComPtr<IPicture> picture;
        Picture* created = nullptr;
        if (description == nullptr) {
            created = new Picture(PICTYPE_UNINITIALIZED, nullptr, 0, 0);
        } else {
            // The structure must be large enough to reach the whole emf member before that member
            // is read.
            if (description->cbSizeofstruct < offsetof(PICTDESC, emf) + sizeof(HENHMETAFILE))
                return E_INVALIDARG;
            // Only enhanced metafiles are supported; any other picture type is reported as not
            // implemented.
            if (description->picType != static_cast<UINT>(PICTYPE_ENHMETAFILE))
                return E_NOTIMPL;
            LONG width = 0, height = 0;
            // The metafile is read once, only to take its frame. A handle that yields no image, or
            // one too short, is rejected as invalid.
            if (!FrameSize(MetafileBytes(description->emf.hemf), width, height))
                return E_INVALIDARG;
            created = new Picture(PICTYPE_ENHMETAFILE, description->emf.hemf, width, height);
        }
        picture = ComPtr<IPicture>(created);
        const HRESULT hr = picture->QueryInterface(riid, ppv);
        if (SUCCEEDED(hr))
            created->TakeOwnership(own != FALSE);
        return hr;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
