#pragma once

namespace ravelin {

// The GUI toolkit adopts the user's locale for the whole process; while an object of this class
// lives, the calling thread formats numbers in the "C" locale, with a decimal point whatever the
// user's locale writes.
class CClassicFormatLocale {
public:
    CClassicFormatLocale();
    ~CClassicFormatLocale();
    CClassicFormatLocale(const CClassicFormatLocale&) = delete;
    CClassicFormatLocale& operator=(const CClassicFormatLocale&) = delete;

private:
    void* m_pPrevious; // the thread's locale_t before
};

} // namespace ravelin
