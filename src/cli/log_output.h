#pragma once
#include <ostream>
#include <streambuf>
#include <string>

namespace ravelin {

// The exit status when the log could not be written to standard output.
inline constexpr int kExitLogNotWritten = 3;

// Standard output as the log's destination. A write error there, now or earlier, loses the log;
// the one line on standard error that says so comes once, however often the loss is found, and
// names the error of the first write that failed.
class CLogOutput {
public:
    CLogOutput();
    CLogOutput(const CLogOutput&) = delete;
    CLogOutput& operator=(const CLogOutput&) = delete;

    // Flushes standard output; false after a write error there, now or earlier.
    bool Flush();
    void ReportNotWritten(int error);

    // Standard output as a stream: a write that fails through it keeps its error for the next
    // Flush, by which time errno no longer has it (a long text fails while it is written, a
    // table written row by row long before the end).
    std::ostream& Stream() { return m_stream; }
    void Write(const std::string& text) { m_stream.write(text.data(), static_cast<std::streamsize>(text.size())); }

private:
    // Hands everything straight to standard output's own buffer, so that it stays in order with
    // what is written there directly.
    class CStandardOutputBuffer final : public std::streambuf {
    public:
        int m_nFirstError = 0;

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        void KeepError();
    };

    CStandardOutputBuffer m_buffer;
    std::ostream m_stream;
    bool m_bLossReported = false;
};

} // namespace ravelin
