// The race frame, measured as a player meets it: the game's own load of the
// first championship race on island 1 of the demo data, the countdown, then
// the player driving (the stand-in driver's keys through the input script)
// for a number of frames, at 800 x 600 in a window. For each Detail preset
// and back-end (offscreen gl on llvmpipe, null) it prints the load time, the
// worst countdown frame, the median and worst race frame in wall and process
// CPU time, the worst of the frames from the first weapon effect on (the
// first shot, hit or crash) for two seconds, and the race frame broken down by pass (measured over further
// frames, each pass waiting for its pixels, so the breakdown does not slow
// the figures above).
//
//   bench_race_frame                 every preset on both back-ends, gl
//                                    also kept to four cores
//   bench_race_frame gl 4 [frames] [cores]
//                                    one run; prints its figures; cores N
//                                    keeps it to N processors and llvmpipe
//                                    to N threads
//   QV7_BENCH_PICTURE=file.png       one run also saves its 200th driven frame
//   QV7_BENCH_PICTURE_FRAME=N        ... or its Nth
//   QV7_BENCH_TRACE=1                every frame's passes, and each effect
//                                    shown for the first time, on stderr
//   QV7_BENCH_PERF_CONTROL=fifo      writes "enable" to the fifo at the first
//                                    driven frame and "disable" after the
//                                    last: perf record --control fifo:fifo -D -1
//                                    then samples the driven frames only
//
// A plain program: every run is a child process of its own, as the game
// makes its device once per process.
#include "effects/QV7_EffectsListMap.h"
#include "platform/gfx/DeviceBase.h"
#include "platform/input/script/ScriptedInput.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RacePassClock.h"
#include "race/session/RaceRules.h"
#include "shell/QV7_Globals.h"
#include "tools/stage/RaceStage.h"
#include "tools/standin/StandInDriver.h"
#include "tools/writers/ImageWriters.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
constexpr int kFrameMs = 33;
constexpr int kPassFrames = 60;
// The frames counted from the first weapon effect on: two seconds.
constexpr int kFirstWeaponFrames = 60;

double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double CpuMs(clockid_t clock = CLOCK_PROCESS_CPUTIME_ID)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The game's own thread: its share of a frame is what no rasteriser thread can take off it.
double GameThreadCpuMs()
{
    return CpuMs(CLOCK_THREAD_CPUTIME_ID);
}

struct Frame
{
    double wall = 0.0;
    double cpu = 0.0;
    double gameThreadCpu = 0.0;
};

// What the frame hook sees and keeps: one race, frame by frame.
struct Run
{
    int drivingFrames = 300;
    StandInDriver driver;
    double lastWall = 0.0;
    double lastCpu = 0.0;
    double lastGameThreadCpu = 0.0;
    bool started = false;
    double firstFrameWall = 0.0; // wall clock of the first race frame
    std::vector<Frame> countdown;
    std::vector<Frame> driving;
    int firstWeaponFrame = -1; // index into driving of the first frame with a weapon effect
    int passFrames = 0;
    RacePassClock::Totals passes{};
    RacePassClock::Totals passesCpu{};
    bool finished = false;
    std::string picture;
    int pictureFrame = 200;
    // QV7_BENCH_TRACE: every frame's passes on stderr, the clock on from the first frame.
    bool trace = false;
    int traced = 0;
    std::vector<const EffectTemplate*> tracedEffects;
    bool gl = false;
    int detail = 0;
    int threads = 0; // the rasteriser's threads
    double loadMs = 0.0;
    double loadedWall = 0.0;
    std::string folder; // the scratch folder, removed at the end
    std::string perfControl;
    bool profiling = false;
};
Run* s_run = nullptr;

void WaitForDrawing()
{
    if (auto* device = dynamic_cast<gfx::DeviceBase*>(g_device))
        device->FinishDrawing();
}

void SavePicture()
{
    gfx::PresentedFrame frame;
    if (!gfx::ReadPresentedFrame(g_device, frame))
        return;
    for (uint32_t& pixel : frame.pixels)
        pixel |= 0xFF000000u;
    SaveImageFile(s_run->picture,
                  WritePng(ImagePixels{uint32_t(frame.width), uint32_t(frame.height), frame.pixels}, false));
}

void WaitForDrawing();

// The effects shown for the first time in the race, by name.
void TraceNewEffects(Run& run)
{
    const QV7_EffectsListMap* live = g_mapSystem ? g_mapSystem->liveEffects.get() : nullptr;
    if (!live)
        return;
    for (const EffectInstance* instance : live->m_Instances)
    {
        const EffectTemplate* effect = instance->m_Template;
        if (!effect || instance->m_Hidden || !instance->m_Active ||
            std::find(run.tracedEffects.begin(), run.tracedEffects.end(), effect) != run.tracedEffects.end())
            continue;
        run.tracedEffects.push_back(effect);
        std::fprintf(stderr, "first effect %s\n", effect->name);
    }
}

void TraceFrame(Run& run, double wall)
{
    TraceNewEffects(run);
    if (!RacePassClock::On())
        RacePassClock::Enable(true, &WaitForDrawing);
    const RacePassClock::Totals totals = RacePassClock::TakeTotals();
    std::fprintf(stderr, "frame %d %.1f ms:", run.traced++, wall - run.lastWall);
    for (size_t i = 0; i < totals.size(); ++i)
        if (totals[i] >= 1.0)
            std::fprintf(stderr, " %s %.1f", RacePassClock::Name(RacePass(i)), totals[i]);
    std::fprintf(stderr, "\n");
}

// Tells a profiler listening on the fifo to start or stop sampling.
void ControlProfiler(Run& run, bool on)
{
    if (run.perfControl.empty() || run.profiling == on)
        return;
    run.profiling = on;
    if (FILE* fifo = std::fopen(run.perfControl.c_str(), "w"))
    {
        std::fputs(on ? "enable\n" : "disable\n", fifo);
        std::fclose(fifo);
    }
}

// A live instance of the weapon table's effects: shots, hits, crashes.
bool WeaponEffectLive(const QV7_MapSystem& race)
{
    const QV7_EffectsListMap* live = race.liveEffects.get();
    if (!live)
        return false;
    for (const EffectInstance* instance : live->m_Instances)
        for (const EffectTemplate* entry : live->m_WeaponEffects.entries)
            if (entry && instance->m_Template == entry)
                return true;
    return false;
}

// Called once a frame, as the frame's input is read: the time since the
// previous call is the previous frame's.
void TimeFrame(QV7_MapSystem& race)
{
    Run& run = *s_run;
    const double wall = WallMs();
    const double cpu = CpuMs();
    const double gameThreadCpu = GameThreadCpuMs();
    if (run.trace)
        TraceFrame(run, wall);
    if (run.started)
    {
        const Frame frame{wall - run.lastWall, cpu - run.lastCpu, gameThreadCpu - run.lastGameThreadCpu};
        if (race.releaseFlags[0] != 0 || run.countdown.empty())
            run.countdown.push_back(frame);
        else if (int(run.driving.size()) < run.drivingFrames)
        {
            run.driving.push_back(frame);
            if (run.firstWeaponFrame < 0 && WeaponEffectLive(race))
                run.firstWeaponFrame = int(run.driving.size());
            if (int(run.driving.size()) == run.drivingFrames)
                ControlProfiler(run, false);
        }
        else if (run.passFrames < kPassFrames)
        {
            if (!RacePassClock::On())
                RacePassClock::Enable(true, &WaitForDrawing);
            else
            {
                RacePassClock::Totals cpu{};
                const RacePassClock::Totals totals = RacePassClock::TakeTotals(&cpu);
                for (size_t i = 0; i < totals.size(); ++i)
                {
                    run.passes[i] += totals[i];
                    run.passesCpu[i] += cpu[i];
                }
                ++run.passFrames;
            }
        }
        else
            run.finished = true;
    }
    else
    {
        run.started = true;
        run.firstFrameWall = wall;
    }
    if (!run.picture.empty() && int(run.driving.size()) == run.pictureFrame && run.passFrames == 0)
        SavePicture();
    // The next frame is a driven one.
    if (run.started && !run.countdown.empty() && race.releaseFlags[0] == 0 &&
        int(run.driving.size()) < run.drivingFrames)
        ControlProfiler(run, true);
    run.lastWall = WallMs();
    run.lastCpu = CpuMs();
    run.lastGameThreadCpu = GameThreadCpuMs();
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Worst(const std::vector<Frame>& frames, double Frame::*field)
{
    double worst = 0.0;
    for (const Frame& frame : frames)
        worst = std::max(worst, frame.*field);
    return worst;
}

std::vector<double> Field(const std::vector<Frame>& frames, double Frame::*field)
{
    std::vector<double> values;
    for (const Frame& frame : frames)
        values.push_back(frame.*field);
    return values;
}

// The frames of the first weapon effects: from the frame after the one
// that made the first, for kFirstWeaponFrames.
std::vector<Frame> FirstWeaponFrames(const Run& run)
{
    if (run.firstWeaponFrame < 0)
        return {};
    const size_t from = size_t(run.firstWeaponFrame);
    const size_t to = std::min(run.driving.size(), from + size_t(kFirstWeaponFrames));
    return from < to ? std::vector<Frame>(run.driving.begin() + long(from), run.driving.begin() + long(to))
                     : std::vector<Frame>();
}

double Mean(const std::vector<double>& values)
{
    double sum = 0.0;
    for (double value : values)
        sum += value;
    return values.empty() ? 0.0 : sum / double(values.size());
}

void PrintPasses(const char* name, const Run& run, const RacePassClock::Totals& totals)
{
    std::printf("%s %s %d %d", name, run.gl ? "gl" : "null", run.detail, run.threads);
    for (double total : totals)
        std::printf(" %.2f", run.passFrames ? total / run.passFrames : 0.0);
    std::printf("\n");
}

// The run's figures: a "result" line the parent reads, then the pass breakdown.
void Report(const Run& run)
{
    std::printf("result %s %d threads %d load %.0f first %.0f countdown_worst %.1f median %.2f worst %.1f "
                "cpu_median %.2f cpu_mean %.2f cpu_worst %.1f game_thread_cpu_median %.2f weapons_from %d "
                "weapons_worst %.1f weapons_cpu_worst %.1f\n",
                run.gl ? "gl" : "null", run.detail, run.threads, run.loadMs,
                run.firstFrameWall - run.loadedWall, Worst(run.countdown, &Frame::wall),
                Median(Field(run.driving, &Frame::wall)), Worst(run.driving, &Frame::wall),
                Median(Field(run.driving, &Frame::cpu)), Mean(Field(run.driving, &Frame::cpu)),
                Worst(run.driving, &Frame::cpu), Median(Field(run.driving, &Frame::gameThreadCpu)),
                run.firstWeaponFrame, Worst(FirstWeaponFrames(run), &Frame::wall),
                Worst(FirstWeaponFrames(run), &Frame::cpu));
    // Where the racers are at the end, to the bit: two builds that should
    // race alike print the same line.
    std::printf("positions");
    if (g_mapSystem && g_mapSystem->physicsGroup)
        for (const QV7_Buggy* racer : g_mapSystem->physicsGroup->racers)
            std::printf(" %a %a %a", double(racer->position.x), double(racer->position.y),
                        double(racer->position.z));
    std::printf("\n");
    PrintPasses("passes", run, run.passes);
    PrintPasses("passes_cpu", run, run.passesCpu);
    std::fflush(stdout);
}

bool DriveFrame(input::script::ScriptFrame& frame)
{
    if (!s_run || !g_mapSystem || !g_mapSystem->playerRacer || !g_mapSystem->loaded)
        return true;
    QV7_MapSystem& race = *g_mapSystem;
    TimeFrame(race);
    QV7_Buggy& player = *race.playerRacer;
    const int finish = race::FinishLap(race.mode);
    if (s_run->finished)
    {
        // What follows (the results, the tear-down) is not measured: the
        // figures go out and the process ends here.
        Report(*s_run);
        std::error_code ignored;
        std::filesystem::remove_all(s_run->folder, ignored);
        std::_Exit(0);
    }
    if (player.lapCounter >= finish)
        return true;
    s_run->driver.Drive(race, float(frame.ms), frame.keys);
    return true;
}

// llvmpipe's rasteriser threads: LP_NUM_THREADS, else one a processor (at most 16).
int RasteriserThreads()
{
    if (const char* threads = std::getenv("LP_NUM_THREADS"))
        return std::atoi(threads);
    return int(std::min(16u, std::max(1u, std::thread::hardware_concurrency())));
}

// A machine of a few cores: the process keeps to the first `cores`
// processors it may use, and llvmpipe (which reads its thread count when the
// first OpenGL context is made) gets as many rasteriser threads. What else
// the machine runs still shares those processors.
void KeepToCores(int cores)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    int count = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && count < cores; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
        {
            CPU_SET(cpu, &kept);
            ++count;
        }
    sched_setaffinity(0, sizeof kept, &kept);
    setenv("LP_NUM_THREADS", std::to_string(count).c_str(), 1);
}

// One run, to the frame hook's report; cores 0 runs on the whole machine.
int RunOne(bool gl, int detail, int frames, int cores)
{
    if (cores > 0)
        KeepToCores(cores);
    Run run;
    run.drivingFrames = frames;
    if (const char* picture = std::getenv("QV7_BENCH_PICTURE"))
        run.picture = picture;
    if (const char* frame = std::getenv("QV7_BENCH_PICTURE_FRAME"))
        run.pictureFrame = std::atoi(frame);
    run.trace = std::getenv("QV7_BENCH_TRACE") != nullptr;
    if (const char* control = std::getenv("QV7_BENCH_PERF_CONTROL"))
        run.perfControl = control;
    run.gl = gl;
    run.detail = detail;
    run.threads = gl ? RasteriserThreads() : 0;
    s_run = &run;
    RaceStageOptions options;
    options.gl = gl;
    options.detail = detail;
    options.frameMs = kFrameMs;
    options.gameWindow800x600 = true;
    options.frameHook = &DriveFrame;
    options.scratchPattern = "/tmp/qv7-bench-race-";
    RaceStage stage(options);
    run.folder = stage.Folder();
    const double loadStart = WallMs();
    QV7_MapSystem* session =
        QV7_MapSystem::Load(0, 1, 0, RaceStage::IslandRecord(1), RACE_MODE_CHAMPIONSHIP, 0);
    if (!session)
    {
        std::fprintf(stderr, "bench_race_frame: the race did not load\n");
        return 1;
    }
    run.loadedWall = WallMs();
    run.loadMs = run.loadedWall - loadStart;
    // The frame hook reports and ends the process once the frames are taken.
    QV7_MapSystem::RunRace(*session);
    QV7_MapSystem::EndSession(session);
    s_run = nullptr;
    std::fprintf(stderr, "bench_race_frame: the race ended after %zu driven frames\n", run.driving.size());
    return 1;
}

// One child run: its row printed, its pass lines kept.
void RunChild(const char* self, const char* backend, int detail, int frames, int cores,
              std::vector<std::string>& passLines, std::vector<std::string>& cpuPassLines)
{
    const std::string command = std::string(self) + " " + backend + " " + std::to_string(detail) + " " +
                                std::to_string(frames) + " " + std::to_string(cores) + " 2>/dev/null";
    FILE* child = popen(command.c_str(), "r");
    char line[1024];
    bool reported = false;
    while (child && std::fgets(line, sizeof line, child))
    {
        char name[16] = {};
        int d = 0, threads = 0;
        int weaponsFrom = -1;
        double load, first, countdown, median, worst, cpuMedian, cpuMean, cpuWorst, gameCpu, weapons,
            weaponsCpu;
        if (std::sscanf(
                line,
                "result %15s %d threads %d load %lf first %lf countdown_worst %lf median %lf worst %lf "
                "cpu_median %lf cpu_mean %lf cpu_worst %lf game_thread_cpu_median %lf weapons_from %d "
                "weapons_worst %lf weapons_cpu_worst %lf",
                name, &d, &threads, &load, &first, &countdown, &median, &worst, &cpuMedian, &cpuMean,
                &cpuWorst, &gameCpu, &weaponsFrom, &weapons, &weaponsCpu) == 15)
        {
            std::printf("%-5s %6d %7d %6.0f %6.0f %9.1f %8.2f %8.1f %8.2f %8.2f %8.1f %8.2f %8.1f %8.1f\n",
                        name, d, threads, load, first, countdown, median, worst, cpuMedian, cpuMean, cpuWorst,
                        gameCpu, weapons, weaponsCpu);
            reported = true;
        }
        else if (std::string(line).rfind("passes ", 0) == 0)
            passLines.push_back(line + 7);
        else if (std::string(line).rfind("passes_cpu ", 0) == 0)
            cpuPassLines.push_back(line + 11);
    }
    if (child)
        pclose(child);
    if (!reported)
        std::printf("%-5s %6d %7s  (the run failed)\n", backend, detail,
                    cores ? std::to_string(cores).c_str() : "-");
    std::fflush(stdout);
}

void PrintPassTable(const char* title, const std::vector<std::string>& lines)
{
    std::printf("\n%s (ms, each pass waiting for its pixels, %d frames):\nback  detail threads", title,
                kPassFrames);
    for (size_t i = 0; i < size_t(RacePass::Count); ++i)
        std::printf(" | %s", RacePassClock::Name(RacePass(i)));
    std::printf("\n");
    for (const std::string& line : lines)
        std::printf("%s", line.c_str());
}

// Runs every preset on both back-ends, each in a child of its own; gl runs
// twice, on the whole machine and kept to four cores.
int RunAll(const char* self, int frames)
{
    std::printf("Race frame, championship race 1 on island 1 of the demo data, 800 x 600, %d driven frames\n"
                "(ms; threads: llvmpipe's rasteriser threads, 4 kept to four cores; load: the race load;\n"
                "first: from the load to the first frame; countdown: its worst frame; cpu: the process CPU\n"
                "time of a frame, every thread's; game cpu: the median frame's on the game's own thread;\n"
                "weapons: the worst frame of the two seconds from the first weapon effect on)\n\n",
                frames);
    std::printf("%-5s %6s %7s %6s %6s %9s %8s %8s %8s %8s %8s %8s %8s %8s\n", "back", "detail", "threads",
                "load", "first", "countdown", "median", "worst", "cpu med", "cpu mean", "cpu wrst",
                "game cpu", "weapons", "wpn cpu");
    std::vector<std::string> passLines, cpuPassLines;
    for (int detail = 0; detail <= 5; ++detail)
        RunChild(self, "null", detail, frames, 0, passLines, cpuPassLines);
    for (int detail = 0; detail <= 5; ++detail)
        for (int cores : {0, 4})
            RunChild(self, "gl", detail, frames, cores, passLines, cpuPassLines);
    PrintPassTable("A race frame by pass, wall time", passLines);
    PrintPassTable("A race frame by pass, process CPU time", cpuPassLines);
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    try
    {
        if (argc >= 3)
            return RunOne(std::string(argv[1]) == "gl", std::atoi(argv[2]),
                          argc >= 4 ? std::atoi(argv[3]) : 300, argc >= 5 ? std::atoi(argv[4]) : 0);
        return RunAll(argv[0], argc == 2 ? std::atoi(argv[1]) : 300);
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "bench_race_frame: %s\n", error.what());
        return 1;
    }
}
