// Picture objects over enhanced metafiles.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A metafile with one filled rectangle and a frame of 5080 x 2540 hundredths of a millimetre.
HENHMETAFILE MakeMetafile() {
    const RECT frame = {0, 0, 5080, 2540};
    // A null file name makes a metafile in memory. On failure the helper returns null, which the
    // callers' ASSERT_NE catches.
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
    if (dc == nullptr)
        return nullptr;
    HBRUSH brush = CreateSolidBrush(0x000000FF);
    const RECT box = {10, 10, 50, 50};
    FillRect(dc, &box, brush);
    // The fill is already recorded in the metafile, so the brush can be deleted before the
    // metafile is closed.
    DeleteObject(brush);
    return CloseEnhMetaFile(dc);
}

// Fills only the fields an enhanced-metafile picture reads. cbSizeofstruct is the full size of the
// structure; the second test lowers it to 8 to get E_INVALIDARG.
PICTDESC Describe(HENHMETAFILE metafile) {
    PICTDESC description{};
    description.cbSizeofstruct = sizeof description;
    description.picType = PICTYPE_ENHMETAFILE;
    description.emf.hemf = metafile;
    return description;
}

TEST(ComPicture, HoldsAnEnhancedMetafile) {
    HENHMETAFILE metafile = MakeMetafile();
    ASSERT_NE(metafile, nullptr);
    PICTDESC description = Describe(metafile);
    ComPtr<IPictureDisp> picture;
    // TRUE hands the metafile to the picture. That is why the end of the test expects
    // DeleteEnhMetaFile to fail once the picture is released.
    ASSERT_EQ(OleCreatePictureIndirect(&description, IID_IPictureDisp, TRUE, picture.ReceiveVoid()), S_OK);

    ComPtr<IPicture> face;
    ASSERT_EQ(picture->QueryInterface(IID_IPicture, face.ReceiveVoid()), S_OK);
    SHORT type = 0;
    OLE_HANDLE handle = 0;
    LONG width = 0, height = 0;
    face->get_Type(&type);
    face->get_Handle(&handle);
    face->get_Width(&width);
    face->get_Height(&height);
    EXPECT_EQ(type, PICTYPE_ENHMETAFILE);
    EXPECT_EQ(handle, reinterpret_cast<OLE_HANDLE>(metafile));
    // Width and height equal the frame given in MakeMetafile, 5080 x 2540, in the same units.
    EXPECT_EQ(width, 5080);
    EXPECT_EQ(height, 2540);

    struct Case {
        const char16_t* name;
        const char* expected;
    };
    // The names are looked up without regard to case ("width", "HEIGHT"). Type comes back as VT_I2
    // and the two sizes as VT_I4.
    const Case cases[] = {
        {u"Type", "vt 2 value 4"},
        {u"width", "vt 3 value 5080"},
        {u"HEIGHT", "vt 3 value 2540"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(quarry::comtest::Narrow(c.name));
        LPOLESTR name = const_cast<LPOLESTR>(c.name);
        DISPID id = 0;
        ASSERT_EQ(picture->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
        VARIANT result;
        VariantInit(&result);
        DISPPARAMS none = {nullptr, nullptr, 0, 0};
        ASSERT_EQ(picture->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
                  S_OK);
        // A VT_I2 result sits in iVal and a VT_I4 result in lVal. Reading the member that matches
        // vt gives the right number for both kinds.
        const long value = result.vt == VT_I2 ? result.iVal : result.lVal;
        EXPECT_EQ("vt " + std::to_string(result.vt) + " value " + std::to_string(value), c.expected);
    }

    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    LONG saved = 0;
    ASSERT_EQ(face->SaveAsFile(stream.Get(), TRUE, &saved), S_OK);
    const UINT size = GetEnhMetaFileBits(metafile, 0, nullptr);
    // saved receives the number of bytes written. A call to GetEnhMetaFileBits with a null buffer
    // returns the metafile's own size, so the two must match.
    EXPECT_EQ(static_cast<UINT>(saved), size) << "the picture saves the EMF file image";

    face.Reset();
    // Releasing both pointers drops the picture. Because the picture owned the handle, the
    // metafile is deleted with it.
    picture.Reset();
    EXPECT_EQ(DeleteEnhMetaFile(metafile), FALSE) << "the owning picture deleted its metafile";
}

TEST(ComPicture, LeavesTheMetafileToTheCallerWhenItDoesNotOwnItOrFails) {
    HENHMETAFILE metafile = MakeMetafile();
    ASSERT_NE(metafile, nullptr);
    PICTDESC description = Describe(metafile);
    // Two copies of the valid description: one whose size field is too small, and one that claims
    // to hold a bitmap.
    PICTDESC tooSmall = description;
    tooSmall.cbSizeofstruct = 8;
    PICTDESC bitmap = description;
    bitmap.picType = PICTYPE_BITMAP;
    struct Case {
        const char* what;
        PICTDESC* description;
        IID iid;
        BOOL own;
        bool nullOut;
        HRESULT hr;
    };
    const Case cases[] = {
        {"not owned", &description, IID_IPicture, FALSE, false, S_OK},
        {"null out pointer", &description, IID_IPicture, TRUE, true, E_POINTER},
        {"unknown interface", &description, IID_IStream, TRUE, false, E_NOINTERFACE},
        {"structure too small", &tooSmall, IID_IPicture, TRUE, false, E_INVALIDARG},
        {"bitmap pictures", &bitmap, IID_IPicture, TRUE, false, E_NOTIMPL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IUnknown> picture;
        EXPECT_EQ(OleCreatePictureIndirect(c.description, c.iid, c.own,
                                           c.nullOut ? nullptr : picture.ReceiveVoid()),
                  c.hr);
        picture.Reset();
        // After every case the metafile must still be live. A picture that does not own the handle
        // leaves it alone, and a failed creation takes no ownership even when own is TRUE.
        EXPECT_NE(GetEnhMetaFileBits(metafile, 0, nullptr), 0u) << "the metafile is still live";
    }
    // The metafile is deleted here, so its handle is dead for the last check.
    EXPECT_EQ(DeleteEnhMetaFile(metafile), TRUE);

    // The same handle value, now deleted, shows that creation checks whether the handle is live,
    // not only whether it is non-null.
    PICTDESC dead = Describe(metafile);
    ComPtr<IPicture> picture;
    EXPECT_EQ(OleCreatePictureIndirect(&dead, IID_IPicture, TRUE, picture.ReceiveVoid()), E_INVALIDARG)
        << "a handle that is not live is refused";
}

} // namespace
