// The lessons' advice taken at its word, on the null back-ends and the demo
// islands: a player at the keyboard does what each panel says, and the
// buggy's energy must carry it through the step. Keys reach the race through
// the input layer's null back-end; every panel is closed with T.
//
// The target lesson says to hold the fire key: held all through the first
// round, the flamer must never run out of energy. The equipment lesson says
// to raise the shield, lower it with the same key, send out a jammer wave
// and hold the turbo with the accelerator: a player who looks at the shield
// for a while before lowering it must still find the power for the jammer.
#include "engine/QV7_FrameManager.h"
#include "race/combat/QV7_BuggyWeapons.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/session/RaceLoop.h"
#include "tests/race/tutorial/LessonPlay.h"

#include <functional>
#include <vector>

namespace
{
using lessonplay::Binding;
using lessonplay::kFrameMs;

constexpr int kFramesPerSecond = int(1000.0f / kFrameMs);

class LessonAdviceTest : public lessonplay::LessonFixture
{
  protected:
    QV7_PlayerController& Driver() { return *PlayerControllerOf(*session->playerRacer); }
    const QV7_Tutorial& Lesson() { return *session->tutorial; }

    // Race frames until done() says so or the cap runs out (false then);
    // watch() is called after each.
    bool PlayUntil(int frameCap, const std::function<bool()>& done, const std::function<void()>& watch = {})
    {
        for (int frame = 0; frame < frameCap; ++frame)
        {
            if (race->Frame() != RaceLoop::CONTINUE)
                return false;
            g_frameManager->m_LastFrameMs = kFrameMs;
            if (watch)
                watch();
            if (done())
                return true;
        }
        return false;
    }
    void Begin(int island, int lesson)
    {
        session = Start(island, lesson);
        ASSERT_NE(session, nullptr);
        g_frameManager->m_LastFrameMs = 0.0f;
        race = std::make_unique<RaceLoop>(*session);
    }

    QV7_MapSystem* session = nullptr;
    std::unique_ptr<RaceLoop> race;
};

// ---- the target lesson: the stand-in drives and holds fire ----

TEST_F(LessonAdviceTest, HoldingFireThroughTheFirstRoundNeverRunsTheFlamerDry)
{
    play.standIn.ShootOnRange(StandInDriver::RangeShooting::HoldFireAlongTheRoad);
    Begin(2, 1);
    float lowest = 1e9f, atRoundOne = -1.0f;
    int lowPower = 0;
    const bool won = PlayUntil(
        int(QV7_Tutorial::kFirstTargetLimitMs * 1.5f / kFrameMs), [&] { return Lesson().step >= 2; },
        [&]
        {
            if (Lesson().step == 1 && atRoundOne < 0.0f)
                atRoundOne = Driver().energy / Driver().energyMax;
            lowest = std::min(lowest, Driver().energy / Driver().energyMax);
            lowPower += Driver().lowPowerNotice;
        });
    EXPECT_TRUE(won) << "round one won, holding fire";
    EXPECT_GT(play.standIn.FramesFiring(), 20 * kFramesPerSecond);
    EXPECT_EQ(lowPower, 0) << "frames with the low-power notice";
    EXPECT_GT(lowest, 0.9f) << "the lowest share of the energy bar";
    EXPECT_GT(atRoundOne, 0.95f) << "round one starts with a full bar";
}

// ---- the equipment lesson: the keys each panel names ----

// What the player holds down this frame; T goes down on every other frame
// while a panel is open.
std::function<std::vector<int>()> g_hands;

void FollowTheAdvice(input::null::NullInputState& state)
{
    std::fill(std::begin(state.keys), std::end(state.keys), uint8_t(0));
    state.QueueFrame(&FollowTheAdvice);
    lessonplay::LessonPlay& play = *lessonplay::g_play;
    play.clock.Advance(uint32_t(kFrameMs));
    const QV7_Tutorial* tutorial = play.race ? play.race->tutorial.get() : nullptr;
    if (tutorial && tutorial->panelRequest)
    {
        if (++play.panelFrames % 2 == 0)
            state.PressKey(QV7_Tutorial::kPanelKey);
        return;
    }
    if (g_hands)
        for (int code : g_hands())
            state.PressKey(code);
}

class EquipmentLessonTest : public LessonAdviceTest
{
  protected:
    void SetUp() override
    {
        LessonAdviceTest::SetUp();
        input::null::State().frames.clear();
        input::null::State().QueueFrame(&FollowTheAdvice);
        g_hands = {};
        Begin(3, 2);
    }
    void TearDown() override
    {
        g_hands = {};
        LessonAdviceTest::TearDown();
    }
    // Frames with nothing held until the step's panel has been closed.
    bool PanelClosed()
    {
        g_hands = [] { return std::vector<int>{}; };
        return PlayUntil(10 * kFramesPerSecond, [&] { return !Lesson().panelRequest; });
    }
    // One frame with the key down, then nothing until the hands change. The
    // hands outlive this call (the frames after it still ask them), so they
    // keep their own count.
    void Tap(KeyAction action)
    {
        g_hands = [frames = 0, action]() mutable
        { return frames++ == 0 ? std::vector<int>{Binding(action)} : std::vector<int>{}; };
        PlayUntil(2, [] { return false; });
    }
};

TEST_F(EquipmentLessonTest, ThePanelsAdviceCarriesThePlayerToTheOpponent)
{
    ASSERT_TRUE(PanelClosed());
    ASSERT_EQ(Lesson().step, 0);

    // The shield raised, looked at for eight seconds, lowered with its key.
    Tap(KEY_Shield);
    g_hands = [] { return std::vector<int>{}; };
    PlayUntil(8 * kFramesPerSecond, [] { return false; });
    EXPECT_EQ(session->playerRacer->Weapons().shieldOpen, QV7_BuggyWeapons::kShieldFull) << "still up";
    Tap(KEY_Shield);
    ASSERT_TRUE(PlayUntil(2 * kFramesPerSecond, [&] { return Lesson().step == 1; })) << "lowered, it closes";

    // The jammer key: a wave at once, no low-power notice.
    ASSERT_TRUE(PanelClosed());
    int lowPower = 0;
    bool wave = false;
    Tap(KEY_Jammer);
    const bool jammed = PlayUntil(
        3 * kFramesPerSecond, [&] { return Lesson().step == 2; },
        [&]
        {
            lowPower += Driver().lowPowerNotice;
            wave = wave || session->playerRacer->Weapons().jammerWave > 0.0f;
        });
    EXPECT_TRUE(wave);
    EXPECT_EQ(lowPower, 0) << "frames with the low-power notice";
    ASSERT_TRUE(jammed);

    // The turbo key alone does nothing; with the accelerator it burns and
    // the lesson brings on the opponent.
    ASSERT_TRUE(PanelClosed());
    g_hands = [] { return std::vector<int>{Binding(KEY_Turbo)}; };
    PlayUntil(3 * kFramesPerSecond, [] { return false; });
    EXPECT_EQ(Lesson().step, 2);
    g_hands = [] { return std::vector<int>{Binding(KEY_Turbo), Binding(KEY_Accelerate)}; };
    EXPECT_TRUE(PlayUntil(4 * kFramesPerSecond, [&] { return Lesson().step == 3; }));
}
} // namespace
