/*
 * Writes a completion script as text by walking the program's option table, in one generator for
 * each shell. KindOf first sorts an option by the value it takes, and BashScript, ZshScript and
 * FishScript each turn that kind into their own shell's syntax, so a new kind needs a case in all
 * three. Nothing is looked up while the text is built: processor counts and file names are found
 * by the shell when the user asks for a completion. The compare subcommand is fixed text in each
 * generator.
 */
#include "cli/completion_scripts.h"

#include <string_view>
#include <vector>

#include "bench/units.h"
#include "cli/cli_options.h"
#include "text/strings.h"

namespace ravelin {
namespace {

// What follows an option that takes a value.
enum class ValueKind { None, Units, Counts, KernelProcessors, TimerMethods, Library, File, Free };

// The option's name is tested before its placeholder, so "library" gets its own kind even if its
// value is described as FILE. What matches nothing is Free: the shell proposes no value but still
// knows that one is due.
ValueKind KindOf(const CliOption& option)
{
    // A null szValue marks a plain flag. This has to come first, since the string_view made from
    // szValue further down must not get a null pointer.
    if (!option.szValue)
        return ValueKind::None;
    const std::string_view name = option.szName;
    if (name == "units")
        return ValueKind::Units;
    if (name == "cpus")
        return ValueKind::Counts;
    if (name == "pin")
        return ValueKind::KernelProcessors;
    if (name == "timer-method")
        return ValueKind::TimerMethods;
    if (name == "library")
        return ValueKind::Library;
    if (std::string_view(option.szValue) == "FILE")
        return ValueKind::File;
    return ValueKind::Free;
}

// Separated by blanks, as bash splits its word lists there. This list serves bash alone: the zsh
// and fish scripts spell out the compare options themselves, so a new one has to be added to each.
constexpr const char* kCompareOptions = "--reference --fail-if-slower --format";
constexpr const char* kCompareFormats = "text markdown csv";

// What --units takes, one word each: every unit, then "none".
std::string UnitWords()
{
    // One blank between words and none at the end: FishScript turns each blank into a separator,
    // and a stray one would become an empty proposal.
    std::string words;
    for (const UnitInfo& unit : kUnits)
        words.append(unit.szOptionName).append(" ");
    return words + "none";
}

// The first clause of an option's help, as a short description.
std::string Description(const CliOption& option)
{
    std::string text = HelpText(option);
    // "Pin the thread (default: none)" is cut at the bracket to "Pin the thread ", and the loop
    // below then drops the blank left at the end.
    const std::size_t end = text.find_first_of(";(:");
    if (end != std::string::npos)
        text = text.substr(0, end);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

// The text is read once and what was put in is not looked at again. The shell quoting needs this,
// because the replacement for a quote itself contains quotes.
std::string Replaced(const std::string& text, char from, const std::string& to)
{
    std::string out;
    for (const char c : text) {
        if (c == from)
            out += to;
        else
            out += c;
    }
    return out;
}

// One pass over the table fills two strings: options, the words offered where no value is due, and
// cases, the branches chosen by the word before the cursor. A flag adds no branch, so option names
// are offered again after it.
std::string BashScript()
{
    std::string options;
    std::string cases;
    const auto names = [](const CliOption& option) {
        // Gives the pattern of a case branch: "-u | --units" for an option with the short form u,
        // otherwise "--units" alone.
        std::string text = option.cShort ? std::string("-") + option.cShort + " | " : std::string();
        return text + "--" + option.szName;
    };
    for (const CliOption& option : CliOptionTable()) {
        // Each word brings its own leading blank. The first one is cut off by substr(1) below,
        // which throws on an empty string, so the table must hold at least one option.
        if (option.cShort)
            options += std::string(" -") + option.cShort;
        options += std::string(" --") + option.szName;
        switch (KindOf(option)) {
        case ValueKind::Units:
            // For "mmx,ss" the script sets done to "mmx," and matches the units against "ss". The
            // -P prefix puts "mmx," back in front of each match, as bash replaces the whole word.
            cases += std::string("        ") + names(option) + ")\n"
                + "            # A comma-separated list: complete the unit after the last comma.\n"
                + "            local done=\n" + "            [[ $cur == *,* ]] && done=${cur%,*},\n"
                + "            COMPREPLY=($(compgen -P \"$done\" -W \"" + UnitWords() + "\" -- \"${cur##*,}\"))\n"
                + "            return\n            ;;\n";
            break;
        case ValueKind::Counts:
            // Counts start at 1. Where getconf fails, echo supplies 1, so that seq still has an
            // upper end.
            cases += std::string("        ") + names(option) + ")\n"
                + "            COMPREPLY=($(compgen -W \"$(seq 1 \"$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo "
                  "1)\")\" -- \"$cur\"))\n"
                + "            return\n            ;;\n";
            break;
        case ValueKind::KernelProcessors:
            // Processor numbers start at 0, so the last one is the count less one: 0 to 7 with
            // eight processors.
            cases += std::string("        ") + names(option) + ")\n"
                + "            COMPREPLY=($(compgen -W \"$(seq 0 $(($(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1) "
                  "- 1)))\" -- \"$cur\"))\n"
                + "            return\n            ;;\n";
            break;
        case ValueKind::TimerMethods:
            cases += std::string("        ") + names(option)
                + ")\n            COMPREPLY=($(compgen -W \"0 1 2 3\" -- \"$cur\"))\n"
                + "            return\n            ;;\n";
            break;
        case ValueKind::Library:
            // The -X filter drops names that do not end in .so, and directories with them, so a
            // second compgen adds the directories back for the user to descend into.
            cases += std::string("        ") + names(option) + ")\n            compopt -o filenames 2>/dev/null\n"
                + "            COMPREPLY=($(compgen -f -X '!*.so' -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
                + "            return\n            ;;\n";
            break;
        case ValueKind::File:
            cases += std::string("        ") + names(option) + ")\n            compopt -o filenames 2>/dev/null\n"
                + "            COMPREPLY=($(compgen -f -- \"$cur\"))\n            return\n            ;;\n";
            break;
        case ValueKind::Free:
            // The branch returns without proposals. Without it the script would run on and offer
            // option names as the value.
            cases += std::string("        ") + names(option) + ")\n            return\n            ;;\n";
            break;
        case ValueKind::None:
            break;
        }
    }
    // The order of the script's tests matters. A "--" before the cursor ends completion, then the
    // split at "=" is undone so that prev names the option: for "--units=mm", prev is "=" and the
    // word before it is taken. Only then come compare, the values by prev, the subcommand for a
    // first word without a dash and, last, the option names.
    return std::string("# bash completion for ravelin-cli, written from its option table   -*- shell-script -*-\n\n")
        + "_ravelin_cli()\n{\n" + "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
        + "    local prev=${COMP_WORDS[COMP_CWORD-1]}\n" + "    local word\n"
        + "    for word in \"${COMP_WORDS[@]:1:COMP_CWORD-1}\"; do\n" + "        [[ $word == -- ]] && return\n"
        + "    done\n" + "    # \"--units=mmx\" comes as three words, \"--units\", \"=\" and \"mmx\".\n"
        + "    if [[ $cur == = ]]; then\n" + "        prev=${COMP_WORDS[COMP_CWORD-1]}\n" + "        cur=\n"
        + "    elif [[ $prev == = ]]; then\n" + "        prev=${COMP_WORDS[COMP_CWORD-2]}\n" + "    fi\n\n"
        + "    if [[ ${COMP_WORDS[1]} == compare && $COMP_CWORD -gt 1 ]]; then\n" + "        case $prev in\n"
        + "            --format)\n" + "                COMPREPLY=($(compgen -W \"" + kCompareFormats
        + "\" -- \"$cur\"))\n" + "                return\n                ;;\n"
        + "            --reference | --fail-if-slower)\n                return\n                ;;\n" + "        esac\n"
        + "        if [[ $cur == -* ]]; then\n" + "            COMPREPLY=($(compgen -W \"" + kCompareOptions
        + "\" -- \"$cur\"))\n" + "        else\n" + "            compopt -o filenames 2>/dev/null\n"
        + "            COMPREPLY=($(compgen -f -X '!*.json' -- \"$cur\") $(compgen -d -- \"$cur\"))\n" + "        fi\n"
        + "        return\n" + "    fi\n\n" + "    case $prev in\n" + cases + "    esac\n"
        + "    if [[ $COMP_CWORD -eq 1 && $cur != -* ]]; then\n"
        + "        COMPREPLY=($(compgen -W \"compare\" -- \"$cur\"))\n" + "        return\n" + "    fi\n"
        + "    COMPREPLY=($(compgen -W \"" + options.substr(1) + "\" -- \"$cur\"))\n" + "}\n"
        + "complete -F _ravelin_cli ravelin-cli\n";
}

// Returns the part of an _arguments spec after the description, ":message:action", or nothing for
// a flag. Quotes stay as they are here, since ZshScript escapes them for the whole value.
std::string ZshValue(const CliOption& option)
{
    switch (KindOf(option)) {
    case ValueKind::Units:
        return ":units:_sequence compadd - " + UnitWords();
    case ValueKind::Counts:
        return ":processors:( $(seq 1 $(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1)) )";
    case ValueKind::KernelProcessors:
        return ":processors:_sequence compadd - $(seq 0 $(( $(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 1) - 1 )))";
    case ValueKind::TimerMethods:
        return ":timer method:(0 1 2 3)";
    case ValueKind::Library:
        return ":encoder library:_files -g '*.so'";
    case ValueKind::File:
        return ":file:_files";
    case ValueKind::Free:
        // The blank after the last colon counts: as an action it shows the message and offers no
        // matches.
        return std::string(":") + option.szValue + ": ";
    case ValueKind::None:
        break;
    }
    return {};
}

std::string ZshScript()
{
    std::string specs;
    for (const CliOption& option : CliOptionTable()) {
        // Square brackets delimit the description in a spec, so those inside the text get a
        // backslash.
        const std::string description
            = std::string("[") + Replaced(Replaced(Description(option), '[', "\\["), ']', "\\]") + "]";
        // The spec stands in single quotes, so a quote in it is written as '\'': close, escaped
        // quote, open again. The library pattern '*.so' needs this.
        const std::string value = Replaced(ZshValue(option), '\'', "'\\''");
        // "=" lets the value follow in the same word or the next one; the "+" of the short form
        // allows "-u" with its value attached.
        const std::string longForm = std::string("--") + option.szName + (option.szValue ? "=" : "");
        if (option.cShort) {
            const std::string shortForm = std::string("-") + option.cShort + (option.szValue ? "+" : "");
            // The braces stay outside the quotes so that zsh expands them into two specs, one for
            // each form. The list in parentheses stops either form from being offered once one of
            // them is on the line.
            specs += "    '(-" + std::string(1, option.cShort) + " --" + option.szName + ")'{" + shortForm + ","
                + longForm + "}'" + Replaced(description, '\'', "'\\''") + value + "' \\\n";
        } else {
            specs += "    '" + longForm + Replaced(description, '\'', "'\\''") + value + "' \\\n";
        }
    }
    // The last three characters of specs are a blank, a backslash and a line break. They are cut
    // off because the backslash would join the closing brace to the _arguments call.
    return std::string("#compdef ravelin-cli\n# zsh completion for ravelin-cli, written from its option table\n\n")
        + "_ravelin-cli() {\n" + "  if (( CURRENT > 2 )) && [[ $words[2] == compare ]]; then\n"
        + "    _arguments '--reference=[the reference document]:number: ' "
          "'--fail-if-slower=[fail on a significant slowdown beyond PCT percent]:percent: ' "
          "'--format=[output format]:format:("
        + kCompareFormats + ")' '*:result document:_files -g \"*.json\"'\n" + "    return\n" + "  fi\n"
        + "  # The subcommand is only ever the first word; the program takes no other.\n"
        + "  if (( CURRENT == 2 )) && [[ $PREFIX != -* ]]; then\n" + "    compadd compare\n" + "    return\n" + "  fi\n"
        + "  _arguments -s -S \\\n" + specs.substr(0, specs.size() - 3) + "\n" + "}\n\n" + "_ravelin-cli \"$@\"\n";
}

// Backslashes are doubled before quotes are escaped. The other way round, the backslash added
// before a quote would be doubled too and the quote would end the string.
std::string FishQuoted(const std::string& text)
{
    std::string quoted = "'";
    quoted += Replaced(Replaced(text, '\\', "\\\\"), '\'', "\\'");
    quoted += "'";
    return quoted;
}

// The first complete line turns file names off for the whole command; the File case turns them on
// again with -F.
std::string FishScript()
{
    std::string text
        = "# fish completion for ravelin-cli, written from its option table\n\n"
          "complete -c ravelin-cli -f\n"
          "complete -c ravelin-cli -n 'test (count (commandline -opc)) -eq 1' -a compare -d 'compare result "
          "documents'\n"
          "complete -c ravelin-cli -n '__fish_seen_subcommand_from compare' -k -a "
          "'(__fish_complete_suffix .json)'\n"
          "complete -c ravelin-cli -n '__fish_seen_subcommand_from compare' -l reference -x\n"
          "complete -c ravelin-cli -n '__fish_seen_subcommand_from compare' -l fail-if-slower -x\n"
          "complete -c ravelin-cli -n '__fish_seen_subcommand_from compare' -l format -x -a '";
    text += std::string(kCompareFormats) + "'\n";
    for (const CliOption& option : CliOptionTable()) {
        std::string line = "complete -c ravelin-cli -n 'not __fish_seen_subcommand_from compare'";
        if (option.cShort)
            line += std::string(" -s ") + option.cShort;
        line += std::string(" -l ") + option.szName;
        switch (KindOf(option)) {
        case ValueKind::Units:
            // The blanks become a backslash and an n, not real line breaks. Fish makes the breaks
            // when it evaluates the echo command, and each unit is then a proposal of its own.
            line += " -x -a '(__fish_complete_list , \"echo " + Replaced(UnitWords(), ' ', "\\n") + "\")'";
            break;
        case ValueKind::Counts:
            line += " -x -a '(seq 1 (getconf _NPROCESSORS_ONLN))'";
            break;
        case ValueKind::KernelProcessors:
            line += " -x -a '(seq 0 (math (getconf _NPROCESSORS_ONLN) - 1))'";
            break;
        case ValueKind::TimerMethods:
            line += " -x -a '0 1 2 3'";
            break;
        case ValueKind::Library:
            // The suffix function puts .so files first, and -k keeps fish from sorting that order
            // away.
            line += " -r -k -a '(__fish_complete_suffix .so)'";
            break;
        case ValueKind::File:
            line += " -r -F";
            break;
        case ValueKind::Free:
            line += " -x";
            break;
        case ValueKind::None:
            break;
        }
        text += line + " -d " + FishQuoted(Description(option)) + "\n";
    }
    return text;
}

} // namespace

// The name must match exactly, in lower case. Anything else, an empty name included, gives
// nullopt.
std::optional<std::string> CompletionScript(const std::string& shell)
{
    if (shell == "bash")
        return BashScript();
    if (shell == "zsh")
        return ZshScript();
    if (shell == "fish")
        return FishScript();
    return std::nullopt;
}

} // namespace ravelin
