#include "platform/console_charset.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ext/stdio_sync_filebuf.h>
#include <iconv.h>
#include <iostream>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

namespace ravelin {
namespace {

const char* LocaleName()
{
    for (const char* variable : { "LC_ALL", "LC_CTYPE", "LANG" }) {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return "C";
}

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Sets in which UTF-8 text stands as it is: UTF-8 itself, and ASCII, which the English texts are.
bool TakesUtf8AsItIs(const std::string& charset)
{
    const std::string name = Upper(charset);
    return name.empty() || name == "UTF-8" || name == "UTF8" || name == "ANSI_X3.4-1968" || name == "ASCII"
        || name == "US-ASCII";
}

// Converts a stream of UTF-8 bytes, which may end inside a character, to one character set.
class CConverter {
public:
    explicit CConverter(const std::string& charset)
        : m_conversion(iconv_open(charset.c_str(), "UTF-8"))
    {
    }
    ~CConverter()
    {
        if (IsOpen())
            iconv_close(m_conversion);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;
    bool IsOpen() const { return m_conversion != reinterpret_cast<iconv_t>(-1); }

    // The converted bytes of what came so far; an incomplete character at the end waits for
    // the next call.
    std::string Convert(const char* data, std::size_t size)
    {
        m_strPending.append(data, size);
        std::string out;
        char buffer[1024];
        char* in = m_strPending.data();
        std::size_t inLeft = m_strPending.size();
        while (inLeft > 0) {
            char* to = buffer;
            std::size_t toLeft = sizeof buffer;
            const std::size_t result = iconv(m_conversion, &in, &inLeft, &to, &toLeft);
            out.append(buffer, static_cast<std::size_t>(to - buffer));
            if (result != static_cast<std::size_t>(-1))
                break;
            if (errno == E2BIG)
                continue;
            if (errno == EINVAL)
                break; // an incomplete character: kept for the next call
            // A character the set lacks, or bytes that are no UTF-8: one "?" for the character.
            out += '?';
            std::size_t skip = 1;
            while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80)
                ++skip;
            in += skip;
            inLeft -= skip;
        }
        m_strPending.erase(0, m_strPending.size() - inLeft);
        return out;
    }

private:
    iconv_t m_conversion;
    std::string m_strPending;
};

struct CConvertedStream {
    CConverter converter;
    int nDescriptor;
};

ssize_t WriteConverted(void* cookie, const char* data, std::size_t size)
{
    auto& stream = *static_cast<CConvertedStream*>(cookie);
    const std::string converted = stream.converter.Convert(data, size);
    std::size_t written = 0;
    while (written < converted.size()) {
        const ssize_t n = write(stream.nDescriptor, converted.data() + written, converted.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        written += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(size);
}

// The streams live to the very end of the process, as standard output and error do.
CConvertedStream* s_pConvertedStreams[2] = {};

FILE* ConvertingFile(const std::string& charset, int descriptor, int buffering)
{
    auto* stream = new CConvertedStream { CConverter(charset), descriptor };
    if (!stream->converter.IsOpen()) {
        delete stream;
        return nullptr;
    }
    s_pConvertedStreams[descriptor == STDOUT_FILENO ? 0 : 1] = stream;
    cookie_io_functions_t functions {};
    functions.write = WriteConverted;
    FILE* file = fopencookie(stream, "w", functions);
    if (file)
        std::setvbuf(file, nullptr, buffering, BUFSIZ);
    return file;
}

} // namespace

std::string ConsoleCharset()
{
    const locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
    if (locale != static_cast<locale_t>(nullptr)) {
        const std::string charset = nl_langinfo_l(CODESET, locale);
        freelocale(locale);
        return charset;
    }
    // Not installed: what the name says after the dot, without a modifier ("@euro").
    std::string name = LocaleName();
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos)
        return "ANSI_X3.4-1968";
    name = name.substr(dot + 1);
    return name.substr(0, name.find('@'));
}

std::string ToConsoleCharset(const std::string& utf8)
{
    const std::string charset = ConsoleCharset();
    if (TakesUtf8AsItIs(charset))
        return utf8;
    CConverter converter(charset);
    if (!converter.IsOpen())
        return utf8;
    return converter.Convert(utf8.data(), utf8.size());
}

void WriteConsoleInLocaleCharset()
{
    const std::string charset = ConsoleCharset();
    if (TakesUtf8AsItIs(charset))
        return;
    std::fflush(stdout);
    std::fflush(stderr);
    FILE* out = ConvertingFile(charset, STDOUT_FILENO, isatty(STDOUT_FILENO) ? _IOLBF : _IOFBF);
    FILE* err = ConvertingFile(charset, STDERR_FILENO, _IONBF);
    if (!out || !err)
        return;
    stdout = out;
    stderr = err;
    // The iostreams write through stdio as well, so that both keep their order. Their buffers
    // live to the very end: the streams are flushed after static objects are gone.
    std::cout.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(out));
    std::cerr.rdbuf(new __gnu_cxx::stdio_sync_filebuf<char>(err));
}

} // namespace ravelin
