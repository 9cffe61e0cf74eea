// The desktop's version reader and the platform's version-block walker under it: a file whose
// .quarry_version section holds the input (or, when the input starts with the ELF magic, the
// input as the whole file), opened and asked every question the about dialog and the library
// binding ask.
#include "FileVersionInfo.h"
#include "FuzzInput.h"
#include "fixtures/ElfWithVersion.h"

#include <elf.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Only questions a caller may ask of a valid reader: the checked builds report any other.
void AskEverything(CFileVersionInfo& info) {
    info.GetFileVersionMajor();
    info.GetFileVersionMinor();
    info.GetFileVersionRelease();
    info.GetFileVersionBuild();
    char text[256];
    for (UINT index = 0; index < 4 && info.SetCurrentTranslation(index); ++index) {
        const WORD language = info.GetCurrentLanguage();
        const WORD codePage = info.GetCurrentCodePage();
        CFileVersionInfo::GetLanguageName(language, text, sizeof(text));
        LPCSTR charSet = nullptr;
        CFileVersionInfo::GetCharSetName(codePage, &charSet);
        info.SetTranslation(language, codePage);
        for (int value = 0; value <= 12; ++value) {
            info.QueryStringValue(value, text, sizeof(text));
            info.QueryStringValue(value, nullptr, 0);
        }
        char small[4];
        info.QueryStringValue("FileVersion", small, sizeof(small));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool wholeFile = size >= SELFMAG && std::memcmp(data, ELFMAG, SELFMAG) == 0;
    const std::vector<uint8_t> file = wholeFile ? std::vector<uint8_t>(data, data + size)
                                                : ElfWithVersion(std::vector<uint8_t>(data, data + size));
    const std::string path = quarry::fuzz::WriteTemporaryFile("versioned.so", file.data(), file.size());
    CFileVersionInfo info;
    if (info.Open(path.c_str()))
        AskEverything(info);
    return 0;
}
