// A race is a function of the frame times it is given: the same race run
// twice with the same steady frames, while the machine's clock jumps by
// different amounts between (and within) them, as it does on a loaded
// machine, puts every racer in the same place. Nothing in the race may read
// the machine's clock for itself.
#include "engine/QV7_FrameManager.h"
#include "platform/win/Clock.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "tests/race/session/DemoRaceFixture.h"

#include <gtest/gtest.h>

#include <ode/ode.h>

#include <cstdint>
#include <vector>

namespace
{
// A machine clock that moves on by a different amount at every reading: a
// small pseudo-random jump of up to maxJumpMs milliseconds.
class JumpingClock : public win::ClockSource
{
  public:
    // From now on, jumps of up to maxJumpMs in the order seed gives.
    void Jump(uint32_t seed, uint32_t maxJumpMs)
    {
        m_State = seed;
        m_MaxJumpMs = maxJumpMs;
    }
    uint32_t Now() override
    {
        m_State = m_State * 1664525u + 1013904223u;
        m_Now += (m_State >> 16) % (m_MaxJumpMs + 1);
        return m_Now;
    }
    void Sleep(uint32_t ms) override { m_Now += ms; }

  private:
    uint32_t m_State = 1;
    uint32_t m_MaxJumpMs = 1;
    uint32_t m_Now = 1000;
};

// Fifteen seconds of race at 50 ms a frame, the countdown and the start's
// scramble of the computer racers among them.
constexpr int kFrames = 300;

class RaceRepeatsTest : public racetest::DemoRaceFixture
{
  protected:
    // The clock is in place before the engine, whose frame clock takes its
    // base and rate from it.
    void SetUp() override
    {
        win::SetClockSource(&clock);
        DemoRaceFixture::SetUp();
    }
    void TearDown() override
    {
        DemoRaceFixture::TearDown();
        win::SetClockSource(nullptr);
    }

    // Every racer's place after the race's frames, each frame given 50 ms
    // whatever the clock did meanwhile.
    std::vector<D3DXVECTOR3> RacePositions(int island)
    {
        GameSRand(1);
        dRandSetSeed(0);
        QV7_MapSystem* session = Load(island, RACE_MODE_CHAMPIONSHIP, 0);
        EXPECT_NE(session, nullptr);
        std::vector<D3DXVECTOR3> positions;
        if (!session)
            return positions;
        const D3DXVECTOR3 start = session->physicsGroup->racers.items[1]->position;
        {
            g_frameManager->m_LastFrameMs = 0.0f;
            RaceLoop race(*session);
            for (int frame = 0; frame < kFrames; ++frame)
            {
                g_frameManager->m_LastFrameMs = 50.0f;
                if (race.Frame() != RaceLoop::CONTINUE)
                    break;
            }
        }
        for (QV7_Buggy* racer : session->physicsGroup->racers)
            positions.push_back(racer->position);
        const D3DXVECTOR3 driven = positions[1] - start;
        EXPECT_GT(D3DXVec3Length(&driven), 2000.0f) << "the computer racers never left the grid";
        QV7_MapSystem::EndSession(g_mapSystem);
        return positions;
    }

    JumpingClock clock;
};

TEST_F(RaceRepeatsTest, TheSameFrameTimesGiveTheSameRaceWhateverTheMachinesClockDoes)
{
    clock.Jump(7, 2);
    const std::vector<D3DXVECTOR3> first = RacePositions(3);
    clock.Jump(99, 400);
    const std::vector<D3DXVECTOR3> second = RacePositions(3);
    ASSERT_EQ(first.size(), 6u);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
    {
        EXPECT_EQ(first[i].x, second[i].x) << "racer " << i;
        EXPECT_EQ(first[i].y, second[i].y) << "racer " << i;
        EXPECT_EQ(first[i].z, second[i].z) << "racer " << i;
    }
}
} // namespace
