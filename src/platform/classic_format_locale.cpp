/*
 * Switches the calling thread to a "C" locale created once, and restores the previous one on
 * destruction, which must happen on the same thread.
 */
#include "platform/classic_format_locale.h"

#include <locale.h>

namespace ravelin {
namespace {

locale_t Classic()
{
    static const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return classic;
}

} // namespace

CClassicFormatLocale::CClassicFormatLocale()
    : m_pPrevious(uselocale(Classic()))
{
}

CClassicFormatLocale::~CClassicFormatLocale()
{
    uselocale(static_cast<locale_t>(m_pPrevious));
}

} // namespace ravelin
