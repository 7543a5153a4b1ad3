/*
 * Sends the log to stdout through a stream buffer that records the errno of its first failed
 * write. Flush later turns that record, or a failure of its own, into a false result and a report.
 */
#include "cli/log_output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/visible_text.h"
#include "text/format_text.h"
#include "text/strings.h"

namespace ravelin {

CLogOutput::CLogOutput()
    : m_stream(&m_buffer)
{
}

void CLogOutput::ReportNotWritten(int error)
{
    if (m_bLossReported)
        return;
    m_bLossReported = true;
    std::fprintf(
        stderr, "ravelin-cli: %s\n", VisibleText(FormatString(kStrCliCannotWriteLog, std::strerror(error))).c_str());
}

bool CLogOutput::Flush()
{
    // The stream's error flag may come from an earlier write while fflush now succeeds. Clearing
    // errno keeps an unrelated old value out of the report, and EIO stands in when no cause is
    // known.
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    if (m_buffer.m_nFirstError != 0)
        ReportNotWritten(m_buffer.m_nFirstError);
    else
        ReportNotWritten(errno != 0 ? errno : EIO);
    return false;
}

void CLogOutput::CStandardOutputBuffer::KeepError()
{
    if (m_nFirstError == 0)
        m_nFirstError = errno != 0 ? errno : EIO;
}

CLogOutput::CStandardOutputBuffer::int_type CLogOutput::CStandardOutputBuffer::overflow(int_type c)
{
    // An eof argument carries no character to write; not_eof returns a value that the caller does
    // not take for failure.
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    errno = 0;
    if (std::fputc(traits_type::to_char_type(c), stdout) == EOF) {
        KeepError();
        return traits_type::eof();
    }
    return c;
}

std::streamsize CLogOutput::CStandardOutputBuffer::xsputn(const char* text, std::streamsize count)
{
    errno = 0;
    const std::size_t written = std::fwrite(text, 1, static_cast<std::size_t>(count), stdout);
    if (written < static_cast<std::size_t>(count))
        KeepError();
    return static_cast<std::streamsize>(written);
}

int CLogOutput::CStandardOutputBuffer::sync()
{
    errno = 0;
    if (std::fflush(stdout) == 0)
        return 0;
    KeepError();
    return -1;
}

} // namespace ravelin
