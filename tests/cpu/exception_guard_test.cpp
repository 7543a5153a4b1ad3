/*
 * Runs small inline-assembly probes through CExceptionGuard::Run and checks the answer: true when
 * the probe finishes, false when the processor faults inside it. Faults are repeated within one
 * process, so the guard must stay usable after catching one, and a signal handler set by the
 * caller must be back in place afterwards. The last test probes from four threads at once, each
 * adding up its own results.
 */
#include "platform/exception_guard.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
#include <vector>

namespace ravelin {
namespace {

void UnexpectedSignal(int) { }

TEST(ExceptionGuard, CompletedProbeReportsTrueAndRanOnce)
{
    int nRuns = 0;
    auto probe = [&] { ++nRuns; };
    EXPECT_TRUE(CExceptionGuard::Run(probe));
    EXPECT_EQ(nRuns, 1);
}

TEST(ExceptionGuard, EachKindOfFaultBecomesFalseAndTheProgramGoesOn)
{
    auto invalidOpcode = [] { asm volatile("ud2"); };
    auto divideByZero = [] {
        // EDX:EAX holds 1 and ECX holds 0, so the div raises the divide error.
        asm volatile("xor %%edx, %%edx\n\tmov $1, %%eax\n\txor %%ecx, %%ecx\n\tdiv %%ecx" ::
                         : "eax", "ecx", "edx", "cc");
    };
    auto nullLoad = [] { asm volatile("movl 0, %%eax" ::: "eax", "memory"); };

    for (int round = 0; round < 3; ++round) {
        EXPECT_FALSE(CExceptionGuard::Run(invalidOpcode));
        EXPECT_FALSE(CExceptionGuard::Run(divideByZero));
        EXPECT_FALSE(CExceptionGuard::Run(nullLoad));
    }
    auto fine = [] { asm volatile("nop"); };
    EXPECT_TRUE(CExceptionGuard::Run(fine));
}

TEST(ExceptionGuard, RestoresTheHandlersItReplaced)
{
    auto previous = std::signal(SIGILL, UnexpectedSignal);
    auto invalidOpcode = [] { asm volatile("ud2"); };
    EXPECT_FALSE(CExceptionGuard::Run(invalidOpcode));
    // std::signal returns the handler it replaces, so this call both reads what the guard left and
    // puts the old handler back.
    EXPECT_EQ(std::signal(SIGILL, previous), &UnexpectedSignal);
}

TEST(ExceptionGuard, ThreadsProbingAtOnceEachGetTheirOwnResult)
{
    std::vector<std::thread> threads;
    std::vector<int> faults(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&faults, t] {
            auto invalidOpcode = [] { asm volatile("ud2"); };
            auto fine = [] { asm volatile("nop"); };
            for (int i = 0; i < 200; ++i) {
                faults[t] += CExceptionGuard::Run(invalidOpcode) ? 0 : 1;
                // A false from the harmless probe adds 100000, so even one cannot hide in the
                // expected sum of 200.
                faults[t] += CExceptionGuard::Run(fine) ? 0 : 100000;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int nFaults : faults)
        EXPECT_EQ(nFaults, 200);
}

} // namespace
} // namespace ravelin
