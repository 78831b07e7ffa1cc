/*
 * Times the race frame's passes with file-scope state: one last reading of steady wall time and
 * process CPU time, and two arrays of per-pass totals. Enable zeroes the totals and takes a first
 * reading. Start re-marks, and each Charge adds the difference from the last reading to its pass
 * and then moves the mark. Charges made in sequence therefore split the frame's time with no gaps
 * or overlaps. TakeTotals hands back the sums and zeroes them. The optional wait runs before every
 * reading taken by Mark and Add, but not before the one in Enable.
 */
#include "race/session/RacePassClock.h"

#include <chrono>
#include <ctime>

namespace
{
using Clock = std::chrono::steady_clock;
struct Reading
{
    Clock::time_point wall;
    double cpuMs = 0.0;
};
Reading s_last;
RacePassClock::Totals s_totals{};
RacePassClock::Totals s_cpuTotals{};
void (*s_wait)() = nullptr;

double ProcessCpuMs()
{
    timespec t{};
    // The POSIX clock for the CPU time of every thread in the process; its return value is not
    // checked.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

Reading Now()
{
    if (s_wait)
        s_wait();
    return {Clock::now(), ProcessCpuMs()};
}
} // namespace

void RacePassClock::Enable(bool on, void (*wait)())
{
    s_On = on;
    s_wait = wait;
    s_totals = {};
    s_cpuTotals = {};
    s_last = {Clock::now(), ProcessCpuMs()};
}

void RacePassClock::Mark() { s_last = Now(); }

void RacePassClock::Add(RacePass pass)
{
    const Reading now = Now();
    // Wall time is in milliseconds as a double. A last reading of 10.0 ms and one now of 12.5 ms
    // add 2.5 to the pass.
    s_totals[size_t(pass)] += std::chrono::duration<double, std::milli>(now.wall - s_last.wall).count();
    s_cpuTotals[size_t(pass)] += now.cpuMs - s_last.cpuMs;
    // Moving the mark makes the next charge count only from here.
    s_last = now;
}

RacePassClock::Totals RacePassClock::TakeTotals(Totals* cpu)
{
    const Totals taken = s_totals;
    if (cpu)
        *cpu = s_cpuTotals;
    s_totals = {};
    s_cpuTotals = {};
    return taken;
}

const char* RacePassClock::Name(RacePass pass)
{
    static const char* const names[] = {"logic",      "shadow",   "reflection",     "sky",     "static objects",
                                        "landscape",  "moving scenery", "trees",    "buggies and drivers",
                                        "water",      "shorelines", "vegetation",   "effects", "physics and drivers",
                                        "hud",        "present"};
    // Keeps the sixteen names in step with RacePass: a pass added without a name fails to compile.
    static_assert(sizeof names / sizeof names[0] == size_t(RacePass::Count));
    return names[size_t(pass)];
}
