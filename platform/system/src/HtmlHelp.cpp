#include <quarry/system/HtmlHelp.h>

#include <errno.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

std::string Utf8(LPCWSTR text) {
    std::string out;
    if (text == nullptr)
        return out;
    for (const WCHAR* at = text; *at != 0; ++at) {
        uint32_t code = *at;
        if (code >= 0xD800 && code <= 0xDBFF && at[1] >= 0xDC00 && at[1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (at[1] - 0xDC00);
            ++at;
        }
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

// The viewer program found on the search path, or empty.
std::string FindViewer() {
    const char* searchPath = getenv("PATH");
    std::string folders = searchPath != nullptr ? searchPath : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        const std::string folder =
            folders.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/xdg-open";
            if (access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return std::string();
}

} // namespace

BOOL PathFileExistsW(LPCWSTR path) {
    try {
        const std::string narrow = Utf8(path);
        struct stat info;
        return !narrow.empty() && stat(narrow.c_str(), &info) == 0 ? TRUE : FALSE;
    } catch (...) {
        // memory ran out for the path
        return FALSE;
    }
}

HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR) {
    try {
        if (command != HH_DISPLAY_TOPIC || !PathFileExistsW(file))
            return nullptr;
        const std::string path = Utf8(file);
        const std::string viewer = FindViewer();
        if (viewer.empty())
            return nullptr;
        // The path is one argument of a direct exec: no shell sees it. A path that starts with a dash
        // could read as an option, so such a path is made explicit.
        const std::string argument = path[0] == '-' ? "./" + path : path;
        std::vector<char*> argv = {const_cast<char*>(viewer.c_str()), const_cast<char*>(argument.c_str()),
                                   nullptr};

        // Two forks: the viewer is adopted by init and never left as a zombie of this program.
        const pid_t child = fork();
        if (child < 0)
            return nullptr;
        if (child == 0) {
            const pid_t viewerProcess = fork();
            if (viewerProcess == 0) {
                execve(viewer.c_str(), argv.data(), environ);
                _exit(127);
            }
            _exit(viewerProcess < 0 ? 1 : 0);
        }
        int status = 0;
        while (waitpid(child, &status, 0) < 0) {
            if (errno != EINTR)
                return nullptr;
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return nullptr;
        return reinterpret_cast<HWND>(static_cast<uintptr_t>(1));
    } catch (...) {
        // memory ran out before the viewer was started
        return nullptr;
    }
}
