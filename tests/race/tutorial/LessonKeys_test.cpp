// The lessons' keys as a player presses them, through the input layer's
// null back-end and the race loop on the demo's driving lesson: an action
// counts while one of its keys is down, whatever else the player holds.
// A player drives with the accelerator down while steering and braking,
// and the panel's T is pressed with a hand on Q, W, E or R.
#include "engine/QV7_FrameManager.h"
#include "platform/input/script/InputScript.h"
#include "race/session/RaceLoop.h"
#include "tests/race/tutorial/LessonPlay.h"

#include <deque>
#include <string>
#include <vector>

namespace
{
using lessonplay::kFrameMs;

int Key(const char* name)
{
    return input::script::KeyCodeByName(name);
}

class LessonKeysTest : public lessonplay::LessonFixture
{
  protected:
    // Each instruction panel is closed with T (released, then pressed);
    // the race's frames take their keys from the queue, then none.
    void SetUp() override
    {
        LessonFixture::SetUp();
        play.hands = [this](input::null::NullInputState& state, const QV7_Tutorial& tutorial)
        {
            if (tutorial.panelRequest)
            {
                if (++panelFrames % 2 == 0)
                    state.PressKey(QV7_Tutorial::kPanelKey);
                return;
            }
            if (queued.empty())
                return;
            for (int code : queued.front())
                state.PressKey(code);
            queued.pop_front();
        };
    }
    void TearDown() override
    {
        race.reset();
        LessonFixture::TearDown();
    }
    void StartDrivingLesson()
    {
        session = Start(1, 0);
        ASSERT_NE(session, nullptr);
        g_frameManager->m_LastFrameMs = 0.0f;
        race = std::make_unique<RaceLoop>(*session);
        RunFrames(4); // the first panel, opened and closed
        ASSERT_EQ(play.panelsOpened, 1);
        ASSERT_EQ(session->tutorial->panelRequest, 0);
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_EQ(race->Frame(), RaceLoop::CONTINUE);
            g_frameManager->m_LastFrameMs = kFrameMs;
        }
    }
    // Frames of the race until the queue is empty, and two more.
    void PlayQueued()
    {
        for (int guard = 0; !queued.empty() && guard < 200; ++guard)
            RunFrames(1);
        RunFrames(2);
    }

    QV7_MapSystem* session = nullptr;
    std::unique_ptr<RaceLoop> race;
    std::deque<std::vector<int>> queued;
    int panelFrames = 0;
};

TEST_F(LessonKeysTest, TheFirstStepCountsSteeringAndBrakingWhileTheAcceleratorIsHeld)
{
    StartDrivingLesson();
    const int up = Key("UP");
    for (const char* other : {"RIGHT", "LEFT", "DOWN"})
    {
        queued.push_back({up});
        queued.push_back({up, Key(other)});
    }
    queued.push_back({up});
    PlayQueued();
    EXPECT_EQ(session->tutorial->step, 1) << "each of the four driving keys was pressed, Up held throughout";
    EXPECT_EQ(play.panelsOpened, 2) << "the second step's panel";
}

TEST_F(LessonKeysTest, TOpensThePanelWhileQWEOrRIsHeld)
{
    StartDrivingLesson();
    for (const char* held : {"Q", "W", "E", "R"})
    {
        SCOPED_TRACE(held);
        const int opened = play.panelsOpened;
        const int key = Key(held);
        queued = {{key}, {key}, {key, QV7_Tutorial::kPanelKey}, {key}, {}, {}};
        PlayQueued();
        EXPECT_EQ(play.panelsOpened, opened + 1);
        EXPECT_EQ(session->tutorial->panelRequest, 0) << "closed again with T";
    }
}
} // namespace
