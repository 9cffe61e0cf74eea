#include "ImageTestSupport.h"

#include "ModuleArray.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace quarry::imagetest {

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarry-image-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

int RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0)
        return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

testsupport::GrayImage WithMargin(const testsupport::GrayImage& image, int margin) {
    testsupport::GrayImage framed;
    framed.width = image.width + 2 * margin;
    framed.height = image.height + 2 * margin;
    framed.pixels.assign(static_cast<size_t>(framed.width) * framed.height, 255);
    for (int y = 0; y < image.height; ++y)
        std::copy_n(&image.pixels[static_cast<size_t>(y) * image.width], image.width,
                    &framed.pixels[static_cast<size_t>(y + margin) * framed.width + margin]);
    return framed;
}

bool ReadBackGray(const std::string& kind, const std::string& path, const std::string& workFolder,
                  testsupport::GrayImage& image, std::string& message) {
    const std::string png = workFolder + "/readback-" + kind + ".png";
    std::vector<std::vector<std::string>> steps;
    if (kind == "png") {
        // read directly by libpng
    } else if (kind == "bmp") {
        steps.push_back({"convert", path, "-colorspace", "Gray", "PNG8:" + png});
    } else if (kind == "svg") {
        steps.push_back({"rsvg-convert", "-d", "600", "-p", "600", "-b", "white", "-o", png, path});
    } else if (kind == "eps") {
        steps.push_back({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pnggray",
                         "-r600", "-sOutputFile=" + png, path});
    } else if (kind == "emf") {
        const std::string svg = workFolder + "/readback-emf.svg";
        steps.push_back({"emf2svg-conv", "-i", path, "-o", svg});
        steps.push_back({"rsvg-convert", "-z", "8", "-b", "white", "-o", png, svg});
    } else {
        message = "unknown kind " + kind;
        return false;
    }
    for (const auto& step : steps) {
        const int status = RunProgram(step);
        if (status != 0) {
            message = step[0] + " ended with " + std::to_string(status);
            return false;
        }
    }
    return testsupport::ReadPngGray(kind == "png" ? path : png, image, &message);
}

std::string ReadBackAndDecode(const std::string& kind, const std::string& path,
                              const std::string& workFolder) {
    testsupport::GrayImage image;
    std::string message;
    if (!ReadBackGray(kind, path, workFolder, image, message))
        return "!" + message;
    // Binarised as a scanner would: renderers draw the seams between adjacent module shapes as
    // faint grey lines, which some decoders take for edges at high magnification.
    for (uint8_t& pixel : image.pixels)
        pixel = pixel < 128 ? 0 : 255;
    const testsupport::Decoded decoded = testsupport::DecodeGray(WithMargin(image, 40));
    return decoded.ok ? decoded.bytes : "!" + decoded.error;
}

EncodedSymbol::EncodedSymbol(const char* data, int rows, int cols, int level, double yHeight, bool compact) {
    m_status = PDF417Encode(data, rows, cols, level, compact ? 0 : 1, 0.0, yHeight, &m_result);
}

EncodedSymbol::~EncodedSymbol() {
    if (m_result)
        DestroyPDF417EncodeResult(m_result);
}

std::vector<uint8_t> ModulesOf(IPdf417Result* result, int& rows, int& width) {
    vantrel2::pdf417encode::ModuleBuffer buffer;
    vantrel2::pdf417encode::BuildModuleArray(result, buffer, rows, width);
    return std::vector<uint8_t>(buffer.get(), buffer.get() + static_cast<size_t>(rows) * width);
}

} // namespace quarry::imagetest
