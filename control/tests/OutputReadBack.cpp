#include "OutputReadBack.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace quarrywidget_test {

namespace {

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

// libpng's simplified reader, any colour type to 8-bit RGB.
bool ReadPngRgb(const std::string& path, RgbImage& image, std::string& message) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        message = png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.assign(PNG_IMAGE_SIZE(png), 0);
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&png, &white, image.pixels.data(), 0, nullptr)) {
        message = png.message;
        png_image_free(&png);
        return false;
    }
    return true;
}

} // namespace

TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quarry-widget-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<unsigned char> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool ReadBackRgb(const std::string& kind, const std::string& path, RgbImage& image, std::string& message) {
    const std::string png = path + ".readback.png";
    const std::string svg = path + ".readback.svg";
    std::vector<std::vector<std::string>> steps;
    if (kind == "bmp") {
        steps.push_back({"convert", path, "PNG24:" + png});
    } else if (kind == "svg") {
        steps.push_back({"rsvg-convert", "-d", "600", "-p", "600", "-b", "white", "-o", png, path});
    } else if (kind == "eps") {
        steps.push_back({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r600",
                         "-sOutputFile=" + png, path});
    } else if (kind == "emf") {
        steps.push_back({"emf2svg-conv", "-i", path, "-o", svg});
        steps.push_back({"rsvg-convert", "-z", "8", "-b", "white", "-o", png, svg});
    } else if (kind == "wmf") {
        steps.push_back({"wmf2gd", "-t", "png", "--maxwidth=3000", "--maxpect", "-o", png, path});
    } else if (kind != "png") {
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
    return ReadPngRgb(kind == "png" ? path : png, image, message);
}

BarColours CountBarColours(const RgbImage& image) {
    BarColours counts;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        const int r = image.pixels[i], g = image.pixels[i + 1], b = image.pixels[i + 2];
        if (r < 60 && g < 60 && b < 60)
            ++counts.black;
        else if (r > 190 && g < 60 && b < 60)
            ++counts.red;
    }
    return counts;
}

std::string DecodeRgb(const RgbImage& image) {
    quarry::testsupport::GrayImage gray;
    gray.width = image.width;
    gray.height = image.height;
    for (size_t i = 0; i + 2 < image.pixels.size(); i += 3) {
        const int sum = image.pixels[i] + image.pixels[i + 1] + image.pixels[i + 2];
        gray.pixels.push_back(sum < 3 * 200 ? 0 : 255);
    }
    return DecodeImage(gray);
}

std::string DecodeImage(const quarry::testsupport::GrayImage& image) {
    constexpr int kMargin = 40;
    quarry::testsupport::GrayImage framed;
    framed.width = image.width + 2 * kMargin;
    framed.height = image.height + 2 * kMargin;
    framed.pixels.assign(static_cast<size_t>(framed.width) * static_cast<size_t>(framed.height), 255);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            framed.pixels[static_cast<size_t>(y + kMargin) * static_cast<size_t>(framed.width) +
                          static_cast<size_t>(x + kMargin)] =
                image.pixels[static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)] < 128
                    ? 0
                    : 255;
    const quarry::testsupport::Decoded decoded = quarry::testsupport::DecodeGray(framed);
    return decoded.ok ? decoded.bytes : "!" + decoded.error;
}

} // namespace quarrywidget_test
