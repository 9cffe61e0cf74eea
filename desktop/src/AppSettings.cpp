#include "AppSettings.h"

#include <ace/Configuration_Import_Export.h>
#include <ace/Log_Msg.h>

#include <quarry/system/ShellFolders.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstdio>

namespace {

const char kMain[] = "main";
const char kOptions[] = "options";
const char kDefaultFontName[] = "ZTK PDF417 N3";
const char kDefaultXDim[] = "20 mils";
// Sections of the in-memory configuration's table.
const size_t kSectionTableSize = 16;

// Doubles are kept as whole hundredths, truncated toward zero: 2.01 * 100.0 is 200.999..., so
// 2.01 is stored as 200.
unsigned int Hundredths(double value) {
    return static_cast<unsigned int>(static_cast<uint64_t>(static_cast<int64_t>(value * 100.0)));
}

bool FolderExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A copy of the file with carriage returns taken out, so that a file written with CR LF line
// ends loads like one written here. False when the file cannot be read.
bool WriteWithoutCarriageReturns(const std::string& from, const std::string& to) {
    struct stat info;
    if (stat(from.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    FILE* in = std::fopen(from.c_str(), "rb");
    if (in == nullptr)
        return false;
    std::string cleaned;
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0) {
        for (size_t i = 0; i < got; ++i) {
            if (chunk[i] != '\r')
                cleaned.push_back(chunk[i]);
        }
    }
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (readFailed)
        return false;
    FILE* out = std::fopen(to.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(cleaned.data(), 1, cleaned.size(), out) == cleaned.size();
    return std::fclose(out) == 0 && written;
}

} // namespace

AppSettings::AppSettings() : m_config(new ACE_Configuration_Heap) {
    m_config->open(kSectionTableSize);
    WriteDefaults();
    Load();
}

AppSettings::~AppSettings() {
    save();
}

void AppSettings::WriteDefaults() {
    BindSections(1);
    WriteInteger(m_mainKey, "SecurityLevel", 9);
    WriteInteger(m_mainKey, "CompactPDF417", 0);
    WriteInteger(m_mainKey, "Rows", 0);
    WriteInteger(m_mainKey, "Cols", 600);
    WriteInteger(m_mainKey, "AspectRatio", 0);
    WriteString(m_mainKey, "FontName", kDefaultFontName);
    WriteInteger(m_mainKey, "FontSize", 8);

    WriteInteger(m_optionsKey, "YHeight", 310);
    WriteInteger(m_optionsKey, "YHeightValueFromFont", 1);
    WriteString(m_optionsKey, "XDim", kDefaultXDim);
    WriteInteger(m_optionsKey, "XDimValueFromFontSize", 1);
    WriteInteger(m_optionsKey, "Resolution", 600);
    WriteInteger(m_optionsKey, "ForeColor", 0);
    WriteInteger(m_optionsKey, "BackColor", 16777215);
    WriteInteger(m_optionsKey, "PixelsPerModule", 2);
}

bool AppSettings::BindSections(int create) {
    m_mainBound = m_config->open_section(m_config->root_section(), kMain, create, m_mainKey) == 0;
    m_optionsBound = m_config->open_section(m_config->root_section(), kOptions, create, m_optionsKey) == 0;
    return m_mainBound && m_optionsBound;
}

void AppSettings::Load() {
    char folder[MAX_PATH] = {};
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) {
        // No application-data folder: run on the defaults and never write a file.
        return;
    }
    const std::string settingsFolder = std::string(folder) + "/zentrik";
    m_filePath = settingsFolder + "/quarrydesk.conf";
    ACE_DEBUG((LM_INFO, ACE_TEXT("path is %s\n"), m_filePath.c_str()));

    if (!FolderExists(settingsFolder)) {
        mkdir(settingsFolder.c_str(), 0700);
        return;
    }
    if (!FileExists(m_filePath))
        return;

    m_config.reset(new ACE_Configuration_Heap);
    m_config->open(kSectionTableSize);
    m_mainBound = m_optionsBound = false;

    // ACE reads lines up to the line feed; a private copy without carriage returns lets a file
    // with CR LF line ends load as well.
    const char* temporaryFolder = getenv("TMPDIR");
    std::string normalised = std::string(temporaryFolder != nullptr && *temporaryFolder != '\0' ? temporaryFolder : "/tmp") +
                             "/quarrydesk-settings-XXXXXX";
    int imported = -1;
    const int descriptor = mkstemp(normalised.data());
    if (descriptor >= 0) {
        close(descriptor);
        if (WriteWithoutCarriageReturns(m_filePath, normalised)) {
            ACE_Registry_ImpExp importer(*m_config);
            imported = importer.import_config(normalised.c_str());
        }
        std::remove(normalised.c_str());
    }
    if (imported == -1) {
        m_loadFailed = true;
        return;
    }
    // A section the file lacks is made again, so the dialog's choices still reach the next save.
    BindSections(1);
}

void AppSettings::save() {
    if (m_filePath.empty() || m_loadFailed)
        return;
    ACE_Registry_ImpExp exporter(*m_config);
    exporter.export_config(m_filePath.c_str());
}

unsigned int AppSettings::ReadInteger(const ACE_Configuration_Section_Key& section, const char* name,
                                      unsigned int fallback) const {
    u_int value = 0;
    if (m_config->get_integer_value(section, name, value) != 0)
        return fallback;
    return value;
}

std::string AppSettings::ReadString(const ACE_Configuration_Section_Key& section, const char* name,
                                    const char* fallback) const {
    ACE_TString value;
    if (m_config->get_string_value(section, name, value) != 0)
        return fallback;
    return std::string(value.c_str());
}

void AppSettings::WriteInteger(const ACE_Configuration_Section_Key& section, const char* name, unsigned int value) {
    const bool bound = &section == &m_mainKey ? m_mainBound : m_optionsBound;
    if (bound)
        m_config->set_integer_value(section, name, value);
}

void AppSettings::WriteString(const ACE_Configuration_Section_Key& section, const char* name, const std::string& value) {
    const bool bound = &section == &m_mainKey ? m_mainBound : m_optionsBound;
    if (bound)
        m_config->set_string_value(section, name, ACE_TString(value.c_str()));
}

void AppSettings::setSecurityLevel(unsigned int level) { WriteInteger(m_mainKey, "SecurityLevel", level); }
void AppSettings::setRows(unsigned int rows) { WriteInteger(m_mainKey, "Rows", rows); }
void AppSettings::setCols(unsigned int cols) { WriteInteger(m_mainKey, "Cols", cols); }

double AppSettings::getAspectRatio() const {
    if (!m_mainBound)
        return 0.0;
    return ReadInteger(m_mainKey, "AspectRatio", 0) / 100.0;
}
void AppSettings::setAspectRatio(double ratio) { WriteInteger(m_mainKey, "AspectRatio", Hundredths(ratio)); }

std::string AppSettings::getFontName() const {
    return m_mainBound ? ReadString(m_mainKey, "FontName", kDefaultFontName) : kDefaultFontName;
}
void AppSettings::setFontName(const char* name) { WriteString(m_mainKey, "FontName", name != nullptr ? name : ""); }

unsigned int AppSettings::getFontSize() const { return m_mainBound ? ReadInteger(m_mainKey, "FontSize", 10) : 10; }
void AppSettings::setFontSize(unsigned int size) { WriteInteger(m_mainKey, "FontSize", size); }

double AppSettings::getYHeight() const {
    if (!m_optionsBound)
        return 3.1;
    u_int value = 0;
    if (m_config->get_integer_value(m_optionsKey, "YHeight", value) != 0)
        return 3.1;
    return value / 100.0;
}
void AppSettings::setYHeight(double ratio) { WriteInteger(m_optionsKey, "YHeight", Hundredths(ratio)); }

bool AppSettings::getYHeightValueFromFont() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "YHeightValueFromFont", 1) != 0 : true;
}
void AppSettings::setYHeightValueFromFont(bool fromFont) {
    WriteInteger(m_optionsKey, "YHeightValueFromFont", fromFont ? 1 : 0);
}

std::string AppSettings::getXDim() const {
    return m_optionsBound ? ReadString(m_optionsKey, "XDim", kDefaultXDim) : kDefaultXDim;
}
void AppSettings::setXDim(const std::string& width) { WriteString(m_optionsKey, "XDim", width); }

bool AppSettings::getXDimValueFromFontSize() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "XDimValueFromFontSize", 1) != 0 : true;
}
void AppSettings::setXDimValueFromFontSize(bool fromFontSize) {
    WriteInteger(m_optionsKey, "XDimValueFromFontSize", fromFontSize ? 1 : 0);
}

unsigned int AppSettings::getResolution() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "Resolution", 600) : 600;
}
void AppSettings::setResolution(unsigned int dotsPerInch) { WriteInteger(m_optionsKey, "Resolution", dotsPerInch); }

unsigned int AppSettings::getForeColor() const { return m_optionsBound ? ReadInteger(m_optionsKey, "ForeColor", 0) : 0; }
void AppSettings::setForeColor(unsigned int color) { WriteInteger(m_optionsKey, "ForeColor", color); }

unsigned int AppSettings::getBackColor() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "BackColor", 0xFFFFFF) : 0xFFFFFF;
}
void AppSettings::setBackColor(unsigned int color) { WriteInteger(m_optionsKey, "BackColor", color); }

unsigned int AppSettings::getPixelsPerModule() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "PixelsPerModule", 2) : 2;
}
void AppSettings::setPixelsPerModule(unsigned int pixels) { WriteInteger(m_optionsKey, "PixelsPerModule", pixels); }
