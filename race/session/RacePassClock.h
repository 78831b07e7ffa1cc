// A clock for the race frame's passes, for the race-frame benchmark: the
// race loop marks the end of each pass (Charge), and the clock adds the wall
// time and the process CPU time (every thread) since the previous mark to
// that pass. Off (the game's default) a mark is one test of a flag. A
// benchmark on a back-end that draws on other threads (llvmpipe) gives a
// wait that finishes the drawing before each reading, so a pass is charged
// for its own pixels; their CPU time, unlike the wall time, hardly moves
// with what else the machine runs.
#pragma once

#include <array>
#include <cstddef>

enum class RacePass
{
    Logic, // camera, passing, pickups: not a pass, kept apart from the first one
    Shadow,
    Reflection,
    Sky,
    StaticObjects,
    Landscape,
    MovingScenery,
    Trees,
    Buggies,
    Water,
    Shorelines,
    Vegetation,
    Effects,
    Physics,
    Hud,
    Present,
    Count
};

class RacePassClock
{
  public:
    using Totals = std::array<double, std::size_t(RacePass::Count)>;

    // Starts (or stops) the clock; wait, when given, is called before every reading.
    static void Enable(bool on, void (*wait)() = nullptr);
    static bool On() { return s_On; }
    // Marks the start of a frame's first pass.
    static void Start()
    {
        if (s_On)
            Mark();
    }
    // Charges the time since the last mark to pass.
    static void Charge(RacePass pass)
    {
        if (s_On)
            Add(pass);
    }
    // Milliseconds charged to each pass since the last TakeTotals: wall
    // time, and (cpu) the process CPU time.
    static Totals TakeTotals(Totals* cpu = nullptr);
    static const char* Name(RacePass pass);

  private:
    static void Mark();
    static void Add(RacePass pass);
    static inline bool s_On = false;
};
