// The EMF file image of a metafile read in place, for a caller that writes it out: a picture of
// many thousand rectangles is megabytes, and copying it out with GetEnhMetaFileBits first costs
// about as much as writing it.
#pragma once

#include <quarry/gdi/Gdi.h>

#include <functional>

namespace quarry {

// Hands read the metafile's EMF file image (the bytes GetEnhMetaFileBits copies) once, while the
// GDI lock is held: read must not call GDI, and the bytes are gone after it returns. Returns the
// size handed over, or 0 (read not called) for a handle that is not a live metafile.
QUARRY_PLATFORM_API UINT ReadEnhMetaFileBits(HENHMETAFILE metafile,
                                             const std::function<void(const BYTE* bytes, UINT size)>& read);

} // namespace quarry
