// Memory streams and the in-memory storage.
#include "ComTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a LARGE_INTEGER from a signed 64-bit count, so the seek cases can pass negative moves
// such as -1 from the end or -10 from here.
LARGE_INTEGER Offset(long long value) {
    LARGE_INTEGER offset;
    offset.QuadPart = value;
    return offset;
}

TEST(ComStream, ReadsWritesSeeksAndGrows) {
    ComPtr<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Receive()), S_OK);
    ULONG done = 0;
    ASSERT_EQ(stream->Write("abcdef", 6, &done), S_OK);
    EXPECT_EQ(done, 6u);

    struct Case {
        const char* what;
        long long move;
        DWORD origin;
        HRESULT hr;
        ULONGLONG position;
    };
    // The cases run in order on one stream, each starting where the last one left it. After the
    // 6-byte write the position is 6: set 2 gives 2, +1 gives 3, end -1 gives 5, and -10 would
    // reach -5, so it is refused and stays at 5. End +4 gives 10, past the 6-byte size, and origin
    // 7 is refused and leaves 10.
    const Case cases[] = {
        {"from the start", 2, STREAM_SEEK_SET, S_OK, 2},
        {"from here", 1, STREAM_SEEK_CUR, S_OK, 3},
        {"from the end", -1, STREAM_SEEK_END, S_OK, 5},
        {"before the start", -10, STREAM_SEEK_CUR, STG_E_INVALIDFUNCTION, 5},
        {"past the end", 4, STREAM_SEEK_END, S_OK, 10},
        {"unknown origin", 0, 7, STG_E_INVALIDFUNCTION, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ULARGE_INTEGER position{};
        EXPECT_EQ(stream->Seek(Offset(c.move), c.origin, &position), c.hr);
        ULARGE_INTEGER now{};
        // Reads the position with a separate seek rather than the out parameter, so a refused seek
        // is checked for leaving the position where it was.
        stream->Seek(Offset(0), STREAM_SEEK_CUR, &now);
        EXPECT_EQ(now.QuadPart, c.position);
    }
    ASSERT_EQ(stream->Write("!", 1, &done), S_OK); // at 10: the gap is zero-filled
    STATSTG stat{};
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    // The size is 11 because the position was 10 and one byte was written.
    EXPECT_EQ(stat.cbSize.QuadPart, 11u);

    // Rewinds with a null out parameter. The read then asks for 16 bytes and gets the 11 that
    // exist.
    stream->Seek(Offset(0), STREAM_SEEK_SET, nullptr);
    char buffer[16] = {};
    ASSERT_EQ(stream->Read(buffer, sizeof buffer, &done), S_OK);
    EXPECT_EQ(done, 11u) << "a read past the end returns what there is";
    EXPECT_EQ(std::memcmp(buffer, "abcdef\0\0\0\0!", 11), 0);
    // The position is now at the end (11), so the read succeeds with zero bytes rather than
    // failing.
    ASSERT_EQ(stream->Read(buffer, 4, &done), S_OK);
    EXPECT_EQ(done, 0u);

    ComPtr<IStream> clone;
    ASSERT_EQ(stream->Clone(clone.Receive()), S_OK);
    ULARGE_INTEGER size;
    size.QuadPart = 3;
    // The size is set only through the clone, and the check reads it through the original stream.
    ASSERT_EQ(clone->SetSize(size), S_OK);
    ASSERT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 3u) << "a clone shares the bytes";

    ComPtr<ISequentialStream> sequential;
    EXPECT_EQ(stream->QueryInterface(IID_ISequentialStream, sequential.ReceiveVoid()), S_OK);
    ComPtr<IStream> refused;
    // A non-null handle is expected to be refused with E_INVALIDARG. The test checks only the
    // returned code.
    EXPECT_EQ(CreateStreamOnHGlobal(reinterpret_cast<HGLOBAL>(1), TRUE, refused.Receive()), E_INVALIDARG);
}

TEST(ComStorage, KeepsNamedStreams) {
    ComPtr<IStorage> storage;
    ASSERT_EQ(CreateMemoryStorage(storage.Receive()), S_OK);
    ComPtr<IStream> contents;
    ASSERT_EQ(storage->CreateStream(u"Contents", STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0,
                                    contents.Receive()),
              S_OK);
    ULONG done = 0;
    // The bytes include zeros, so the check on the second byte after reopening shows the contents
    // are kept byte for byte.
    ASSERT_EQ(contents->Write("\x00\x08\x00\x00", 4, &done), S_OK);
    // Drops the writer's reference, so the reopened stream shows the bytes outlive the stream
    // object that wrote them.
    contents.Reset();

    ComPtr<IStream> again;
    // Opens with different letter case than the name it was created under, and expects success.
    ASSERT_EQ(storage->OpenStream(u"contents", nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, again.Receive()),
              S_OK);
    char buffer[8] = {};
    ASSERT_EQ(again->Read(buffer, sizeof buffer, &done), S_OK);
    EXPECT_EQ(done, 4u) << "an opened stream starts at 0 and sees what was written";
    EXPECT_EQ(buffer[1], 8);

    struct Case {
        const char* what;
        const char16_t* name;
        DWORD mode;
        HRESULT create;
    };
    // Without STGM_CREATE an existing name is refused, while with it the name is replaced. An
    // empty name, a slash or a 32-character name is refused.
    const Case cases[] = {
        {"existing name without create", u"Contents", STGM_READWRITE, STG_E_FILEALREADYEXISTS},
        {"existing name with create", u"Contents", STGM_CREATE | STGM_READWRITE, S_OK},
        {"empty name", u"", STGM_CREATE, STG_E_INVALIDNAME},
        {"name with a slash", u"a/b", STGM_CREATE, STG_E_INVALIDNAME},
        {"name of 32 characters", u"12345678901234567890123456789012", STGM_CREATE, STG_E_INVALIDNAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ComPtr<IStream> stream;
        EXPECT_EQ(storage->CreateStream(c.name, c.mode, 0, 0, stream.Receive()), c.create);
        // The out pointer must be set exactly when the call succeeds.
        EXPECT_EQ(static_cast<bool>(stream), c.create == S_OK);
    }
    STATSTG stat{};
    // `again` was opened before the replacement and still reports its 4 bytes.
    ASSERT_EQ(again->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 4u) << "an open stream keeps the bytes it had";
    ComPtr<IStream> replaced;
    ASSERT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, replaced.Receive()), S_OK);
    // STATFLAG_DEFAULT fills pwcsName, which the caller frees with CoTaskMemFree. The name comes
    // back in the case it was created with.
    ASSERT_EQ(replaced->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 0u) << "create replaced the stream";
    EXPECT_EQ(std::u16string(stat.pwcsName), u"Contents");
    CoTaskMemFree(stat.pwcsName);

    EXPECT_EQ(storage->DestroyElement(u"Contents"), S_OK);
    ComPtr<IStream> gone;
    // After DestroyElement the name no longer opens.
    EXPECT_EQ(storage->OpenStream(u"Contents", nullptr, STGM_READ, 0, gone.Receive()), STG_E_FILENOTFOUND);
}

} // namespace
