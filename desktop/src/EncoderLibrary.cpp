/*
 * Binds the encoder library at run time. Load tries the 64-bit file name first, keeps the module
 * handle, and records the loaded file's full path and a version text built from its version
 * resource. Each forwarder resolves its export by name through Lookup at every call and returns a
 * fallback value when the export is absent, so a library lacking some exports still loads. The
 * module handle is the shared state, and the destructor frees it.
 */
#include "EncoderLibrary.h"

#include "FileVersionInfo.h"

#include <cstdio>

// Maps the third version number to a letter by halving it: 0 gives no letter, 1 gives 'a' (97 + 0)
// and 5 gives 'c' (97 + 2).
std::string VersionSuffix(short number) {
    if (number == 0)
        return std::string();
    return std::string(1, static_cast<char>(97 + number / 2));
}

EncoderLibrary::EncoderLibrary() = default;

EncoderLibrary::~EncoderLibrary() {
    if (m_module != nullptr)
        FreeLibrary(m_module);
}

bool EncoderLibrary::Load() {
    // A held module returns at once, so the path and version text of the first load stay as they
    // were.
    if (m_module != nullptr)
        return true;
    m_module = LoadLibraryA("quarrycore4_x64.dll");
    if (m_module == nullptr)
        m_module = LoadLibraryA("quarrycore4.dll");
    if (m_module == nullptr)
        return false;

    char fileName[512];
    // Without the loaded file's path no version resource can be read, so the module is released
    // and the binding goes back to its unloaded state.
    if (GetModuleFileNameA(m_module, fileName, sizeof(fileName)) == 0) {
        FreeLibrary(m_module);
        m_module = nullptr;
        return false;
    }
    m_path = fileName;

    CFileVersionInfo versionInfo;
    versionInfo.Open(m_path.c_str());
    const WORD major = versionInfo.GetFileVersionMajor();
    const WORD minor = versionInfo.GetFileVersionMinor();
    const WORD release = versionInfo.GetFileVersionRelease();
    const WORD build = versionInfo.GetFileVersionBuild();
    char text[512];
    std::snprintf(text, sizeof(text), "%d.%d%s (build %d)", major, minor,
                  VersionSuffix(static_cast<short>(release)).c_str(), build);
    m_versionText = text;
    return true;
}

// GetProcAddress yields null for a name the module does not export, and every forwarder tests for
// that before calling.
template <typename Function> Function EncoderLibrary::Lookup(const char* name) const {
    // void (*)() is the generic function pointer type that converts to any other without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(m_module, name)));
}

int EncoderLibrary::Encode(const char* data, int numRows, int numCols, int securityLevel, int fullSymbol,
                           double aspectRatio, double yHeight, EncoderResult* result) {
    using Function = int (*)(const char*, int, int, int, int, double, double, EncoderResult*);
    if (Function function = Lookup<Function>("PDF417Encode"))
        return function(data, numRows, numCols, securityLevel, fullSymbol, aspectRatio, yHeight, result);
    // Clears the caller's handle, so that a failed lookup never leaves an earlier or uninitialised
    // value to be read or destroyed.
    if (result != nullptr)
        *result = nullptr;
    return kMissingExport;
}

int EncoderLibrary::ResultGetNumRows(EncoderResult result) {
    using Function = int (*)(EncoderResult);
    Function function = Lookup<Function>("PDF417ResultGetNumRows");
    // An absent export reads as 0, the same value a result can report for itself.
    return function != nullptr ? function(result) : 0;
}

int EncoderLibrary::ResultGetNumCols(EncoderResult result) {
    using Function = int (*)(EncoderResult);
    Function function = Lookup<Function>("PDF417ResultGetNumCols");
    return function != nullptr ? function(result) : 0;
}

int EncoderLibrary::ResultGetSecurityLevel(EncoderResult result) {
    using Function = int (*)(EncoderResult);
    Function function = Lookup<Function>("PDF417ResultGetSecurityLevel");
    return function != nullptr ? function(result) : 0;
}

double EncoderLibrary::ResultGetAspectRatio(EncoderResult result) {
    using Function = double (*)(EncoderResult);
    Function function = Lookup<Function>("PDF417ResultGetAspectRatio");
    return function != nullptr ? function(result) : 0.0;
}

int EncoderLibrary::ResultGetBarcodeString(EncoderResult result, char* buffer, int* size,
                                           const char* separator) {
    using Function = int (*)(EncoderResult, char*, int*, const char*);
    Function function = Lookup<Function>("PDF417ResultGetBarcodeString");
    // When the export is absent, the buffer and size are left untouched and kMissingExport is
    // returned.
    return function != nullptr ? function(result, buffer, size, separator) : kMissingExport;
}

void EncoderLibrary::DestroyEncodeResult(EncoderResult result) {
    using Function = void (*)(EncoderResult);
    // Without the export, this call does not release the handle.
    if (Function function = Lookup<Function>("DestroyPDF417EncodeResult"))
        function(result);
}

const char* EncoderLibrary::GetErrorMessage(int status) {
    using Function = const char* (*)(int);
    Function function = Lookup<Function>("PDF417GetErrorMessage");
    // The fallback text is a string literal, so the returned pointer stays valid for the rest of
    // the program.
    return function != nullptr ? function(status) : "Unspecified error.";
}

int EncoderLibrary::PaintImageRaster(EncoderResult result, const char* fileName, int pixelsPerModule,
                                     int foreColor, int backColor, int rasterType) {
    using Function = int (*)(EncoderResult, const char*, int, int, int, int);
    Function function = Lookup<Function>("PaintPDF417ImageRaster");
    return function != nullptr ? function(result, fileName, pixelsPerModule, foreColor, backColor, rasterType)
                               : kMissingExport;
}

int EncoderLibrary::PaintImageVector(EncoderResult result, const char* fileName, int moduleWidth,
                                     int resolution, int foreColor, int backColor, int vectorType) {
    using Function = int (*)(EncoderResult, const char*, int, int, int, int, int);
    Function function = Lookup<Function>("PaintPDF417ImageVector");
    return function != nullptr
               ? function(result, fileName, moduleWidth, resolution, foreColor, backColor, vectorType)
               : kMissingExport;
}

int EncoderLibrary::PaintImageClipboard(EncoderResult result, int moduleWidth, int resolution, int foreColor,
                                        int backColor) {
    using Function = int (*)(EncoderResult, int, int, int, int);
    Function function = Lookup<Function>("PaintPDF417ImageClipboard");
    return function != nullptr ? function(result, moduleWidth, resolution, foreColor, backColor)
                               : kMissingExport;
}
