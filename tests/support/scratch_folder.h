#pragma once
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace ravelin::testing {

// A fresh, empty folder of its own under the system's temporary directory, removed with all it
// holds when the object goes, also when an assertion ends the test early.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix)
    {
        static int counter = 0;
        m_path = std::filesystem::temp_directory_path()
            / (prefix + std::to_string(std::random_device {}()) + "_" + std::to_string(counter++));
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace ravelin::testing
