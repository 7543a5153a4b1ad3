/*
 * Stands in for the real machine in report tests: each override returns a public field unchanged,
 * so a test sets the fields first and can alter them between two reports, for instance to move the
 * clock.
 */
#pragma once
#include "platform/system_facts.h"

namespace ravelin::testing {

// Facts of an imagined machine, as the test sets them.
class FakeSystemFacts final : public ISystemFacts {
public:
    OsVersionRecord m_version;
    int m_nProcessors = 1;
    std::uint64_t m_qwMemoryBytes = 0;
    LocalTime m_now;

    OsVersionRecord Version() override { return m_version; }
    int m_nOnlineProcessors = 1;
    int ProcessorCount() override { return m_nProcessors; }
    int OnlineProcessorCount() override { return m_nOnlineProcessors; }
    std::uint64_t TotalMemoryBytes() override { return m_qwMemoryBytes; }
    LocalTime Now() override { return m_now; }
};

} // namespace ravelin::testing
