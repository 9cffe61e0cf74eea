// Helpers of the image tests: a fresh temporary folder, direct runs of the independent readers
// (no shell), and read-back of image files into grey pixels for the decoder.
#pragma once

#include "quarrycore4.h"

#include <quarry/Decode.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarry::imagetest {

// A new folder under the system's temporary folder, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Runs a program found on PATH with these arguments (argv[0] is the program), its output
// discarded; returns its exit status, or -1 when it could not be started or did not exit.
int RunProgram(const std::vector<std::string>& argv);

std::vector<unsigned char> ReadFileBytes(const std::string& path);
std::string ReadFileText(const std::string& path);

// A grey image with a white margin of `margin` pixels on every side (the quiet zone a printed
// symbol gets from the paper around it).
testsupport::GrayImage WithMargin(const testsupport::GrayImage& image, int margin);

// Converts an image file to PNG with an independent program and reads it as grey; false with a
// message when a step fails. Each kind names the route: "bmp" (ImageMagick), "svg"
// (rsvg-convert at 600 dpi), "eps" (Ghostscript at 600 dpi), "emf" (emf2svg, then rsvg-convert
// zoomed 8 times).
bool ReadBackGray(const std::string& kind, const std::string& path, const std::string& workFolder,
                  testsupport::GrayImage& image, std::string& message);

// Reads back, binarises at mid-grey and decodes; the decoded bytes, or an error text starting
// with "!".
std::string ReadBackAndDecode(const std::string& kind, const std::string& path,
                              const std::string& workFolder);

// An encoded symbol owned for the test's scope.
class EncodedSymbol {
public:
    EncodedSymbol(const char* data, int rows, int cols, int level, double yHeight, bool compact = false);
    ~EncodedSymbol();
    EncodedSymbol(const EncodedSymbol&) = delete;
    EncodedSymbol& operator=(const EncodedSymbol&) = delete;
    IPdf417Result* get() const { return m_result; }
    int status() const { return m_status; }

private:
    IPdf417Result* m_result = nullptr;
    int m_status = 0;
};

// The module array of a result (rows x width bytes, 1 dark).
std::vector<uint8_t> ModulesOf(IPdf417Result* result, int& rows, int& width);

} // namespace quarry::imagetest
