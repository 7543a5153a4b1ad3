#include "text/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace ravelin {
namespace {

TEST(StringTable, BothLanguagesHoldTheirTexts)
{
    struct Case {
        int id;
        const char* english;
        const char* japanese;
    };
    const Case cases[] = {
        { 101, "About Ravelin (&A)...", "Ravelin のﾊﾞｰｼﾞｮﾝ情報(&A)..." },
        { 102, "Can't read LUMO-DLL.\nInstall LumoCoder for Windows again.",
            "DLLの読み込みに失敗しました。\nLumoCoder( WinGUI 版 )をインストールしてください。" },
        { 111, "PSY ", "音響解析" },
        { 118, " ", "再生の" },
        { 121, "Ravelin", "Ravelin" },
        { 122, "1.28", "1.28" },
        { 129, "No error", "エンコードは正常に行われています" },
        { 138, "Error", "エンコード結果が一致しませんでした" },
    };
    for (const Case& c : cases) {
        SetProcessLanguageForTesting(Language::English);
        EXPECT_EQ(LoadString(c.id), c.english) << c.id;
        SetProcessLanguageForTesting(Language::Japanese);
        EXPECT_EQ(LoadString(c.id), c.japanese) << c.id;
    }
    SetProcessLanguageForTesting(Language::English);
}

TEST(StringTable, UnknownIdsGiveAnEmptyText)
{
    for (int id : { 0, 100, 107, 113, 132, 139, -1 })
        EXPECT_EQ(LoadString(id), "") << id;
    EXPECT_FALSE(LoadString(123).empty());
    EXPECT_FALSE(LoadString(124).empty());
}

TEST(StringTable, ThreadsThatPinSpeakTheProcessLanguage)
{
    SetProcessLanguageForTesting(Language::Japanese);
    std::string fromWorker;
    std::thread worker([&] {
        PinThreadLocale();
        fromWorker = LoadString(112);
    });
    worker.join();
    EXPECT_EQ(fromWorker, "結果");
    SetProcessLanguageForTesting(Language::English);
}

TEST(StringTable, LanguageComesFromTheFirstLocaleVariableThatIsSet)
{
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        Language expected;
    };
    const Case cases[] = {
        { nullptr, nullptr, "ja_JP.UTF-8", Language::Japanese },
        { nullptr, nullptr, "en_US.UTF-8", Language::English },
        { "C", nullptr, "ja_JP.UTF-8", Language::English },
        { "", "ja_JP.eucJP", "en_GB.UTF-8", Language::Japanese },
        { "ja", nullptr, nullptr, Language::Japanese },
        { nullptr, nullptr, nullptr, Language::English },
        { nullptr, nullptr, "jax", Language::Japanese },
        { nullptr, nullptr, "JA_JP", Language::English },
    };
    auto set = [](const char* name, const char* value) {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    };
    for (const Case& c : cases) {
        set("LC_ALL", c.lcAll);
        set("LC_MESSAGES", c.lcMessages);
        set("LANG", c.lang);
        EXPECT_EQ(LanguageFromEnvironment(), c.expected)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcMessages ? c.lcMessages : "-") << " "
            << (c.lang ? c.lang : "-");
    }
}

} // namespace
} // namespace ravelin
