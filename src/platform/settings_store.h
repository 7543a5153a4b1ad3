#pragma once
#include <optional>
#include <string>

namespace ravelin {

// One value of the per-user settings file. Only a plain string is of string type; lists,
// byte arrays and variants written by Qt's settings class are of another type.
struct SettingValue {
    enum class Kind { String, Other };
    Kind kind = Kind::Other;
    std::string text;
};

// The per-user settings that stand in for the registry: organisation "Tidewolf" and
// application "LUMO_DLL" are the INI file $XDG_CONFIG_HOME/Tidewolf/LUMO_DLL.conf
// (default ~/.config), in the format Qt's QSettings writes.
class ISettingsStore {
public:
    virtual ~ISettingsStore() = default;
    // Whether the key (the file) exists and can be read; anything at that path but a regular
    // file counts as no key.
    virtual bool Exists(const std::string& organisation, const std::string& application) = 0;
    // A value of the [General] section, or nothing when the key or the value is missing.
    virtual std::optional<SettingValue> Read(
        const std::string& organisation, const std::string& application, const std::string& name)
        = 0;
};

ISettingsStore& SystemSettingsStore();

// The settings file of an organisation and application, from the environment.
std::string SettingsFilePath(const std::string& organisation, const std::string& application);

// Parses one value as QSettings writes it in an INI file.
SettingValue ParseIniValue(const std::string& raw);

} // namespace ravelin
