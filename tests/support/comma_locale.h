#pragma once
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

namespace ravelin::testing {

// While it lives, the process runs under a locale that writes a decimal comma, as the dialog
// program may under the user's locale: an installed one, or else one built for the test from the
// system's locale sources. IsActive() is false when none can be had.
class CommaLocale {
public:
    CommaLocale()
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
            if (std::setlocale(LC_ALL, name) != nullptr) {
                m_bActive = true;
                return;
            }
        m_dir = std::filesystem::temp_directory_path() / ("ravelin_locale_" + std::to_string(std::random_device {}()));
        std::filesystem::create_directories(m_dir);
        const std::string command
            = "localedef -i de_DE -f UTF-8 '" + (m_dir / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
        [[maybe_unused]] const int status = std::system(command.c_str());
        setenv("LOCPATH", m_dir.c_str(), 1);
        m_bActive = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    }
    ~CommaLocale()
    {
        std::setlocale(LC_ALL, "C");
        unsetenv("LOCPATH");
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir);
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool IsActive() const { return m_bActive; }

private:
    std::filesystem::path m_dir;
    bool m_bActive = false;
};

} // namespace ravelin::testing
