/*
 * Maps module calls onto the dynamic loader. A bare "NAME.dll" is loaded as "libNAME.so", first
 * from the running program's folder and then through the loader's own search; any other name goes
 * to dlopen unchanged. Symbol lookup and unloading pass the handle straight to dlsym and dlclose.
 * Module paths come from /proc/self/exe for the null module and from the loader's link map
 * otherwise. They are copied out narrow or decoded into UTF-16, and a result equal to the buffer
 * size marks truncation.
 */
#include <quarry/system/ModuleLoader.h>

#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The folder of the running program, without a trailing slash; empty when unknown.
std::string ProgramFolder() {
    char path[PATH_MAX];
    // readlink writes no terminating NUL, so one byte is held back for the NUL written below.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
        return std::string();
    path[length] = '\0';
    std::string folder(path);
    const std::string::size_type slash = folder.rfind('/');
    // A path with no slash gives no folder rather than the current one.
    return slash == std::string::npos ? std::string() : folder.substr(0, slash);
}

// "NAME.dll" without any folder becomes "libNAME.so"; an empty result means the name is not
// such a bare library name.
std::string SharedObjectName(const std::string& name) {
    const std::string dll = ".dll";
    // A slash means a path, which dlopen takes as given. A name of four characters or fewer is at
    // most the suffix, so ".dll" alone is rejected.
    if (name.find('/') != std::string::npos || name.size() <= dll.size())
        return std::string();
    // The suffix is compared without case: "a.DLL" becomes "liba.so".
    if (strcasecmp(name.c_str() + name.size() - dll.size(), dll.c_str()) != 0)
        return std::string();
    return "lib" + name.substr(0, name.size() - dll.size()) + ".so";
}

DWORD CopyPath(const std::string& path, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0)
        return 0;
    // A path of size characters or more leaves no room for its NUL. In that case size - 1
    // characters and a NUL are written and size is returned, so callers detect truncation by a
    // result equal to size. Path "/a/b" with size 4 gives "/a/" and 4; with size 5 it fits and 4
    // is returned.
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}

} // namespace

HMODULE LoadLibraryA(LPCSTR fileName) {
    try {
        if (fileName == nullptr || *fileName == '\0')
            return nullptr;
        const std::string soName = SharedObjectName(fileName);
        if (soName.empty())
            return static_cast<HMODULE>(dlopen(fileName, RTLD_NOW | RTLD_LOCAL));

        // If the copy beside the program is missing or dlopen refuses it, the loader's search path
        // is tried with the bare shared-object name.
        const std::string folder = ProgramFolder();
        if (!folder.empty()) {
            const std::string besideProgram = folder + "/" + soName;
            if (access(besideProgram.c_str(), F_OK) == 0) {
                if (void* handle = dlopen(besideProgram.c_str(), RTLD_NOW | RTLD_LOCAL))
                    return static_cast<HMODULE>(handle);
            }
        }
        return static_cast<HMODULE>(dlopen(soName.c_str(), RTLD_NOW | RTLD_LOCAL));
    } catch (...) {
        // memory ran out for a name or folder
        return nullptr;
    }
}

FARPROC GetProcAddress(HMODULE module, LPCSTR procName) {
    if (module == nullptr || procName == nullptr)
        return nullptr;
    return reinterpret_cast<FARPROC>(dlsym(module, procName));
}

BOOL FreeLibrary(HMODULE module) {
    if (module == nullptr)
        return FALSE;
    return dlclose(module) == 0 ? TRUE : FALSE;
}

namespace {

std::string ModulePath(HMODULE module) {
    std::string path;
    if (module == nullptr) {
        char resolved[PATH_MAX];
        if (realpath("/proc/self/exe", resolved) == nullptr)
            return std::string();
        path = resolved;
    } else {
        struct link_map* map = nullptr;
        // A module whose link map gives no name has no path. A name that realpath cannot resolve
        // is returned as the loader recorded it.
        if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr ||
            map->l_name[0] == '\0')
            return std::string();
        char resolved[PATH_MAX];
        path = realpath(map->l_name, resolved) != nullptr ? std::string(resolved) : std::string(map->l_name);
    }
    return path;
}

} // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size) {
    try {
        const std::string path = ModulePath(module);
        return path.empty() ? 0 : CopyPath(path, fileName, size);
    } catch (...) {
        // memory ran out for the path
        return 0;
    }
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size) {
    try {
        const std::string path = ModulePath(module);
        if (path.empty() || fileName == nullptr || size == 0)
            return 0;
        // Paths are UTF-8 here; decode them into UTF-16 code units.
        std::u16string wide;
        for (size_t i = 0; i < path.size();) {
            const unsigned char lead = static_cast<unsigned char>(path[i]);
            uint32_t code = lead;
            size_t extra = 0;
            // The lead byte picks the sequence length; any other byte, a stray continuation byte
            // included, stands for itself. A sequence cut short by the end keeps the bits read so
            // far. For example, C3 A9 gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
            if (lead >= 0xF0)
                code = lead & 0x07, extra = 3;
            else if (lead >= 0xE0)
                code = lead & 0x0F, extra = 2;
            else if (lead >= 0xC0)
                code = lead & 0x1F, extra = 1;
            ++i;
            for (size_t k = 0; k < extra && i < path.size(); ++k, ++i)
                code = (code << 6) | (static_cast<unsigned char>(path[i]) & 0x3F);
            // Code points past 0xFFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600,
            // giving 0xD800 + 0x3D = 0xD83D and 0xDC00 + 0x200 = 0xDE00.
            if (code >= 0x10000) {
                code -= 0x10000;
                wide.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
                wide.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
            } else {
                wide.push_back(static_cast<char16_t>(code));
            }
        }
        // Truncation works as in CopyPath, counted in UTF-16 units.
        if (wide.size() >= size) {
            std::copy(wide.begin(), wide.begin() + (size - 1), fileName);
            fileName[size - 1] = 0;
            return size;
        }
        std::copy(wide.begin(), wide.end(), fileName);
        fileName[wide.size()] = 0;
        return static_cast<DWORD>(wide.size());
    } catch (...) {
        // memory ran out for the path
        return 0;
    }
}
