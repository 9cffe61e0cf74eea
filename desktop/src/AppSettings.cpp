#include "AppSettings.h"

#include <ace/Configuration_Import_Export.h>
#include <ace/Log_Msg.h>

#include <quarry/system/ShellFolders.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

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

// The whole content of a regular file; false when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& text) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    text.clear();
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
        text.append(chunk, got);
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    return !readFailed;
}

bool WriteWholeFile(const std::string& path, const std::string& text) {
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return std::fclose(out) == 0 && written;
}

// A new, empty file whose name is `prefix` and six random characters; empty when none can be
// made.
std::string NewTemporaryFile(const std::string& prefix) {
    std::string path = prefix + "XXXXXX";
    const int descriptor = mkstemp(path.data());
    if (descriptor < 0)
        return std::string();
    close(descriptor);
    return path;
}

std::string TemporaryFolder() {
    const char* folder = getenv("TMPDIR");
    return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

// ACE reads a line only up to its line feed and drops a last line without one: the text it is
// given has no carriage returns and ends in a line feed, so that a file with CR LF line ends, or
// without a line end after its last value, loads whole.
std::string ImportableText(const std::string& fileText) {
    std::string text;
    text.reserve(fileText.size() + 1);
    for (char c : fileText) {
        if (c != '\r')
            text.push_back(c);
    }
    if (!text.empty() && text.back() != '\n')
        text.push_back('\n');
    return text;
}

// ACE writes bare line feeds and "[name]" headers; the settings file has CR LF line ends and
// "[name] " headers, as the Windows program writes it.
std::string SettingsFileText(const std::string& exported) {
    std::string text;
    size_t start = 0;
    while (start < exported.size()) {
        size_t end = exported.find('\n', start);
        if (end == std::string::npos)
            end = exported.size();
        const std::string line = exported.substr(start, end - start);
        text += line;
        if (!line.empty() && line.front() == '[' && line.back() == ']')
            text += ' ';
        text += "\r\n";
        start = end + 1;
    }
    return text;
}

// Whether the settings file may be replaced: it is missing, or it is a regular file that carries
// a write permission. A file marked read-only is kept even where the owner could write to it
// (the superuser).
bool Replaceable(const std::string& path, mode_t& mode) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) {
        mode = 0600;
        return errno == ENOENT;
    }
    mode = info.st_mode & 07777;
    return S_ISREG(info.st_mode) && (info.st_mode & 0222) != 0;
}

// Reads the settings file into the configuration. ACE imports from a file only: a private copy
// holds the text in the form it reads whole. -1 when the file cannot be read.
int ImportSettings(ACE_Configuration_Heap& config, const std::string& path) {
    std::string fileText;
    if (!ReadWholeFile(path, fileText))
        return -1;
    const std::string importable = NewTemporaryFile(TemporaryFolder() + "/quarrydesk-settings-");
    if (importable.empty())
        return -1;
    int imported = -1;
    if (WriteWholeFile(importable, ImportableText(fileText))) {
        ACE_Registry_ImpExp importer(config);
        imported = importer.import_config(importable.c_str());
    }
    std::remove(importable.c_str());
    return imported;
}

// Copies every value of every section of `from` into `to` (the store keeps one level of
// sections).
void CopyConfiguration(ACE_Configuration_Heap& from, ACE_Configuration_Heap& to) {
    ACE_TString sectionName;
    for (int section = 0; from.enumerate_sections(from.root_section(), section, sectionName) == 0;
         ++section) {
        ACE_Configuration_Section_Key source;
        ACE_Configuration_Section_Key target;
        if (from.open_section(from.root_section(), sectionName.c_str(), 0, source) != 0 ||
            to.open_section(to.root_section(), sectionName.c_str(), 1, target) != 0)
            continue;
        ACE_TString name;
        ACE_Configuration::VALUETYPE type;
        for (int value = 0; from.enumerate_values(source, value, name, type) == 0; ++value) {
            if (type == ACE_Configuration::INTEGER) {
                u_int number = 0;
                if (from.get_integer_value(source, name.c_str(), number) == 0)
                    to.set_integer_value(target, name.c_str(), number);
            } else if (type == ACE_Configuration::STRING) {
                ACE_TString text;
                if (from.get_string_value(source, name.c_str(), text) == 0)
                    to.set_string_value(target, name.c_str(), text);
            } else {
                void* data = nullptr;
                size_t length = 0;
                if (from.get_binary_value(source, name.c_str(), data, length) == 0)
                    to.set_binary_value(target, name.c_str(), data, length);
                delete[] static_cast<char*>(data);
            }
        }
    }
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
    if (SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, folder) !=
        S_OK) {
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

    const int imported = ImportSettings(*m_config, m_filePath);
    if (imported == -1) {
        m_loadFailed = true;
        return;
    }
    // A section the file lacks is made again, so the dialog's choices still reach the next save.
    BindSections(1);
}

bool AppSettings::SaveChange(const std::function<void(AppSettings&)>& change) {
    std::unique_ptr<ACE_Configuration_Heap> before(new ACE_Configuration_Heap);
    before->open(kSectionTableSize);
    CopyConfiguration(*m_config, *before);
    change(*this);
    if (save())
        return true;
    m_config = std::move(before);
    BindSections(0);
    return false;
}

bool AppSettings::save() {
    mode_t mode = 0;
    if (m_filePath.empty() || m_loadFailed || !Replaceable(m_filePath, mode))
        return false;
    std::string exported;
    const std::string exportFile = NewTemporaryFile(TemporaryFolder() + "/quarrydesk-export-");
    if (exportFile.empty())
        return false;
    ACE_Registry_ImpExp exporter(*m_config);
    const bool exportedWhole =
        exporter.export_config(exportFile.c_str()) == 0 && ReadWholeFile(exportFile, exported);
    std::remove(exportFile.c_str());
    if (!exportedWhole)
        return false;

    // The new text goes to a file of its own beside the old one and takes the old one's place only
    // once it is whole, so a failed save leaves the old file as it was. A settings file that is a
    // link is replaced where the link points.
    char resolved[PATH_MAX];
    const std::string target = realpath(m_filePath.c_str(), resolved) != nullptr ? resolved : m_filePath;
    const std::string staged = NewTemporaryFile(target + ".");
    if (staged.empty())
        return false;
    if (!WriteWholeFile(staged, SettingsFileText(exported)) || chmod(staged.c_str(), mode) != 0 ||
        rename(staged.c_str(), target.c_str()) != 0) {
        std::remove(staged.c_str());
        return false;
    }
    return true;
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

void AppSettings::WriteInteger(const ACE_Configuration_Section_Key& section, const char* name,
                               unsigned int value) {
    const bool bound = &section == &m_mainKey ? m_mainBound : m_optionsBound;
    if (bound)
        m_config->set_integer_value(section, name, value);
}

void AppSettings::WriteString(const ACE_Configuration_Section_Key& section, const char* name,
                              const std::string& value) {
    const bool bound = &section == &m_mainKey ? m_mainBound : m_optionsBound;
    if (bound)
        m_config->set_string_value(section, name, ACE_TString(value.c_str()));
}

void AppSettings::setSecurityLevel(unsigned int level) {
    WriteInteger(m_mainKey, "SecurityLevel", level);
}
void AppSettings::setRows(unsigned int rows) {
    WriteInteger(m_mainKey, "Rows", rows);
}
void AppSettings::setCols(unsigned int cols) {
    WriteInteger(m_mainKey, "Cols", cols);
}

double AppSettings::getAspectRatio() const {
    if (!m_mainBound)
        return 0.0;
    return ReadInteger(m_mainKey, "AspectRatio", 0) / 100.0;
}
void AppSettings::setAspectRatio(double ratio) {
    WriteInteger(m_mainKey, "AspectRatio", Hundredths(ratio));
}

std::string AppSettings::getFontName() const {
    return m_mainBound ? ReadString(m_mainKey, "FontName", kDefaultFontName) : kDefaultFontName;
}
void AppSettings::setFontName(const char* name) {
    WriteString(m_mainKey, "FontName", name != nullptr ? name : "");
}

unsigned int AppSettings::getFontSize() const {
    return m_mainBound ? ReadInteger(m_mainKey, "FontSize", 10) : 10;
}
void AppSettings::setFontSize(unsigned int size) {
    WriteInteger(m_mainKey, "FontSize", size);
}

double AppSettings::getYHeight() const {
    if (!m_optionsBound)
        return 3.1;
    u_int value = 0;
    if (m_config->get_integer_value(m_optionsKey, "YHeight", value) != 0)
        return 3.1;
    return value / 100.0;
}
void AppSettings::setYHeight(double ratio) {
    WriteInteger(m_optionsKey, "YHeight", Hundredths(ratio));
}

bool AppSettings::getYHeightValueFromFont() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "YHeightValueFromFont", 1) != 0 : true;
}
void AppSettings::setYHeightValueFromFont(bool fromFont) {
    WriteInteger(m_optionsKey, "YHeightValueFromFont", fromFont ? 1 : 0);
}

std::string AppSettings::getXDim() const {
    return m_optionsBound ? ReadString(m_optionsKey, "XDim", kDefaultXDim) : kDefaultXDim;
}
void AppSettings::setXDim(const std::string& width) {
    WriteString(m_optionsKey, "XDim", width);
}

bool AppSettings::getXDimValueFromFontSize() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "XDimValueFromFontSize", 1) != 0 : true;
}
void AppSettings::setXDimValueFromFontSize(bool fromFontSize) {
    WriteInteger(m_optionsKey, "XDimValueFromFontSize", fromFontSize ? 1 : 0);
}

unsigned int AppSettings::getResolution() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "Resolution", 600) : 600;
}
void AppSettings::setResolution(unsigned int dotsPerInch) {
    WriteInteger(m_optionsKey, "Resolution", dotsPerInch);
}

unsigned int AppSettings::getForeColor() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "ForeColor", 0) : 0;
}
void AppSettings::setForeColor(unsigned int color) {
    WriteInteger(m_optionsKey, "ForeColor", color);
}

unsigned int AppSettings::getBackColor() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "BackColor", 0xFFFFFF) : 0xFFFFFF;
}
void AppSettings::setBackColor(unsigned int color) {
    WriteInteger(m_optionsKey, "BackColor", color);
}

unsigned int AppSettings::getPixelsPerModule() const {
    return m_optionsBound ? ReadInteger(m_optionsKey, "PixelsPerModule", 2) : 2;
}
void AppSettings::setPixelsPerModule(unsigned int pixels) {
    WriteInteger(m_optionsKey, "PixelsPerModule", pixels);
}
