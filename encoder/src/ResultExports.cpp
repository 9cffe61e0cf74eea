// The exports that read and destroy a result.
#include "Pdf417Result.h"
#include "quarrycore4.h"

using vantrel2::IID_IUserData;
using vantrel2::IUserData;

// A null handle is outside the exports' contract; the readers answer 0 for it rather than crash.

QUARRYCORE4_API int PDF417ResultGetNumRows(IPdf417Result* encodeResult) {
    return encodeResult != nullptr ? encodeResult->GetNumRows() : 0;
}

QUARRYCORE4_API int PDF417ResultGetNumCols(IPdf417Result* encodeResult) {
    return encodeResult != nullptr ? encodeResult->GetNumCols() : 0;
}

QUARRYCORE4_API int PDF417ResultGetSecurityLevel(IPdf417Result* encodeResult) {
    return encodeResult != nullptr ? encodeResult->GetSecurityLevel() : 0;
}

QUARRYCORE4_API double PDF417ResultGetAspectRatio(IPdf417Result* encodeResult) {
    return encodeResult != nullptr ? encodeResult->GetAspectRatio() : 0.0;
}

QUARRYCORE4_API void DestroyPDF417EncodeResult(IPdf417Result* encodeResult) {
    if (encodeResult == nullptr)
        return;
    // The user data is null or the barcode string that PDF417ResultGetBarcodeString2 attached
    // (new char[]); it goes before the result, whose own destructor leaves it alone.
    IUserData* userData = nullptr;
    encodeResult->QueryInterface(IID_IUserData, reinterpret_cast<void**>(&userData));
    if (userData != nullptr) {
        if (void* attached = userData->GetUserData()) {
            delete[] static_cast<char*>(attached);
            userData->SetUserData(nullptr);
        }
        userData->Release();
    }
    encodeResult->Release();
}
