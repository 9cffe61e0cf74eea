// The desktop program's run-time binding of the encoder library: loads it by file name, keeps its
// full path and a short version text from its version resource, and forwards each call to the
// export of the same name, looked up again at every call. Result handles pass through unchanged;
// the binding owns none of them.
#pragma once

#include <quarry/system/ModuleLoader.h>

#include <string>

struct EncoderResultHandle;
using EncoderResult = EncoderResultHandle*;

// The letter of a version's third number: empty for 0, else 'a' + n / 2 (1 a, 2 and 3 b, 4 c).
std::string VersionSuffix(short number);

class EncoderLibrary {
public:
    EncoderLibrary();
    ~EncoderLibrary();
    EncoderLibrary(const EncoderLibrary&) = delete;
    EncoderLibrary& operator=(const EncoderLibrary&) = delete;

    // Loads "quarrycore4_x64.dll", else "quarrycore4.dll"; true when a library is held afterwards.
    // A second call after a success returns true at once.
    bool Load();

    const std::string& GetPath() const { return m_path; }
    const std::string& GetVersionText() const { return m_versionText; }

    // Forwarders of the exports with the same arguments and results. A missing export gives
    // kMissingExport (a null result for Encode), 0 for the readers and "Unspecified error." for
    // GetErrorMessage.
    int Encode(const char* data, int numRows, int numCols, int securityLevel, int fullSymbol,
               double aspectRatio, double yHeight, EncoderResult* result);
    int ResultGetNumRows(EncoderResult result);
    int ResultGetNumCols(EncoderResult result);
    int ResultGetSecurityLevel(EncoderResult result);
    double ResultGetAspectRatio(EncoderResult result);
    int ResultGetBarcodeString(EncoderResult result, char* buffer, int* size, const char* separator);
    void DestroyEncodeResult(EncoderResult result);
    const char* GetErrorMessage(int status);
    int PaintImageRaster(EncoderResult result, const char* fileName, int pixelsPerModule, int foreColor,
                         int backColor, int rasterType);
    int PaintImageVector(EncoderResult result, const char* fileName, int moduleWidth, int resolution,
                         int foreColor, int backColor, int vectorType);
    int PaintImageClipboard(EncoderResult result, int moduleWidth, int resolution, int foreColor,
                            int backColor);

    // The status of a forwarder whose export the library lacks (E_FAIL).
    static constexpr int kMissingExport = E_FAIL;

private:
    template <typename Function> Function Lookup(const char* name) const;

    std::string m_path;
    std::string m_versionText;
    HMODULE m_module = nullptr;
};
