// A person's limits in the stand-in: the picture it decides from is a
// reaction time old, the wheel as its hands have moved it since, and its
// keys change only once a decision interval.
#include "race/drivers/QV7_PlayerController.h"
#include "tools/standin/StandInHands.h"
#include "tools/standin/StandInMemory.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
StandInView ViewAt(float timeMs, float x = 0.0f)
{
    StandInView view;
    view.timeMs = timeMs;
    view.position = D3DXVECTOR3(x, 0.0f, 0.0f);
    return view;
}

// Frames of 50 ms from 50 to 500, the buggy moving 100 units a frame.
StandInMemory TenFrames(float spanMs)
{
    StandInMemory memory;
    memory.SetSpan(spanMs);
    for (int frame = 1; frame <= 10; ++frame)
        memory.Remember(ViewAt(50.0f * float(frame), 100.0f * float(frame)));
    return memory;
}

TEST(StandInLimitsTest, ThePictureIsTheNewestAtLeastAReactionTimeOld)
{
    const StandInMemory memory = TenFrames(1000.0f);
    const struct
    {
        float agoMs;
        float seenAtMs;
    } cases[] = {{0.0f, 500.0f}, {250.0f, 250.0f}, {260.0f, 200.0f}, {400.0f, 100.0f}, {5000.0f, 50.0f}};
    for (const auto& c : cases)
        EXPECT_EQ(memory.Seen(c.agoMs).timeMs, c.seenAtMs) << c.agoMs << " ms ago";
}

TEST(StandInLimitsTest, AShortSpanStillKeepsAPictureOldEnough)
{
    const StandInMemory memory = TenFrames(200.0f);
    EXPECT_EQ(memory.Seen(200.0f).timeMs, 300.0f);
    EXPECT_EQ(memory.Seen(1000.0f).timeMs, 300.0f) << "the oldest kept";
}

TEST(StandInLimitsTest, APictureIsPutDownFirstAndAfterAJumpOrARespawn)
{
    StandInMemory memory;
    memory.SetSpan(1000.0f);
    memory.Remember(ViewAt(50.0f, 0.0f));
    memory.Remember(ViewAt(100.0f, 100.0f));
    memory.Remember(ViewAt(150.0f, 5000.0f)); // put back at a checkpoint
    StandInView respawned = ViewAt(200.0f, 5050.0f);
    respawned.respawnLock = true;
    memory.Remember(respawned);
    respawned.timeMs = 250.0f;
    memory.Remember(respawned);
    EXPECT_TRUE(memory.Seen(200.0f).placed);
    EXPECT_FALSE(memory.Seen(150.0f).placed);
    EXPECT_TRUE(memory.Seen(100.0f).placed);
    EXPECT_TRUE(memory.Seen(50.0f).placed) << "the respawn's lock began";
    EXPECT_FALSE(memory.Seen(0.0f).placed) << "the lock held on";
    EXPECT_TRUE(memory.PlacedBetween(100.0f, 150.0f));
    EXPECT_FALSE(memory.PlacedBetween(50.0f, 100.0f));
    EXPECT_FALSE(memory.PlacedBetween(200.0f, 250.0f));
}

// The wheel now: the picture's angle, moved frame by frame by the keys the
// hands held since, the way the game moves it.
TEST(StandInLimitsTest, TheWheelIsThePicturesMovedByTheHandsSince)
{
    StandInMemory memory;
    memory.SetSpan(1000.0f);
    StandInView view = ViewAt(50.0f);
    view.steerAngle = -0.1f;
    memory.Remember(view);
    memory.RememberSteering(true, false, 50.0f);
    memory.Remember(ViewAt(100.0f));
    memory.RememberSteering(true, false, 50.0f);
    memory.Remember(ViewAt(150.0f));
    memory.RememberSteering(false, false, 50.0f);
    memory.Remember(ViewAt(200.0f)); // now: its keys are still to come
    float expected = -0.1f;
    expected = QV7_PlayerController::SteerWithKeys(expected, true, false, 50.0f);
    expected = QV7_PlayerController::SteerWithKeys(expected, true, false, 50.0f);
    expected = QV7_PlayerController::CentreSteering(expected, 50.0f);
    EXPECT_FLOAT_EQ(memory.SteeringSince(memory.Seen(150.0f)), expected);
    EXPECT_FLOAT_EQ(memory.SteeringSince(memory.Seen(0.0f)), 0.0f) << "the newest picture's own";
}

TEST(StandInLimitsTest, KeysChangeOnlyOnceADecisionInterval)
{
    const struct
    {
        float intervalMs;
        float frameMs;
        const char* due; // per frame, from the first
    } cases[] = {
        {0.0f, 50.0f, "yyyyyy"},   {100.0f, 50.0f, "ynynyn"},  {150.0f, 50.0f, "ynnynn"},
        {150.0f, 40.0f, "ynnnyn"}, {100.0f, 120.0f, "yyyyyy"},
    };
    for (const auto& c : cases)
    {
        StandInHands hands;
        hands.SetInterval(c.intervalMs);
        std::string due;
        for (int frame = 0; frame < 6; ++frame)
        {
            const bool now = hands.Due(c.frameMs);
            due += now ? 'y' : 'n';
            if (now)
                hands.Hold(StandInKeys());
        }
        EXPECT_EQ(due, c.due) << c.intervalMs << " ms interval, " << c.frameMs << " ms frames";
    }
}

TEST(StandInLimitsTest, ReleasedHandsHoldNothingAndDecideAtOnce)
{
    StandInHands hands;
    hands.SetInterval(150.0f);
    ASSERT_TRUE(hands.Due(50.0f));
    StandInKeys keys;
    keys.Press(KEY_Accelerate);
    hands.Hold(keys);
    EXPECT_FALSE(hands.Due(50.0f));
    hands.Release();
    EXPECT_FALSE(hands.Held().Held(KEY_Accelerate));
    EXPECT_TRUE(hands.Due(50.0f));
    EXPECT_EQ(hands.SinceDecisionMs(), 50.0f);
}
} // namespace
