#include "race/session/RacePassClock.h"

#include <chrono>

namespace
{
using Clock = std::chrono::steady_clock;
Clock::time_point s_last;
RacePassClock::Totals s_totals{};
void (*s_wait)() = nullptr;

Clock::time_point Now()
{
    if (s_wait)
        s_wait();
    return Clock::now();
}
} // namespace

void RacePassClock::Enable(bool on, void (*wait)())
{
    s_On = on;
    s_wait = wait;
    s_totals = {};
    s_last = Clock::now();
}

void RacePassClock::Mark() { s_last = Now(); }

void RacePassClock::Add(RacePass pass)
{
    const Clock::time_point now = Now();
    s_totals[size_t(pass)] += std::chrono::duration<double, std::milli>(now - s_last).count();
    s_last = now;
}

RacePassClock::Totals RacePassClock::TakeTotals()
{
    const Totals taken = s_totals;
    s_totals = {};
    return taken;
}

const char* RacePassClock::Name(RacePass pass)
{
    static const char* const names[] = {"logic",      "shadow",   "reflection",     "sky",     "static objects",
                                        "landscape",  "moving scenery", "trees",    "buggies and drivers",
                                        "water",      "shorelines", "vegetation",   "effects", "physics and drivers",
                                        "hud",        "present"};
    static_assert(sizeof names / sizeof names[0] == size_t(RacePass::Count));
    return names[size_t(pass)];
}
