/*
 * Answers the application-data folder query: XDG_CONFIG_HOME when it is absolute, else the home
 * folder from HOME or the user database with "/.config" appended. The create flag builds any
 * missing folders of that path. Memory running out anywhere, inside the user database included, is
 * reported as E_OUTOFMEMORY.
 */
#include <quarry/system/Folders.h>
#include <quarry/system/ShellFolders.h>

#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>

namespace {

std::string ApplicationDataFolder() {
    const char* configHome = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored.
    if (configHome != nullptr && configHome[0] == '/')
        return configHome;
    const char* home = getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty()) {
        // The user database may need memory of its own: running out there is no missing home.
        errno = 0;
        if (const passwd* entry = getpwuid(getuid()))
            homeFolder = entry->pw_dir != nullptr ? entry->pw_dir : "";
        else if (errno == ENOMEM)
            throw std::bad_alloc();
    }
    if (homeFolder.empty())
        return std::string();
    return homeFolder + "/.config";
}

} // namespace

namespace quarry::system {

bool MakeFolders(const std::string& path) {
    // Searching from index 1 keeps the root slash from giving an empty first part; "/a/b" makes
    // "/a", then "/a/b".
    for (std::string::size_type slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    struct stat info;
    // EEXIST also comes for a file of that name, so the whole path must be a folder.
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace quarry::system

HRESULT SHGetFolderPathA(void*, int folder, void*, DWORD, LPSTR path) {
    try {
        if (path == nullptr || (folder & ~CSIDL_FLAG_CREATE) != CSIDL_APPDATA)
            return E_INVALIDARG;
        // Cleared first, so every later failure leaves an empty string.
        path[0] = '\0';
        std::string result = ApplicationDataFolder();
        // Trailing slashes go, but a lone "/" stays.
        while (result.size() > 1 && result.back() == '/')
            result.pop_back();
        // The result and its NUL must fit in MAX_PATH bytes.
        if (result.empty() || result.size() >= MAX_PATH)
            return E_FAIL;
        if ((folder & CSIDL_FLAG_CREATE) != 0 && !quarry::system::MakeFolders(result))
            return E_FAIL;
        std::memcpy(path, result.c_str(), result.size() + 1);
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;
    }
}
