// The last lesson finished through the game's own flow on the demo data and
// the null back-ends: chosen on the simulator page (reached from the race
// type page), loaded, counted down and raced against its three opponents,
// the player's buggy carried from checkpoint to checkpoint and every
// instruction panel closed with its key. Finishing it unlocks the profile's
// last tutorial flag, saved at once, and leaves the simulator page for good:
// the race type page goes back to the garage instead of listing the lessons
// again.
#include "menus/QV7_RaceChoicePages.h"
#include "platform/input/null/NullInput.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "tests/menus/DemoCareerScreens.h"

#include <gtest/gtest.h>

namespace
{
class LastLesson : public DemoCareerScreens
{
  protected:
    void SetUp() override
    {
        DemoCareerScreens::SetUp();
        ProfileRecord& ada = *profiles->currentProfile;
        ada.tutorialOfferPending = 0;
        for (int lesson = 1; lesson < QV7_Tutorial::kLessonCount; ++lesson)
            ada.tutorialUnlocked[lesson] = 1;
        h.SetFrameObserver([this] { Observe(), Drive(); });
    }

    // T on every other frame while a panel stands over the race; otherwise
    // the buggy is carried on.
    void Drive()
    {
        QV7_MapSystem* race = g_mapSystem;
        if (!race || !race->loaded || !race->tutorial)
            return;
        if (race->tutorial->panelRequest)
        {
            if (++panelFrames % 2 == 0)
                input::null::State().PressKey(QV7_Tutorial::kPanelKey);
            return;
        }
        CarryToTheNextGate(*race);
    }

    int panelFrames = 0;
};

TEST_F(LastLesson, FinishingItUnlocksTheLastFlagAndLeavesTheSimulatorForTheGarage)
{
    Idle(40);
    Click("ID_INGAME_RACE", "IDSYMULATOR");
    Idle(40);
    Click("ID_INGAME_RACE_SIMULATOR", "IDRACE"); // the last lesson, current for this pilot
    RaceFrames(1500);
    h.CloseAfterScript();
    RunRaceTypePage();

    ASSERT_TRUE(Shown("ID_LOADING_GAME")) << "no lesson was started";
    EXPECT_EQ(profiles->currentProfile->tutorialUnlocked[QV7_Tutorial::kLessonCount], 1)
        << "the last lesson was not finished";
    EXPECT_FALSE(ShownAfter("ID_INGAME_RACE_SIMULATOR", "ID_LOADING_GAME"))
        << "the simulator page came back after the last lesson";
    EXPECT_TRUE(ShownAfter("ID_INGAME", "ID_LOADING_GAME")) << "the garage did not come back";

    profiles.reset();
    QV7_Profiles reread;
    reread.Load();
    ASSERT_EQ(reread.profiles.Count(), 1);
    EXPECT_EQ(reread.profiles[0]->tutorialUnlocked[QV7_Tutorial::kLessonCount], 1);
}
} // namespace
