// The desktop's settings file: the program's settings store loading a hostile
// quarrydesk.conf (the input, as the file's bytes), every value read back, and the store written
// again as the program does when it ends.
#include "AppSettings.h"
#include "FuzzInput.h"

#include <ace/Log_Msg.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The application-data folder of the store: the temporary folder, through XDG_CONFIG_HOME.
std::string SettingsFile() {
    static const std::string file = [] {
        const std::string folder = quarry::fuzz::TemporaryFolder() + "/zentrik";
        std::filesystem::create_directories(folder);
        setenv("XDG_CONFIG_HOME", quarry::fuzz::TemporaryFolder().c_str(), 1);
        setenv("TMPDIR", quarry::fuzz::TemporaryFolder().c_str(), 1);
        return folder + "/quarrydesk.conf";
    }();
    return file;
}

void ReadEverything(const AppSettings& settings) {
    settings.getAspectRatio();
    settings.getFontName();
    settings.getFontSize();
    settings.getYHeight();
    settings.getYHeightValueFromFont();
    settings.getXDim();
    settings.getXDimValueFromFontSize();
    settings.getResolution();
    settings.getForeColor();
    settings.getBackColor();
    settings.getPixelsPerModule();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The store logs the file's path once per load; the fuzzer's output is no place for it.
    ACE_LOG_MSG->priority_mask(0, ACE_Log_Msg::PROCESS);
    SettingsFile();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string file = SettingsFile();
    const std::string name = file.substr(quarry::fuzz::TemporaryFolder().size() + 1);
    quarry::fuzz::WriteTemporaryFile(name, data, size);
    {
        AppSettings settings;
        ReadEverything(settings);
        settings.setXDim(settings.getXDim());
    }
    // The file the store wrote loads again.
    AppSettings again;
    ReadEverything(again);
    return 0;
}
