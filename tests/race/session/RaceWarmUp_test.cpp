// The warm-up frame a race draws behind the loading page, before its
// countdown, on the null back-end's call record: it draws what the race's
// frames will draw, so that the device builds each state before the race
// and not when a mesh first comes into view. The racers in the water's
// mirror image are the case that mattered: at the grid some of them lie
// outside the mirrored view, and the first frame that showed one built its
// programs in the race (half a second on a software rasteriser without a
// shader cache). A data error in the warm-up ends the race as one in a race
// frame does, and the race's time starts after the warm-up.
#include "engine/QV7_Camera.h"
#include "engine/QV7_FrameManager.h"
#include "platform/gfx/D3D9Types.h"
#include "platform/gfx/null/NullGfx.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "tests/race/session/DemoRaceFixture.h"

#include <set>
#include <string>
#include <vector>

namespace
{
class RaceWarmUpTest : public racetest::DemoRaceFixture
{
  protected:
    RaceWarmUpTest() { detail = 4; } // shadows, reflections and everything in them
};

bool StartsWith(const std::string& line, const char* text)
{
    return line.rfind(text, 0) == 0;
}

// The vertex buffers of the draws in calls; with mirroredOnly, only those
// made while the water's clip plane was on (its reflection pass).
std::set<std::string> DrawnBuffers(const std::vector<std::string>& calls, bool mirroredOnly)
{
    const std::string clipOn = "SetRenderState(" + std::to_string(D3DRS_CLIPPLANEENABLE) + ",1)";
    const std::string clipOff = "SetRenderState(" + std::to_string(D3DRS_CLIPPLANEENABLE) + ",0)";
    std::set<std::string> drawn;
    bool clipped = false;
    std::string stream;
    for (const std::string& call : calls)
    {
        if (call == clipOn)
            clipped = true;
        else if (call == clipOff)
            clipped = false;
        else if (StartsWith(call, "SetStreamSource(0,"))
            stream = call.substr(18, call.find(',', 18) - 18);
        else if ((StartsWith(call, "DrawPrimitive(") || StartsWith(call, "DrawIndexedPrimitive(")) &&
                 (clipped || !mirroredOnly))
            drawn.insert(stream);
    }
    return drawn;
}

std::vector<std::string> g_warmUpCalls;
bool g_seesEverythingInTheStep = true;

TEST_F(RaceWarmUpTest, TheWarmUpDrawsEveryRacerInTheWaterMirrorWhereverTheCameraLooks)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    QV7_PhysicsGroup& group = *session->physicsGroup;
    ASSERT_GT(group.racers.Count(), 1);
    // The race loop draws its warm-up frame as it starts; the frame's
    // physics step comes after its draws, so the record then holds them.
    g_warmUpCalls.clear();
    group.drive = [](QV7_Buggy&)
    {
        if (g_warmUpCalls.empty())
            g_warmUpCalls = gfx::null::Calls();
        g_seesEverythingInTheStep = g_camera->m_SeesEverything;
    };
    gfx::null::ClearCalls();
    {
        RaceLoop loop(*session);
    }
    const std::set<std::string> warmUpMirror = DrawnBuffers(g_warmUpCalls, true);
    ASSERT_FALSE(warmUpMirror.empty());
    EXPECT_FALSE(g_seesEverythingInTheStep) << "the camera still sees everything after the warm-up's draws";

    // Every racer, its parts and driver, drawn mirrored from where the
    // warm-up left the camera, nothing culled.
    gfx::null::ClearCalls();
    g_camera->m_SeesEverything = true;
    group.DoRender(1, 0);
    g_camera->m_SeesEverything = false;
    const std::set<std::string> racers = DrawnBuffers(gfx::null::Calls(), false);
    ASSERT_GE(racers.size(), size_t(group.racers.Count()));
    for (const std::string& buffer : racers)
        EXPECT_TRUE(warmUpMirror.count(buffer)) << buffer << " was not drawn in the warm-up's mirror image";
}

// The warm-up frame's physics step drives the racers; a broken data file met
// there is logged and ends the race, and the menus go on.
TEST_F(RaceWarmUpTest, ADataErrorInTheWarmUpIsLoggedAndEndsTheRace)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    static std::vector<std::string> log;
    log.clear();
    const auto echo = QV7_Logger::GetConsoleEcho();
    QV7_Logger::SetConsoleEcho([](const char* text) { log.emplace_back(text); });
    session->physicsGroup->drive = [](QV7_Buggy&) { throw CDException("FILE Map1.chk LINE 12"); };
    EXPECT_NO_THROW(QV7_MapSystem::RunRace(*session));
    QV7_Logger::SetConsoleEcho(echo);
    const auto logged = [](const std::string& text)
    {
        for (const std::string& line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(logged("ERROR: QV7_MapSystem Game Session Crash"));
    EXPECT_TRUE(logged("ERROR: ERROR CODE: ING"));
    EXPECT_FALSE(g_camera->m_SeesEverything);
}
// The warm-up takes the machine's time (seconds on a slow one); the first
// race frame must not take it as its own, or the countdown, the moving
// scenery and the computer drivers' timers start that far along.
TEST_F(RaceWarmUpTest, TheFirstRaceFrameDoesNotTakeTheWarmUpsTime)
{
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    RaceLoop loop(*session);
    const float countdown = session->countdown;
    ASSERT_EQ(loop.Frame(), RaceLoop::CONTINUE);
    EXPECT_LT(countdown - session->countdown, 1.0f) << "the first frame moved the countdown by the warm-up's length";
}
} // namespace
