#pragma once
#include <locale.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace ravelin {

// The GUI toolkit adopts the user's locale for the whole process; the log's numbers keep their
// decimal point whatever that locale writes.
class CClassicFormatLocale {
public:
    CClassicFormatLocale()
        : m_previous(uselocale(Classic()))
    {
    }
    ~CClassicFormatLocale() { uselocale(m_previous); }
    CClassicFormatLocale(const CClassicFormatLocale&) = delete;
    CClassicFormatLocale& operator=(const CClassicFormatLocale&) = delete;

private:
    static locale_t Classic()
    {
        static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return classic;
    }
    locale_t m_previous;
};

// printf-style formatting into a new text, as the framework's string class formats.
__attribute__((format(printf, 1, 2))) inline std::string FormatText(const char* format, ...)
{
    const CClassicFormatLocale classic;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}

} // namespace ravelin
