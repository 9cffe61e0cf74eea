// The desktop program's settings store: fifteen keys in the sections "main" and "options" of an
// in-memory ACE configuration, loaded once from "zentrik/quarrydesk.conf" in the user's
// application-data folder and written whole, in ACE's registry-export text form, by save() and by
// the destructor. Every read has a fallback of its own for a missing value.
#pragma once

#include <ace/Configuration.h>

#include <functional>
#include <memory>
#include <string>

class AppSettings {
public:
    // Writes the defaults, finds the file and loads it when it exists.
    AppSettings();
    // Saves, then lets go of the configuration.
    ~AppSettings();
    AppSettings(const AppSettings&) = delete;
    AppSettings& operator=(const AppSettings&) = delete;

    // Writes the whole configuration to the file (CR LF line ends); false when it could not be
    // stored, and then the file is as it was. A file that existed but could not be read, a folder
    // in the file's place and a file without write permission are never replaced.
    bool save();
    // Makes the change and saves; when the settings cannot be stored the change is undone, so
    // that nothing of it is kept in memory either. Returns whether it was stored.
    bool SaveChange(const std::function<void(AppSettings&)>& change);

    // The full path of the settings file; empty when no application-data folder is known.
    const std::string& getFilePath() const { return m_filePath; }

    void setSecurityLevel(unsigned int level);
    void setRows(unsigned int rows);
    void setCols(unsigned int cols);
    double getAspectRatio() const;
    void setAspectRatio(double ratio);
    std::string getFontName() const;
    void setFontName(const char* name);
    unsigned int getFontSize() const;
    void setFontSize(unsigned int size);

    double getYHeight() const;
    void setYHeight(double ratio);
    bool getYHeightValueFromFont() const;
    void setYHeightValueFromFont(bool fromFont);
    std::string getXDim() const;
    void setXDim(const std::string& width);
    bool getXDimValueFromFontSize() const;
    void setXDimValueFromFontSize(bool fromFontSize);
    unsigned int getResolution() const;
    void setResolution(unsigned int dotsPerInch);
    unsigned int getForeColor() const;
    void setForeColor(unsigned int color);
    unsigned int getBackColor() const;
    void setBackColor(unsigned int color);
    unsigned int getPixelsPerModule() const;
    void setPixelsPerModule(unsigned int pixels);

private:
    void WriteDefaults();
    void Load();
    bool BindSections(int create);
    unsigned int ReadInteger(const ACE_Configuration_Section_Key& section, const char* name,
                             unsigned int fallback) const;
    std::string ReadString(const ACE_Configuration_Section_Key& section, const char* name,
                           const char* fallback) const;
    void WriteInteger(const ACE_Configuration_Section_Key& section, const char* name, unsigned int value);
    void WriteString(const ACE_Configuration_Section_Key& section, const char* name,
                     const std::string& value);

    std::string m_filePath;
    std::unique_ptr<ACE_Configuration_Heap> m_config;
    ACE_Configuration_Section_Key m_mainKey;
    ACE_Configuration_Section_Key m_optionsKey;
    bool m_mainBound = false;
    bool m_optionsBound = false;
    bool m_loadFailed = false;
};
