// The whole game played end to end, headless: the real start-up, menus, races
// and saves on the offscreen OpenGL driver, in a folder of fresh demo data.
// A new pilot is made through the menus, plays its tutorials, then wins the
// championship race after race, buying a buggy, parts and weapons between
// races as the money allows; the game is left through its menus. Then the
// game is started again in a new process and the pilot's garage must show
// what was saved.
//
//   Playthrough            the short form: every lesson the demo lists (driving, targets,
//                          shield, jammer and turbo against an opponent, two laps against
//                          three), then the first championship race
//   Playthrough --full     every lesson, then the whole championship and its finale (CTest
//                          runs it on the null back-ends with --seed 3)
//   QV7_PLAYTHROUGH_DIR=D  play in D (kept, with its log and screenshots) instead of a temporary folder
//
// and for measuring how the stand-in fares (bench/playthrough_figures.sh):
//
//   --tutorials N --races N   how many lessons and championship races to play, from the first:
//                             at most as many as the demo lists
//   --difficulty D            the new pilot's difficulty, 0 (the default) to 2
//   --seed S                  the game's and the physics' random sequences start at S (default 1)
//   --reaction MS --decide MS a person's limits for the stand-in: it decides from the race as it
//                             was MS ago, and its keys change at most once every MS (default 0
//                             and 0: it decides every frame from the race as it stands)
//   --tries N                 tries each championship race gets before the run fails (default 4)
//   --null                    on the null back-ends: the same game, no pictures, several times faster
//
// Each lesson and race ends with an "outcome:" line: won at the first try
// or not, its time and its margin (bench/person_figures.sh tabulates them).
//
// Each game run is a child process (fork): the game's globals start fresh,
// and a crash fails the run instead of the program.
#include "game/startup/QV7_WinMain.h"
#include "shell/QV7_Globals.h"
#include "tests/e2e/Player.h"
#include "tools/demo/DemoData.h"
#include "tools/demo/DemoMapsDatabase.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <ode/ode.h>

namespace
{
// The lowest detail at the window's size: the run measures the game, not the rasteriser.
const char* const kSettings = "[MAIN]\nDebug=1\nWindowed=1\n"
                              "[Options]\nScreenWidth=800\nScreenHeight=600\nDetail=-1\n"
                              "[Sound]\nINIT_SoundEnabled=0\n";

struct Folder
{
    std::string path;
    bool keep = false;

    Folder()
    {
        if (const char* wanted = std::getenv("QV7_PLAYTHROUGH_DIR"); wanted && *wanted)
        {
            path = wanted;
            keep = true;
            std::filesystem::remove_all(path);
            std::filesystem::create_directories(path);
        }
        else
        {
            char pattern[] = "/tmp/qv7-playthrough-XXXXXX";
            path = mkdtemp(pattern);
        }
        if (path.back() != '/')
            path += '/';
    }
    ~Folder()
    {
        if (!keep)
            std::filesystem::remove_all(path);
    }
};

struct Options
{
    bool full = false;
    bool null = false;
    unsigned seed = 1;
    int difficulty = 0;
    int tutorials = -1; // -1: as the form says
    int races = -1;
    int reactionMs = 0;
    int decideMs = 0;
    int tries = e2e::Plan().raceTries;
};

// How many entries the demo's race list of a mode class has (0 the
// championship, 1 the tutorials): the player can play no more, and the
// profile keeps no flags past them.
int DemoListed(uint32_t modeClass)
{
    int count = 0;
    for (const MapRecord& map : DemoMapsDatabase().maps)
        count += map.modeClass == modeClass;
    return count;
}

// A whole decimal number from first to last; false for anything else.
bool ReadCount(const char* text, int first, int last, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long read = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || read < first || read > last)
        return false;
    value = int(read);
    return true;
}

// Reads the arguments; what is wrong with them, or empty.
std::string ReadOptions(int argc, char** argv, Options& options)
{
    const int lessons = DemoListed(1), races = DemoListed(0);
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--full")
            options.full = true;
        else if (arg == "--null")
            options.null = true;
        else if (arg == "--seed" && value)
            options.seed = unsigned(std::strtoul(argv[++i], nullptr, 10));
        else if (arg == "--difficulty" && value)
        {
            if (!ReadCount(argv[++i], 0, 2, options.difficulty))
                return "--difficulty " + std::string(value) + ": the difficulties are 0 to 2";
        }
        else if (arg == "--tutorials" && value)
        {
            if (!ReadCount(argv[++i], 0, lessons, options.tutorials))
                return "--tutorials " + std::string(value) + ": the demo lists " + std::to_string(lessons) +
                       " lessons, so 0 to " + std::to_string(lessons) + " can be played";
        }
        else if ((arg == "--reaction" || arg == "--decide") && value)
        {
            if (!ReadCount(argv[++i], 0, 5000, arg == "--reaction" ? options.reactionMs : options.decideMs))
                return arg + " " + value + ": milliseconds from 0 to 5000";
        }
        else if (arg == "--tries" && value)
        {
            if (!ReadCount(argv[++i], 1, 100, options.tries))
                return "--tries " + std::string(value) + ": 1 to 100";
        }
        else if (arg == "--races" && value)
        {
            if (!ReadCount(argv[++i], 0, races, options.races))
                return "--races " + std::string(value) + ": the demo's championship has " +
                       std::to_string(races) + " races, so 0 to " + std::to_string(races) + " can be played";
        }
        else
            return "unknown argument, or no value after it: " + arg;
    }
    return "";
}

// One run of the real game in a child process; its exit code (128 + signal
// when a signal ended it): the player's failures, capped.
int RunGame(const std::string& folder, const e2e::Plan& plan, const Options& options)
{
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        if (options.null)
            setenv("QV7_BACKEND", "null", 1);
        else
        {
            setenv("QV7_BACKEND", "real", 1);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
        }
        setenv("QV7_PROGRAM_DIR", folder.c_str(), 1);
        setenv("QV7_LOCK_DIR", folder.c_str(), 1);
        setenv("QV7_NO_BROWSER", "1", 1);
        unsetenv("QV7_INPUT_SCRIPT");
        unsetenv("QV7_QUIT_AFTER_FRAMES");
        GameSRand(options.seed);
        dRandSetSeed(options.seed);
        e2e::InstallPlayer(plan);
        const int code = ProcessEntry();
        if (code != 0)
            std::fprintf(stderr, "e2e: FAIL: the game ended with exit code %d\n", code);
        e2e::CheckRunComplete();
        const size_t failures = e2e::Failures().size() + (code != 0 ? 1 : 0);
        std::fflush(nullptr);
        _exit(int(std::min<size_t>(failures, 100)));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Log lines that tell of an error or a crash.
std::vector<std::string> BadLogLines(const std::string& path)
{
    std::vector<std::string> bad;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.find("Error") != std::string::npos || line.find("ERROR") != std::string::npos ||
            line.find("CRASH") != std::string::npos || line.find("Crash") != std::string::npos)
            bad.push_back(line);
    return bad;
}

// The run's log kept under its own name (the next run starts a new one).
int CheckLog(const std::string& folder, const char* runName)
{
    const std::string kept = folder + "Logger-" + runName + ".dat";
    std::error_code error;
    std::filesystem::rename(folder + "Logger.dat", kept, error);
    if (error)
    {
        std::fprintf(stderr, "e2e: FAIL: the %s run wrote no log\n", runName);
        return 1;
    }
    const std::vector<std::string> bad = BadLogLines(kept);
    for (const std::string& line : bad)
        std::fprintf(stderr, "e2e: FAIL: %s run log: %s\n", runName, line.c_str());
    return bad.empty() ? 0 : 1;
}

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (const std::string wrong = ReadOptions(argc, argv, options); !wrong.empty())
    {
        std::fprintf(stderr, "e2e: refused: %s\n", wrong.c_str());
        std::fprintf(stderr, "usage: Playthrough [--full] [--tutorials N] [--races N] [--difficulty 0-2] "
                             "[--seed S] [--reaction MS] [--decide MS] [--tries N] [--null]\n");
        return 2;
    }
    const bool full = options.full;
    const auto start = std::chrono::steady_clock::now();
    Folder folder;
    if (!WriteDemoData(folder.path + "Data"))
    {
        std::fprintf(stderr, "e2e: FAIL: the demo data could not be written to %s\n", folder.path.c_str());
        return 1;
    }
    std::ofstream(folder.path + "Settings.ini") << kSettings;

    e2e::Plan plan;
    plan.tutorials = options.tutorials >= 0 ? options.tutorials : DemoListed(1);
    plan.races = options.races >= 0 ? options.races : full ? DemoListed(0) : 1;
    plan.difficulty = options.difficulty;
    plan.limits = {float(options.reactionMs), float(options.decideMs)};
    plan.raceTries = options.tries;
    plan.stateFile = folder.path + "pilot-at-exit.txt";
    std::fprintf(stderr,
                 "e2e: %s form in %s: %d tutorials, %d races, difficulty %d, seed %u, reaction %d ms, decide "
                 "%d ms, %d tries a race%s\n",
                 full ? "full" : "short", folder.path.c_str(), plan.tutorials, plan.races, plan.difficulty,
                 options.seed, options.reactionMs, options.decideMs, plan.raceTries,
                 options.null ? ", null back-ends" : "");

    int failures = 0;
    const int played = RunGame(folder.path, plan, options);
    std::fprintf(stderr, "e2e: the play run ended with %d after %.0f s\n", played, SecondsSince(start));
    failures += played != 0;
    failures += CheckLog(folder.path, "play");
    if (played == 0)
    {
        plan.verify = true;
        const int verified = RunGame(folder.path, plan, options);
        std::fprintf(stderr, "e2e: the restart ended with %d after %.0f s\n", verified, SecondsSince(start));
        failures += verified != 0;
        failures += CheckLog(folder.path, "restart");
    }
    std::fprintf(stderr, "e2e: %s form %s in %.0f s\n", full ? "full" : "short",
                 failures ? "FAILED" : "passed", SecondsSince(start));
    return failures ? 1 : 0;
}
