#pragma once
#include "platform/environment_facts.h"

namespace ravelin::testing {

// The conditions of an imagined machine, as the test sets them.
class FakeEnvironmentFacts final : public IEnvironmentFacts {
public:
    std::optional<LoadAverages> m_load;
    std::string m_strHugePages;
    std::string m_strGovernor;

    std::optional<LoadAverages> LoadAverage() override { return m_load; }
    std::string TransparentHugePages() override { return m_strHugePages; }
    std::string CpuGovernor() override { return m_strGovernor; }
};

} // namespace ravelin::testing
