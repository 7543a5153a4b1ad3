/*
 * Installs the program once into a staging folder and lets all tests of the suite inspect that one
 * tree. They compare the set of files with a fixed list, hand the desktop entry, metadata and
 * manual pages to the tools that read them, and run the completion scripts and the programs
 * themselves. The table from CliOptionTable is the reference for the manual and the completions,
 * so an option added there must show up in them. Paths are built relative to the prefix and turned
 * into staged ones by Staged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "app/bench_app.h"
#include "cli/cli_options.h"
#include "install/install_tree.h"

namespace ravelin {
namespace {

namespace fs = std::filesystem;
using testing::InstallTree;

constexpr const char* kPrefix = "/opt/ravelin";
constexpr const char* kAppId = "io.github.ravelin.Ravelin";
// Serves both the list of expected files and the check of the PNG headers; a new icon size has to
// be added here.
constexpr int kIconSizes[] = { 16, 22, 24, 32, 48, 64, 128, 256 };

// A packager's staged install: every file in its place, each one passing its checker, and the
// installed programs answering without a display.
class InstalledFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Runs once for the suite, before its first test. The tests share this tree, so none of
        // them may change it.
        s_tree = new InstallTree;
        s_install = s_tree->Install(kPrefix, true);
    }
    static void TearDownTestSuite()
    {
        delete s_tree;
        s_tree = nullptr;
    }
    // A fatal failure in SetUp keeps the test body from running, so a failed install is reported
    // with its output instead of as a string of missing files.
    void SetUp() override { ASSERT_EQ(s_install.exitCode, 0) << s_install.out << s_install.err; }

    // The + 1 drops the leading slash. Joining a path with an absolute one discards the left side,
    // so "/opt/ravelin" would lead to the real system folder, while "opt/ravelin" stays below the
    // stage.
    static fs::path Staged(const std::string& relative) { return s_tree->Stage() / (kPrefix + 1) / relative; }
    // The folders below the prefix come from the environment, as their names differ between
    // systems.
    static std::string Dir(const char* variable) { return InstallTree::Env(variable); }
    static std::string Bin(const std::string& name) { return Dir("RAVELIN_INSTALL_BINDIR") + "/" + name; }
    static std::string Data(const std::string& name) { return Dir("RAVELIN_INSTALL_DATADIR") + "/" + name; }
    // Size is the folder's name, so "16x16" with ".png" gives
    // icons/hicolor/16x16/apps/io.github.ravelin.Ravelin.png; the vector icon passes "scalable".
    static std::string Icon(const std::string& size, const char* suffix)
    {
        return Data("icons/hicolor/" + size + "/apps/" + kAppId + suffix);
    }
    static InstallTree::Result Run(const std::string& command) { return s_tree->Run(command); }

    static InstallTree* s_tree;
    static InstallTree::Result s_install;
};

InstallTree* InstalledFiles::s_tree = nullptr;
InstallTree::Result InstalledFiles::s_install;

TEST_F(InstalledFiles, EveryFileIsInItsPlaceAndNothingElse)
{
    // A full list and not a minimum: sets are compared for equality, so an additional installed
    // file fails the test until it is entered here. With the eight PNG icons added below it holds
    // 24 names.
    std::set<std::string> expected = {
        Bin("ravelin"),
        Bin("ravelin-cli"),
        Dir("RAVELIN_INSTALL_LIBDIR") + "/ravelin/lumo.so",
        Dir("RAVELIN_INSTALL_LIBDIR") + "/ravelin/lumo-lame.so",
        Data(std::string("applications/") + kAppId + ".desktop"),
        Data(std::string("metainfo/") + kAppId + ".metainfo.xml"),
        Icon("scalable", ".svg"),
        Dir("RAVELIN_INSTALL_MANDIR") + "/man1/ravelin.1",
        Dir("RAVELIN_INSTALL_MANDIR") + "/man1/ravelin-cli.1",
        Data("bash-completion/completions/ravelin-cli"),
        Data("zsh/vendor-completions/_ravelin-cli"),
        Data("fish/vendor_completions.d/ravelin-cli.fish"),
        Data("doc/ravelin/COPYING"),
        Data("doc/ravelin/README.md"),
        Data("doc/ravelin/result-format.md"),
        Data("doc/ravelin/result-format.schema.json"),
    };
    for (int size : kIconSizes)
        expected.insert(Icon(std::to_string(size) + "x" + std::to_string(size), ".png"));

    std::set<std::string> installed;
    // The walk starts at the stage and not at the prefix, so a stray file elsewhere is caught too:
    // etc/x would appear as "../../etc/x", which is not in the list.
    for (const auto& entry : fs::recursive_directory_iterator(s_tree->Stage()))
        if (!entry.is_directory())
            installed.insert(fs::relative(entry.path(), s_tree->Stage() / (kPrefix + 1)).string());
    EXPECT_EQ(installed, expected);
    // The programs find their library from their own folder, wherever the prefix is.
    EXPECT_TRUE(fs::exists(Staged(Bin(".")) / kEncoderBesideProgram));
}

TEST_F(InstalledFiles, AStagedInstallRecordsNoInstallPath)
{
    // INSTPATH is kept in a Tidewolf folder under the user's configuration directory. Packaging
    // must leave the home of whoever builds the package untouched.
    EXPECT_FALSE(fs::exists(s_tree->InstallHome() / ".config" / "Tidewolf")) << s_install.out;
}

TEST_F(InstalledFiles, DesktopEntryAndAppStreamRecordPassTheirValidators)
{
    const std::string desktop = Staged(Data(std::string("applications/") + kAppId + ".desktop")).string();
    const InstallTree::Result entry = Run("desktop-file-validate " + InstallTree::Quote(desktop));
    EXPECT_EQ(entry.exitCode, 0) << entry.err;
    // A zero exit code is not enough: the validator must print nothing at all, so warnings and
    // hints count as failures.
    EXPECT_EQ(entry.out + entry.err, "");

    const std::string metainfo = Staged(Data(std::string("metainfo/") + kAppId + ".metainfo.xml")).string();
    // Without --no-net the result would depend on the network, since the tool would try the links
    // in the record.
    const InstallTree::Result record = Run("appstreamcli validate --pedantic --no-net " + InstallTree::Quote(metainfo));
    EXPECT_EQ(record.exitCode, 0) << record.out << record.err;
    // Every note fails, down to the pedantic ones, but one: the id keeps the capital letter the
    // installed file names carry.
    std::istringstream notes(record.out);
    for (std::string note; std::getline(notes, note);) {
        // A note starts with a severity letter and a colon, as in "W: ...", so the colon sits at
        // index 1. Other lines, such as the summary, are passed over, and the length test protects
        // the index.
        if (note.size() > 2 && note[1] == ':' && note.find("cid-contains-uppercase-letter") == std::string::npos) {
            ADD_FAILURE() << note;
        }
    }
    const std::string text = InstallTree::Read(metainfo);
    EXPECT_NE(text.find("<project_license>GPL-3.0-or-later</project_license>"), std::string::npos);
    // The closing bracket is left out so that further attributes may follow the version.
    EXPECT_NE(text.find("<release version=\"1.28\""), std::string::npos);
    // Ties the licence text to the identifier checked above. Position 0 makes this a prefix test,
    // blanks included.
    EXPECT_EQ(InstallTree::Read(Staged(Data("doc/ravelin/COPYING")))
                  .rfind("                    GNU GENERAL PUBLIC LICENSE\n                       Version 3,", 0),
        0u);
}

TEST_F(InstalledFiles, EachPngIconHasTheSizeOfItsFolder)
{
    for (int size : kIconSizes) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        // Up to the end of the height the header takes 24 bytes: 8 of signature, 4 of chunk
        // length, 4 of chunk type and 4 each for width and height. That puts the type at 12, the
        // width at 16 and the height at 20.
        const std::string png = InstallTree::Read(Staged(Icon(folder, ".png")));
        // The signature, then the IHDR chunk with width and height as big-endian 32-bit words.
        ASSERT_GE(png.size(), 24u) << folder;
        EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n") << folder;
        EXPECT_EQ(png.substr(12, 4), "IHDR") << folder;
        // The casts matter where char is signed: a byte of 0x80 or more would be extended with
        // ones and spoil the sum. For a width of 256 the bytes are 0, 0, 1, 0, which gives 1 << 8.
        const auto word = [&](std::size_t at) {
            return (static_cast<unsigned char>(png[at]) << 24) | (static_cast<unsigned char>(png[at + 1]) << 16)
                | (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
        };
        EXPECT_EQ(word(16), size) << folder;
        EXPECT_EQ(word(20), size) << folder;
    }
}

TEST_F(InstalledFiles, ManualPagesFormatWithoutWarningsAndTheConsolePageHasEveryOption)
{
    for (const char* page : { "ravelin", "ravelin-cli" }) {
        const std::string file = Staged(Dir("RAVELIN_INSTALL_MANDIR") + "/man1/" + page + ".1").string();
        // Language and width are fixed so that the text searched below is laid out the same on any
        // machine. Formatter warnings go to the error stream, which is why that must be empty.
        const InstallTree::Result shown = Run("env LANG=C MANWIDTH=100 man --warnings -l " + InstallTree::Quote(file));
        EXPECT_EQ(shown.exitCode, 0) << page;
        EXPECT_EQ(shown.err, "") << page;
        EXPECT_NE(shown.out.find("NAME"), std::string::npos) << page;
        EXPECT_NE(shown.out.find(std::string(page) + " - "), std::string::npos) << page << "\n" << shown.out;
        EXPECT_NE(shown.out.find("This manual is in English only."), std::string::npos) << page;
        EXPECT_NE(shown.out.find("Ravelin " RAVELIN_VERSION), std::string::npos) << page << ": the program's version";
        // A blank before a comma or full stop is a stray one, as ".I x ," gives.
        EXPECT_EQ(shown.out.find(" ,"), std::string::npos) << page << "\n" << shown.out;
        // A stray full stop can stand inside a line or at its end, so both forms are searched for.
        for (const char* stray : { " . ", " .\n" })
            EXPECT_EQ(shown.out.find(stray), std::string::npos) << page << "\n" << shown.out;
        if (std::string(page) != "ravelin-cli")
            continue;
        // Cuts off what precedes the heading, so that an option's own entry earlier in the page
        // cannot pass for an example.
        const std::string examples = shown.out.substr(shown.out.find("\nEXAMPLES"));
        for (const char* example : { "--json", "ravelin-cli compare ", "--sweep" })
            EXPECT_NE(examples.find(example), std::string::npos) << example;
        EXPECT_NE(shown.out.find("/usr/share/doc/ravelin"), std::string::npos);
        for (const CliOption& option : CliOptionTable()) {
            std::string tag = std::string("--") + option.szName;
            if (option.cShort != 0)
                tag = std::string("-") + option.cShort + ", " + tag;
            // The line break and seven blanks are the page's indent for an entry, so a mention
            // within running text does not count. With a short form the tag reads "-x, --name",
            // otherwise "--name".
            EXPECT_NE(shown.out.find("\n       " + tag), std::string::npos) << tag;
        }
    }
}

TEST_F(InstalledFiles, CompletionOffersEveryOptionAndTheValuesOfSome)
{
    const std::string script = Staged(Data("bash-completion/completions/ravelin-cli")).string();
    // Calls the completion function directly, as bash would on TAB, with the last word as the one
    // to complete. The words are pasted into the script unquoted, so '' arrives as an empty word:
    // "--timer-method ''" gives three words and COMP_CWORD 2.
    const auto complete = [&](const std::string& words) {
        const std::string command = "source " + InstallTree::Quote(script) + "; COMP_WORDS=(ravelin-cli " + words
            + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _ravelin_cli; printf '%s\\n' \"${COMPREPLY[@]}\"";
        const InstallTree::Result result = Run("bash -c " + InstallTree::Quote(command));
        EXPECT_EQ(result.err, "") << words;
        std::set<std::string> offered;
        std::istringstream lines(result.out);
        // With nothing on offer printf still writes one blank line; skipping it makes the result
        // an empty set.
        for (std::string line; std::getline(lines, line);)
            if (!line.empty())
                offered.insert(line);
        return offered;
    };

    std::set<std::string> options;
    for (const CliOption& option : CliOptionTable()) {
        options.insert(std::string("--") + option.szName);
        if (option.cShort != 0)
            options.insert(std::string("-") + option.cShort);
    }
    // Equality works both ways: an option missing from the script fails, and so does one that the
    // table does not have.
    EXPECT_EQ(complete("-"), options);
    // In a comma-separated value the finished part is kept and the last item is completed, so
    // "mmx,s" offers both whole values.
    EXPECT_EQ(complete("--units mmx,s"), (std::set<std::string> { "mmx,sse", "mmx,sse2" }));
    EXPECT_EQ(complete("--units n"), std::set<std::string> { "none" });
    EXPECT_EQ(complete("--timer-method ''"), (std::set<std::string> { "0", "1", "2", "3" }));
    EXPECT_EQ(complete("-- -"), std::set<std::string> {}) << "no options after --";
}

// Each shell's script, written from the option table, names every option.
TEST_F(InstalledFiles, TheZshAndFishCompletionNameEveryOption)
{
    const std::string zsh = InstallTree::Read(Staged(Data("zsh/vendor-completions/_ravelin-cli")));
    const std::string fish = InstallTree::Read(Staged(Data("fish/vendor_completions.d/ravelin-cli.fish")));
    // zsh reads this first line to learn which command the script completes.
    EXPECT_EQ(zsh.rfind("#compdef ravelin-cli\n", 0), 0u);
    for (const CliOption& option : CliOptionTable()) {
        const std::string name = option.szName;
        // The character after the name shows how the entry is written: "--name[" for a plain
        // option, "--name=[" with a value, "--name}" or "--name=}" when a short form shares the
        // braces. It also keeps a name from matching the start of a longer one.
        const std::string longForm = "--" + name + (option.szValue ? "=" : "") + (option.cShort ? "}" : "[");
        EXPECT_NE(zsh.find(longForm), std::string::npos) << name;
        EXPECT_NE(fish.find(" -l " + name + " "), std::string::npos) << name;
        if (option.cShort != 0) {
            EXPECT_NE(zsh.find(std::string("{-") + option.cShort), std::string::npos) << name;
            // Both forms must stand side by side, so a short letter attached to another option is
            // noticed.
            EXPECT_NE(fish.find(std::string(" -s ") + option.cShort + " -l " + name), std::string::npos) << name;
        }
    }
}

// The three shells on a pseudo-terminal, typed into as a person would (TAB twice after each
// line): the subcommand, its .json documents, an option, and the values after --units= and
// --json=.
TEST_F(InstalledFiles, CompletionWorksInBashZshAndFishOnATerminal)
{
    const testing::ScratchFolder folder("ravelin_completion_");
    for (const char* file : { "a.json", "b.txt" })
        std::ofstream(folder.Path() / file) << "{}";
    struct Case {
        const char* typed;
        const char* shown;
    };
    // The blank after "compare" shows that the word was completed and closed. The last two cases
    // matter for bash, which by default splits words at "=", so they take another way than the
    // blank-separated values of the test above.
    const Case cases[] = {
        { "ravelin-cli --ps", "ravelin-cli --psy" },
        { "ravelin-cli comp", "ravelin-cli compare " },
        { "ravelin-cli compare a", "ravelin-cli compare a.json" },
        { "ravelin-cli --units=e3", "ravelin-cli --units=e3dnow" },
        { "ravelin-cli --json=a.j", "ravelin-cli --json=a.json" },
    };
    const std::pair<const char*, std::string> shells[] = {
        { "bash", Data("bash-completion/completions/ravelin-cli") },
        { "zsh", Data("zsh/vendor-completions/_ravelin-cli") },
        { "fish", Data("fish/vendor_completions.d/ravelin-cli.fish") },
    };
    for (const auto& [shell, script] : shells) {
        SCOPED_TRACE(shell);
        // The driver takes the shell, the script and the folder to work in, then the lines to type
        // as separate arguments.
        std::string command = "/usr/bin/python3 " + InstallTree::Quote(InstallTree::Env("RAVELIN_PTY_DRIVER")) + " "
            + shell + " " + InstallTree::Quote(Staged(script).string()) + " "
            + InstallTree::Quote(folder.Path().string());
        for (const Case& c : cases)
            command.append(" ").append(InstallTree::Quote(c.typed));
        const InstallTree::Result result = Run(command);
        ASSERT_EQ(result.exitCode, 0) << result.out << result.err;
        for (std::size_t n = 0; n < std::size(cases); ++n) {
            // The driver's output has one section for each typed line, headed "=== 0", "=== 1" and
            // so on in the order of the cases.
            const std::string head = "=== " + std::to_string(n) + "\n";
            const std::size_t at = result.out.find(head);
            ASSERT_NE(at, std::string::npos) << result.out;
            // Takes the text up to the next heading, so that another case's output cannot satisfy
            // this one. For the last section find returns npos, and substr cuts the oversized
            // length at the end of the text.
            const std::string shown = result.out.substr(at, result.out.find("\n=== ", at + 1) - at);
            EXPECT_NE(shown.find(cases[n].shown), std::string::npos) << cases[n].typed << "\n" << shown;
        }
    }
}

TEST_F(InstalledFiles, TheProgramsAnswerHelpAndVersionWithoutADisplay)
{
    // Unsets the variables through which a graphical program would find a display or a platform
    // plugin, so both options have to be answered before a window system is needed.
    const std::string noDisplay = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ";
    for (const char* program : { "ravelin", "ravelin-cli" }) {
        const std::string path = InstallTree::Quote(Staged(Bin(program)).string());
        const InstallTree::Result help = Run(noDisplay + path + " --help");
        EXPECT_EQ(help.exitCode, 0) << program << help.err;
        // The blank after the name keeps "ravelin" from accepting the usage line of "ravelin-cli".
        EXPECT_EQ(help.out.rfind(std::string("Usage: ") + program + " ", 0), 0u) << help.out;
        const InstallTree::Result version = Run(noDisplay + path + " -V");
        EXPECT_EQ(version.exitCode, 0) << program << version.err;
        // Both programs give the same line. The number is written out here and in the metadata
        // test above, so a new version means changing both.
        EXPECT_EQ(version.out, "Ravelin ver. 1.28\n") << program;
    }
}

} // namespace
} // namespace ravelin
