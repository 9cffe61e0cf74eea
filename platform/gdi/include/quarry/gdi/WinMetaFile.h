// Windows metafiles (the 16-bit format that METAFILEPICT carries): a recording DC whose calls
// become WMF records, and the finished metafile whose bits are a standard memory WMF (18-byte
// header, records, the end record) that other programs read. Coordinates are recorded as the
// caller gives them (logical units), cut to the format's 16-bit range.
//
// Ownership: the recording DC ends with CloseMetaFile (or DeleteDC, dropping the recording); the
// metafile it returns belongs to the caller until DeleteMetaFile, or until a METAFILEPICT that
// carries it is handed on.
#pragma once

#include <quarry/gdi/Gdi.h>

// Starts recording; fileName must be null (memory metafiles only). Returns the DC or null.
QUARRY_PLATFORM_API HDC CreateMetaFileW(LPCWSTR fileName);

// Ends recording and deletes the DC; returns the metafile, or null for a DC that is not a
// Windows-metafile recorder or one on which a call could not be recorded (quarry/gdi/Gdi.h).
QUARRY_PLATFORM_API HMETAFILE CloseMetaFile(HDC hdc);

// Frees the metafile; FALSE for a handle that is not live.
QUARRY_PLATFORM_API BOOL DeleteMetaFile(HMETAFILE metafile);

// Copies the metafile's WMF bytes into buffer (size bytes), or with buffer null returns the size
// needed. Returns the bytes copied, or 0 (unknown handle, buffer too small).
QUARRY_PLATFORM_API UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer);
