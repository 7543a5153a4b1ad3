/*
 * Looks up string settings in a Qt-style INI file under the user's configuration folder. Both
 * store methods build the path with SettingsFilePath, refuse all but a regular file, and open it
 * afresh, so no content is cached between calls. Read scans the lines while tracking the current
 * section, and hands the raw text after the equals sign to ParseIniValue. That function undoes
 * quoting and escapes, and marks what is not a plain string as Other with empty text.
 */
#include "platform/settings_store.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace ravelin {
namespace {

// Text of blanks only gives an empty string. In "  a b " the first non-blank is at 2 and the last
// at 4, so 4 - 2 + 1 = 3 characters remain.
std::string Trim(const std::string& text)
{
    const char* blanks = " \t\r\n\v\f";
    const auto first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Covers code points up to 0xFFFF, which is enough for the at most four hex digits its caller
// reads. 0x3B1 takes the two-byte form: 0xC0 | 0x0E and 0x80 | 0x31, giving CE B1.
void AppendUtf8(std::string& out, unsigned codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

// Only a regular file (or a link to one) is the settings file: opening a FIFO or a device there
// could block start-up for good.
bool IsRegularFile(const std::string& path)
{
    // The overload with an error code reports failure as false instead of throwing. An empty path
    // means no configuration folder was found.
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

class IniSettingsStore final : public ISettingsStore {
public:
    bool Exists(const std::string& organisation, const std::string& application) override
    {
        const std::string path = SettingsFilePath(organisation, application);
        if (!IsRegularFile(path))
            return false;
        // A regular file may still be unreadable to this user, which only opening it shows.
        std::ifstream file(path);
        return file.good();
    }

    std::optional<SettingValue> Read(
        const std::string& organisation, const std::string& application, const std::string& name) override
    {
        const std::string path = SettingsFilePath(organisation, application);
        if (!IsRegularFile(path))
            return std::nullopt;
        std::ifstream file(path);
        if (!file)
            return std::nullopt;
        std::string line;
        // Lines before the first section header count as part of General.
        std::string section = "General";
        std::optional<SettingValue> found;
        while (std::getline(file, line)) {
            // Trimming also removes the carriage return of a CRLF line ending, which getline
            // leaves in place.
            const std::string text = Trim(line);
            if (text.empty() || text[0] == ';' || text[0] == '#')
                continue;
            if (text.front() == '[' && text.back() == ']') {
                section = text.substr(1, text.size() - 2);
                continue;
            }
            // The first equals sign splits the line, so a value may itself contain more of them.
            const auto equals = text.find('=');
            if (equals == std::string::npos || section != "General")
                continue;
            // The scan goes on after a match, so the last of several equal names wins.
            if (Trim(text.substr(0, equals)) == name)
                found = ParseIniValue(Trim(text.substr(equals + 1)));
        }
        return found;
    }
};

} // namespace

ISettingsStore& SystemSettingsStore()
{
    // Built on the first call and shared by all callers; it has no fields, so they share no state.
    static IniSettingsStore store;
    return store;
}

std::string SettingsFilePath(const std::string& organisation, const std::string& application)
{
    std::string base;
    // A variable set to an empty string counts as unset. With neither variable usable the result
    // is empty, which the store treats as no file.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        base = config;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        return {};
    return base + "/" + organisation + "/" + application + ".conf";
}

// Walks the text once, building items and splitting at commas outside quotes. The raw text a, b
// makes two items and so yields Other, while the same text inside double quotes stays one string.
SettingValue ParseIniValue(const std::string& raw)
{
    // Qt writes a string list as comma-separated items, quoting items that need it, and
    // non-string types as "@Type(...)"; a string that starts with "@" is written as "@@...".
    std::vector<std::string> items(1);
    bool quoted = false;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            // Starts a new item; later characters go to items.back().
            items.push_back({});
        } else if (c == '\\' && i + 1 < raw.size()) {
            // Steps over the escaped character, so an escaped quote or comma is plain text and
            // neither toggles quoting nor splits. A lone backslash at the very end is kept as it
            // is.
            const char e = raw[++i];
            switch (e) {
            case 'n':
                items.back() += '\n';
                break;
            case 't':
                items.back() += '\t';
                break;
            case 'r':
                items.back() += '\r';
                break;
            case 'a':
                items.back() += '\a';
                break;
            case 'b':
                items.back() += '\b';
                break;
            case 'f':
                items.back() += '\f';
                break;
            case 'v':
                items.back() += '\v';
                break;
            case '0':
                items.back() += '\0';
                break;
            case 'x': {
                unsigned value = 0;
                std::size_t digits = 0;
                // Stops at four digits or the first non-hex character. The isxdigit test also
                // keeps stoi from throwing.
                while (i + 1 < raw.size() && digits < 4 && std::isxdigit(static_cast<unsigned char>(raw[i + 1]))) {
                    value = value * 16 + static_cast<unsigned>(std::stoi(std::string(1, raw[++i]), nullptr, 16));
                    ++digits;
                }
                AppendUtf8(items.back(), value);
                break;
            }
            default:
                items.back() += e;
                break;
            }
        } else if (c == ';' && !quoted) {
            // An unquoted semicolon starts a comment, and this leaves the whole loop.
            break;
        } else {
            items.back() += c;
        }
    }
    SettingValue value;
    // More than one item is a list, returned with the default kind Other.
    if (items.size() != 1)
        return value;
    std::string text = Trim(items.front());
    if (!text.empty() && text[0] == '@') {
        // "@@home" loses one sign and becomes "@home"; a single "@" marks another type.
        if (text.size() < 2 || text[1] != '@')
            return value;
        text.erase(0, 1);
    }
    value.kind = SettingValue::Kind::String;
    value.text = text;
    return value;
}

} // namespace ravelin
