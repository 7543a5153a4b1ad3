/*
 * Formats printf-style into a std::string in two passes, one to measure the length and one to
 * write.
 */
#pragma once
#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/classic_format_locale.h"

namespace ravelin {

// printf-style formatting into a new text, as the framework's string class formats.
__attribute__((format(printf, 1, 0))) inline std::string FormatTextList(const char* format, va_list args)
{
    const CClassicFormatLocale classic;
    va_list copy;
    // Measuring uses up a va_list, so it works on a copy and args stays fresh for the writing
    // pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<std::size_t>(length));
        // The extra byte is the terminating null, for which std::string keeps room.
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    return text;
}

__attribute__((format(printf, 1, 2))) inline std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = FormatTextList(format, args);
    va_end(args);
    return text;
}

} // namespace ravelin
