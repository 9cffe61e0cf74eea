// Files and programs for tests: a fresh temporary folder, whole-file reads and writes, and direct
// runs of independent programs (no shell, so file names are never interpreted).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace quarry::testsupport {

// A new folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "quarry-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a program found on PATH with these arguments (argv[0] is the program); its standard output
// goes to outputFile (made afresh), or is discarded when that is empty, and its error output is
// discarded. Returns its exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& argv, const std::string& outputFile = std::string());

std::vector<unsigned char> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);
// Writes the file afresh with exactly these bytes.
void WriteFileBytes(const std::string& path, const void* bytes, size_t size);
void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes);

} // namespace quarry::testsupport
