// quarryregsvr: registers an in-process COM server in this platform's registry store, or removes
// its registration, by calling the library's DllRegisterServer or DllUnregisterServer.
//
//   quarryregsvr [-u] LIBRARY
//
// LIBRARY is a path, or a Windows-style name such as QuarryWidget.dll, which is looked for as
// libQuarryWidget.so beside this program first. The store is the one every program of the platform
// uses ($QUARRY_REGISTRY_FILE, else the user's config folder). The exit status is 0 on success and
// 1 on any failure, which is described on standard error.
#include <quarry/system/ModuleLoader.h>

#include <cstdio>
#include <cstring>

namespace {

using ServerEntry = HRESULT (*)();

int Usage() {
    std::fprintf(stderr, "usage: quarryregsvr [-u] LIBRARY\n"
                         "  registers the COM server LIBRARY; -u removes its registration\n");
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool unregister = false;
    const char* library = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-u") == 0 || std::strcmp(argv[i], "/u") == 0)
            unregister = true;
        else if (library == nullptr && argv[i][0] != '-')
            library = argv[i];
        else
            return Usage();
    }
    if (library == nullptr)
        return Usage();

    HMODULE module = LoadLibraryA(library);
    if (module == nullptr) {
        std::fprintf(stderr, "quarryregsvr: %s could not be loaded.\n", library);
        return 1;
    }
    const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    // Through a function type of no arguments and no result, which every function type converts to.
    const auto entry =
        reinterpret_cast<ServerEntry>(reinterpret_cast<void (*)()>(GetProcAddress(module, entryName)));
    int status = 1;
    if (entry == nullptr) {
        std::fprintf(stderr, "quarryregsvr: %s has no %s entry point.\n", library, entryName);
    } else {
        const HRESULT hr = entry();
        if (SUCCEEDED(hr)) {
            std::printf("%s in %s succeeded.\n", entryName, library);
            status = 0;
        } else {
            std::fprintf(stderr, "quarryregsvr: %s in %s failed with 0x%08X.\n", entryName, library,
                         static_cast<unsigned>(hr));
        }
    }
    FreeLibrary(module);
    return status;
}
