/*
 * Turns the text of a CPUID dump into CRecordedCpuidSource objects, one per processor.
 * ReadCpuidDump loads a file and hands its text to ParseCpuidDump, which walks the lines and
 * stores each leaf. ParseCpuidDumpProcessors cuts the text at its header lines and gives each part
 * to the same parser, so both routes accept and refuse the same leaf lines. The first fault ends
 * the parse with an error text, to which each caller adds its own prefix, and no partial result is
 * returned.
 */
#include "cpu/cpuid_dump.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "platform/text_file.h"

namespace ravelin {
namespace {

// A file of this size is no CPUID dump; reading stops there rather than filling memory.
constexpr std::size_t kMaxDumpBytes = 1 << 20;

// A cursor over one line: each successful Take call drops what it matched from the front. It holds
// only a view, so the text must outlive it. A failed TakeHex may already have dropped the "0x", so
// a caller has to give up on the line instead of trying another form.
class CLineReader {
public:
    explicit CLineReader(std::string_view line)
        : m_line(line)
    {
    }

    void SkipBlanks()
    {
        while (!m_line.empty() && (m_line.front() == ' ' || m_line.front() == '\t'))
            m_line.remove_prefix(1);
    }
    bool Take(std::string_view text)
    {
        if (!m_line.starts_with(text))
            return false;
        m_line.remove_prefix(text.size());
        return true;
    }
    // "0x" and a hexadecimal value that fits 32 bits.
    bool TakeHex(std::uint32_t& value) { return Take("0x") && TakeNumber(value, 16); }
    bool TakeDecimal(std::uint32_t& value) { return TakeNumber(value, 10); }
    bool AtEnd() const { return m_line.empty(); }

private:
    bool TakeNumber(std::uint32_t& value, int base)
    {
        // from_chars takes no leading blanks and no "0x", which is why both are consumed
        // beforehand. It stops at the first character that is no digit: "0000000f ebx" gives 15
        // and leaves " ebx". A value above 32 bits, such as "100000000" in base 16, is refused and
        // leaves the output unwritten.
        const char* first = m_line.data();
        auto [end, status] = std::from_chars(first, first + m_line.size(), value, base);
        if (status != std::errc() || end == first)
            return false;
        m_line.remove_prefix(static_cast<std::size_t>(end - first));
        return true;
    }

    std::string_view m_line;
};

std::string_view TrimLine(std::string_view line)
{
    // Only the end is trimmed, which also removes the carriage return of a CR LF line end. Leading
    // blanks stay, so an indented "CPU:" is not taken for a header.
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

// "CPU:" for one processor, "CPU 0:", "CPU 1:" and so on without -1.
bool IsCpuHeader(std::string_view line)
{
    CLineReader reader(line);
    if (!reader.Take("CPU"))
        return false;
    if (reader.Take(":"))
        return reader.AtEnd();
    // Blanks are optional here, so "CPU0:" passes as well as "CPU 0:", but "CPU :" fails for want
    // of a number.
    reader.SkipBlanks();
    std::uint32_t number = 0;
    return reader.TakeDecimal(number) && reader.Take(":") && reader.AtEnd();
}

//    0x00000004 0x01: eax=0x1c004122 ebx=0x01c0003f ecx=0x0000003f edx=0x00000000
bool ParseLeafLine(std::string_view line, std::uint32_t& leaf, std::uint32_t& subleaf, CpuidRegisters& registers)
{
    CLineReader reader(line);
    reader.SkipBlanks();
    if (!reader.TakeHex(leaf))
        return false;
    reader.SkipBlanks();
    if (!reader.TakeHex(subleaf) || !reader.Take(":"))
        return false;
    // The pointers lead into the caller's registers, filled in this fixed order; a line that lists
    // ebx before eax is refused. A line that fails halfway leaves the outputs partly written, so
    // they count only when the result is true.
    const std::pair<std::string_view, std::uint32_t*> fields[] = { { "eax=", &registers.eax },
        { "ebx=", &registers.ebx }, { "ecx=", &registers.ecx }, { "edx=", &registers.edx } };
    for (const auto& [name, value] : fields) {
        reader.SkipBlanks();
        if (!reader.Take(name) || !reader.TakeHex(*value))
            return false;
    }
    // Anything left after edx makes the whole line invalid.
    return reader.AtEnd();
}

std::string Hex(std::uint32_t value)
{
    // The text needs 11 bytes: "0x", eight digits and the closing NUL.
    char text[16] = {};
    std::snprintf(text, sizeof text, "0x%08x", value);
    return text;
}

} // namespace

std::optional<CRecordedCpuidSource> ParseCpuidDump(std::string_view text, std::string& error)
{
    CRecordedCpuidSource source;
    bool bInCpu = false;
    int nLine = 0;
    while (!text.empty()) {
        std::size_t lineEnd = text.find('\n');
        // Without a further line feed lineEnd is npos; substr then takes the rest of the text, and
        // the next statement empties it, which ends the loop.
        std::string_view line = TrimLine(text.substr(0, lineEnd));
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        ++nLine;
        if (line.empty())
            continue;
        if (IsCpuHeader(line)) {
            // A second header ends the parse only once leaves are stored; headers that follow one
            // another with no leaf between them count as one. Nothing after the break is checked.
            if (source.LeafCount() > 0)
                break; // the next processor of a dump of all of them
            bInCpu = true;
            continue;
        }
        const std::string strWhere = "line " + std::to_string(nLine) + ": ";
        if (!bInCpu) {
            error = strWhere + "not a CPUID dump (the raw output of `cpuid -1 -r` starts with \"CPU:\")";
            return std::nullopt;
        }
        std::uint32_t leaf = 0, subleaf = 0;
        CpuidRegisters registers;
        if (!ParseLeafLine(line, leaf, subleaf, registers)) {
            error = strWhere + "not a CPUID leaf of `cpuid -1 -r` output";
            return std::nullopt;
        }
        // A repeated leaf and subleaf pair is refused, so a later line can't silently replace an
        // earlier one.
        if (source.HasLeaf(leaf, subleaf)) {
            error = strWhere + "leaf " + Hex(leaf) + " subleaf " + Hex(subleaf) + " appears twice";
            return std::nullopt;
        }
        source.SetLeaf(leaf, subleaf, registers);
    }
    // Reached with no leaves when the text is empty, blank or holds headers alone.
    if (source.LeafCount() == 0) {
        error = "not a CPUID dump (no leaves)";
        return std::nullopt;
    }
    return source;
}

std::optional<std::map<int, CRecordedCpuidSource>> ParseCpuidDumpProcessors(std::string_view text, std::string& error)
{
    std::map<int, CRecordedCpuidSource> processors;
    // Each processor's part, from its header line to the next one, is a dump of its own.
    std::size_t partStart = std::string_view::npos;
    int number = 0;
    // Parses the part from partStart up to end and files it under number. It must run before
    // either variable moves on to the next header. Before the first header there is no part, and
    // it succeeds without doing anything.
    const auto addPart = [&](std::size_t end) {
        if (partStart == std::string_view::npos)
            return true;
        std::optional<CRecordedCpuidSource> source = ParseCpuidDump(text.substr(partStart, end - partStart), error);
        if (!source) {
            error = "processor " + std::to_string(number) + ": " + error;
            return false;
        }
        // emplace keeps the first entry and reports the clash, so two "CPU:" headers, both
        // numbered 0, fail here.
        if (!processors.emplace(number, std::move(*source)).second) {
            error = "processor " + std::to_string(number) + " appears twice";
            return false;
        }
        return true;
    };
    for (std::size_t at = 0; at < text.size();) {
        // On a last line without a line feed, find gives npos and min turns it into the text size;
        // at then becomes size + 1 and the loop ends.
        const std::size_t lineEnd = std::min(text.find('\n', at), text.size());
        const std::string_view line = TrimLine(text.substr(at, lineEnd - at));
        if (IsCpuHeader(line)) {
            if (!addPart(at))
                return std::nullopt;
            partStart = at;
            CLineReader reader(line);
            std::uint32_t cpu = 0;
            reader.Take("CPU");
            reader.SkipBlanks();
            // "CPU:" carries no number and becomes processor 0, as does a number of 65536 or more.
            // "CPU 3:" gives 3.
            number = reader.TakeDecimal(cpu) && cpu < 65536 ? static_cast<int>(cpu) : 0;
        } else if (partStart == std::string_view::npos && !line.empty()) {
            // Only blank lines may stand before the first header.
            error = "not a CPUID dump (the raw output of `cpuid -r` starts with a \"CPU\" line)";
            return std::nullopt;
        }
        at = lineEnd + 1;
    }
    // The last part has no header after it to close it, so it is added here.
    if (!addPart(text.size()))
        return std::nullopt;
    // Only text without any header gets this far with an empty map, because a header without
    // leaves has already failed in addPart.
    if (processors.empty()) {
        error = "not a CPUID dump (no leaves)";
        return std::nullopt;
    }
    return processors;
}

std::optional<CRecordedCpuidSource> ReadCpuidDump(const std::string& path, std::string& error)
{
    // A FIFO would wait for a writer and a device never end; only a regular file is read.
    const BoundedFileRead file = ReadRegularFile(path, kMaxDumpBytes);
    switch (file.outcome) {
    case BoundedFileRead::Outcome::CannotRead:
        error = path + ": cannot open: " + file.strReason;
        return std::nullopt;
    case BoundedFileRead::Outcome::NotARegularFile:
        error = path + ": not a regular file";
        return std::nullopt;
    case BoundedFileRead::Outcome::TooLarge:
        error = path + ": not a CPUID dump (too large)";
        return std::nullopt;
    case BoundedFileRead::Outcome::Read:
        break;
    }
    std::optional<CRecordedCpuidSource> source = ParseCpuidDump(file.strText, error);
    if (!source)
        error = path + ": " + error;
    return source;
}

} // namespace ravelin
