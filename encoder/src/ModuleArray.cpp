// The module array: a result's modules copied out one byte per module.
#include "ModuleArray.h"

#include "Pdf417Result.h"

#include <cstddef>

namespace vantrel2::pdf417encode {

void BuildModuleArray(IPdf417Result* encodeResult, ModuleBuffer& buffer, int& rows, int& width) {
    rows = 0;
    width = 0;
    buffer.reset(nullptr);
    if (encodeResult == nullptr)
        return;

    I2DBitPattern* pattern = nullptr;
    encodeResult->QueryInterface(IID_I2DBitPattern, reinterpret_cast<void**>(&pattern));
    if (pattern == nullptr)
        return;
    const int height = pattern->GetHeight();
    const int modulesPerRow = pattern->GetWidth();
    if (height > 0 && modulesPerRow > 0) {
        buffer.reset(new unsigned char[static_cast<std::size_t>(height) * modulesPerRow]);
        unsigned char* out = buffer.get();
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < modulesPerRow; ++c)
                *out++ = pattern->GetModule(r, c) ? 1 : 0;
        rows = height;
        width = modulesPerRow;
    }
    pattern->Release();
}

}  // namespace vantrel2::pdf417encode
