/*
 * Checks how one value of an INI file is decoded, and how the system's store finds and reads such
 * a file. The store tests point XDG_CONFIG_HOME at a scratch folder, build the file or something
 * else at the settings path, and then ask Exists and Read, which must agree. The variable has to
 * be set before the store is asked.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>

#include "support/scratch_folder.h"

namespace ravelin {
namespace {

TEST(IniValue, PlainStringsAreStringsAndOtherTypesAreNot)
{
    struct Case {
        const char* raw;
        SettingValue::Kind kind;
        const char* text;
    };
    // The raw column is the text as it stands in the file, so the four backslashes of the source
    // are two there and one after decoding. An unquoted comma makes a list, hence Other; inside
    // quotes it is plain text. A doubled @ stands for one, while a single @ opens a typed value.
    const Case cases[] = {
        { "/opt/lumo/lumo.so", SettingValue::Kind::String, "/opt/lumo/lumo.so" },
        { "\"/path with, comma/lumo.so\"", SettingValue::Kind::String, "/path with, comma/lumo.so" },
        { "C:\\\\Lumo\\\\lumo.dll", SettingValue::Kind::String, "C:\\Lumo\\lumo.dll" },
        { "@@at-sign", SettingValue::Kind::String, "@at-sign" },
        { "\\x65e5\\x672c", SettingValue::Kind::String, "日本" },
        { "", SettingValue::Kind::String, "" },
        { "a, b", SettingValue::Kind::Other, "" },
        { "@Variant(\\0\\0\\0\\x7f)", SettingValue::Kind::Other, "" },
        { "@ByteArray(abc)", SettingValue::Kind::Other, "" },
        { "@Invalid()", SettingValue::Kind::Other, "" },
    };
    for (const Case& c : cases) {
        const SettingValue value = ParseIniValue(c.raw);
        EXPECT_EQ(value.kind, c.kind) << c.raw;
        EXPECT_EQ(value.text, c.text) << c.raw;
    }
}

TEST(SettingsStore, ReadsTheGeneralSectionOfTheFileUnderXdgConfigHome)
{
    const testing::ScratchFolder scratch("ravelin-settings-");
    const std::filesystem::path& folder = scratch.Path();
    std::filesystem::create_directories(folder / "Tidewolf");
    // The last argument replaces an earlier value, so each test reads from its own folder.
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    EXPECT_EQ(SettingsFilePath("Tidewolf", "LUMO_DLL"), (folder / "Tidewolf" / "LUMO_DLL.conf").string());
    EXPECT_FALSE(SystemSettingsStore().Exists("Tidewolf", "LUMO_DLL"));

    // The same key comes first under [Other], so a reader that ignored sections would return
    // /wrong.so.
    std::ofstream(folder / "Tidewolf" / "LUMO_DLL.conf")
        << "[Other]\nINSTPATH=/wrong.so\n\n[General]\nINSTPATH=/opt/lumo.so\nX=1\n";
    EXPECT_TRUE(SystemSettingsStore().Exists("Tidewolf", "LUMO_DLL"));
    const auto value = SystemSettingsStore().Read("Tidewolf", "LUMO_DLL", "INSTPATH");
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->text, "/opt/lumo.so");
    EXPECT_FALSE(SystemSettingsStore().Read("Tidewolf", "LUMO_DLL", "MISSING").has_value());
}

// Opening a FIFO for reading blocks until a writer comes, so one at the settings path would
// hang start-up; it, and a folder there, count as no settings file.
TEST(SettingsStore, OnlyARegularFileIsTheSettingsFile)
{
    const testing::ScratchFolder scratch("ravelin-settings-");
    const std::filesystem::path& folder = scratch.Path();
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    const std::filesystem::path file = folder / "Tidewolf" / "LUMO_DLL.conf";
    const std::string makeFifo = "mkfifo '" + file.string() + "'";
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "FIFO", [&] { ASSERT_EQ(std::system(makeFifo.c_str()), 0); } },
        { "folder", [&] { std::filesystem::create_directories(file / "INSTPATH"); } },
    };
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        // mkfifo fails on an existing path, so what the previous case made has to go first.
        std::filesystem::remove_all(folder / "Tidewolf");
        std::filesystem::create_directories(folder / "Tidewolf");
        make();
        // A failed ASSERT inside the lambda leaves only the lambda. This check stops the test if
        // nothing was made, since a missing file would pass the expectations below as well.
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_FALSE(SystemSettingsStore().Exists("Tidewolf", "LUMO_DLL"));
        EXPECT_FALSE(SystemSettingsStore().Read("Tidewolf", "LUMO_DLL", "INSTPATH").has_value());
    }
}

} // namespace
} // namespace ravelin
