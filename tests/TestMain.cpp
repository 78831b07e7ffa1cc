// The main of every test executable: the test environment is set here rather
// than by CTest, so a test binary run by hand behaves as it does under ctest.
// Unit tests use the null back-ends; the picture tests' main is compiled
// with QV7_TEST_REAL_BACKENDS: the real back-ends, and no leak checking
// (Mesa and SDL leak at exit in ways suppressions cannot match).
//
// Every run works in a fresh folder of its own, so that a file written beside
// the program (an empty program folder, a relative path) never lands in the
// folder the binary was started from, the source tree included; a file left
// there fails the run, naming it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#ifdef QV7_TEST_REAL_BACKENDS
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif

namespace
{
void SetTestEnvironment()
{
    setenv("QV7_BACKEND", "null", 0);
    // Unit tests read the null device's call record; a game run keeps none.
    setenv("QV7_GFX_CALL_RECORD", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("QV7_NO_BROWSER", "1", 0);
#ifdef QV7_TEST_REAL_BACKENDS
    setenv("QV7_BACKEND", "real", 1);
#endif
}

// A report asked for with a relative path (--gtest_output=xml:report.xml)
// goes where the run was started, not into the working folder, which the
// run empties at its end.
void AnchorReportPath()
{
    const std::string output = GTEST_FLAG_GET(output);
    const size_t colon = output.find(':');
    if (colon == std::string::npos || colon + 1 == output.size() || output[colon + 1] == '/')
        return;
    std::error_code error;
    const std::filesystem::path here = std::filesystem::current_path(error);
    if (!error)
        GTEST_FLAG_SET(output, output.substr(0, colon + 1) + (here / output.substr(colon + 1)).string());
}

// The run's working folder; empty when none could be made (the run then
// works where it was started).
std::string EnterWorkingFolder()
{
    char pattern[] = "/tmp/qv7-test-run-XXXXXX";
    if (!mkdtemp(pattern) || chdir(pattern) != 0)
        return "";
    return pattern;
}

// False when a test left anything in the working folder; the folder goes.
bool LeaveWorkingFolder(const std::string& folder)
{
    if (folder.empty())
        return true;
    bool clean = true;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    {
        std::fprintf(stderr, "A test wrote %s into its working folder instead of a folder of its own\n",
                     entry.path().filename().c_str());
        clean = false;
    }
    std::filesystem::remove_all(folder, error);
    return clean;
}
} // namespace

int main(int argc, char** argv)
{
    SetTestEnvironment();
    ::testing::InitGoogleMock(&argc, argv);
    AnchorReportPath();
    const std::string folder = EnterWorkingFolder();
    const int result = RUN_ALL_TESTS();
    const bool clean = LeaveWorkingFolder(folder);
    return result != 0 ? result : clean ? 0 : 1;
}
