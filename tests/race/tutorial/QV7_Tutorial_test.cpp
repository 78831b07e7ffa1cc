// The tutorial's lessons on real racers of a physics group without a screen:
// scripted keys, a fake clock, texts with their key places and a panel that
// closes as soon as it is opened.
#include "race/tutorial/QV7_Tutorial.h"

#include "effects/QV7_EffectsListMap.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_ListBox.h"
#include "media/KeyNames.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/track/QV7_Checkpoint.h"
#include "tests/gui/ScreenLoopHarness.h"
#include "tests/race/drivers/RacerTestSupport.h"
#include "tools/demo/DemoFonts.h"
#include "tools/demo/DemoLanguage.h"
#include "tools/demo/DemoMenus.h"
#include "tools/demo/DemoPictures.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <memory>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// The one key the scripted hooks report as down; -1 means none. Frame sets it before the lesson's
// frame and puts it back to -1 after, so a key stays down for exactly one frame unless it is
// passed again.
InputCode g_pressed = -1;
// Counts runPanel calls; Start expects exactly one, the first step's panel, after its opening
// frame.
int g_panelsShown = 0;
// When not empty, Text returns this for every entry in place of the numbered format.
std::string g_textOverride;

// The first binding of each action, indexed by the KeyAction value; tests press kBindings[action]
// to make the lesson see that action.
constexpr InputCode kBindings[KEY_ACTION_COUNT] = {19, 57, 200, 208, 203, 205, 29, 42, 31, 2, 3, 4, 5, 6, 36};

// Only the scripted key is down. The code >= 0 check keeps an unbound -1 binding from matching the
// "nothing pressed" value of g_pressed.
bool Down(InputCode code)
{
    return code >= 0 && code == g_pressed;
}

// Stands in for both the axis and the POV hooks, so no axis or hat ever counts as pressed.
InputCode NoCode()
{
    return -1;
}

// Only slot 0 of an action has a code; every other slot answers -1, so each action has one key.
InputCode Binding(KeyAction action, int which)
{
    return which == 0 ? kBindings[action] : -1;
}

// Gives each entry four key places, e.g. entry 12 gives "Entry 12: %s %s %s %s". The static string
// keeps the returned pointer valid only until the next call.
const char* Text(int entry)
{
    static std::string text;
    text = g_textOverride.empty() ? "Entry " + std::to_string(entry) + ": %s %s %s %s" : g_textOverride;
    return text.c_str();
}

// Only counts. It returns at once, so a panel is opened and closed within the frame that asked for
// it.
void ClosingPanel(QV7_Tutorial&)
{
    ++g_panelsShown;
}

class TutorialTest : public racertest::RacerGroupTest
{
  protected:
    // The hooks read the globals below, which outlive each test, so those are reset here. Two
    // checkpoints 1000 units apart on x link to each other in a ring, with the finish at the
    // first.
    void SetUp() override
    {
        RacerGroupTest::SetUp();
        TutorialHooks& hooks = tutorial.hooks;
        hooks.keyDown = &Down;
        hooks.movedAxisCode = &NoCode;
        hooks.povCode = &NoCode;
        hooks.binding = &Binding;
        hooks.text = &Text;
        hooks.runPanel = &ClosingPanel;
        g_pressed = -1;
        g_panelsShown = 0;
        g_textOverride.clear();
        for (int i = 0; i < 2; ++i)
        {
            CheckpointRecord* record = checkpoints.checkpoints.Add();
            record->markers.push_back({1000.0f * float(i), 0.0f, 0.0f, 0.0f});
        }
        // The mutual next pointers close the ring, so advancing past checkpoint 1 leads back to
        // checkpoint 0.
        checkpoints.checkpoints[0]->next = checkpoints.checkpoints[1];
        checkpoints.checkpoints[1]->next = checkpoints.checkpoints[0];
        checkpoints.finish = checkpoints.checkpoints[0];
    }

    // Lesson on a group holding the player's racer.
    void Start(int lesson, int racers = 1)
    {
        // The player's racer is added first, with false where the extra racers pass true.
        player = &AddRacer(1, false);
        for (int i = 1; i < racers; ++i)
            AddRacer(1, true);
        tutorial.session.lesson = lesson;
        tutorial.session.group = &group;
        tutorial.session.player = player;
        tutorial.session.checkpoints = &checkpoints;
        tutorial.session.effects = &effects;
        tutorial.session.won = &won;
        tutorial.session.countdown = &countdown;
        // The tutorial gets the fixture's five flags; the equipment test later expects every one
        // to be 1.
        tutorial.session.releaseFlags = releaseFlags;
        tutorial.Setup(nullptr, nullptr, nullptr, nullptr, nullptr);
        // A zero-length frame is enough for the lesson to ask for its first panel.
        Frame(0.0f); // the first panel
        ASSERT_EQ(g_panelsShown, 1);
    }
    // Update and then HandleRequests both see the same scripted key. Clearing it afterwards makes
    // the next frame a release, which the T-latch tests rely on.
    void Frame(float ms, InputCode key = -1)
    {
        g_pressed = key;
        tutorial.Update(ms);
        tutorial.HandleRequests();
        g_pressed = -1;
    }
    // Frames of 100 ms until ms have passed.
    void Wait(float ms)
    {
        // Whole 100 ms frames while t < ms: Wait(900) runs 9 frames. Wait(950) would run 10
        // frames, 1000 ms, because it rounds up to whole frames.
        for (float t = 0.0f; t < ms; t += 100.0f)
            Frame(100.0f);
    }

    // The session points at won and countdown, so tests read the lesson's results straight from
    // these fields.
    QV7_Checkpoint checkpoints;
    QV7_EffectsListMap effects;
    QV7_Tutorial tutorial;
    QV7_Buggy* player = nullptr;
    int won = 0;
    float countdown = 0.0f;
    int releaseFlags[5] = {};
};

TEST_F(TutorialTest, DrivingLessonStepsThroughKeysCheckpointsRespawnAndALapToTheWon)
{
    Start(0);
    // Only three of the four driving keys are pressed here, each for one 16 ms frame.
    for (KeyAction action : {KEY_SteerRight, KEY_SteerLeft, KEY_Accelerate})
        Frame(16.0f, kBindings[action]);
    EXPECT_EQ(tutorial.step, 0) << "three of the four keys are not enough";
    Frame(16.0f, kBindings[KEY_Reverse]);
    EXPECT_EQ(tutorial.step, 1);
    EXPECT_EQ(g_panelsShown, 2);
    // Entering step 1 asks for a respawn, which puts the player at checkpoint 0.
    EXPECT_EQ(PlayerControllerOf(*player)->respawnRequested, 1);
    EXPECT_EQ(player->currentCheckpoint, checkpoints.checkpoints[0]);

    // Respawn is pressed before any checkpoint is passed.
    Frame(16.0f, kBindings[KEY_Respawn]);
    EXPECT_EQ(tutorial.delay, 0.0f) << "respawn counts only after the first checkpoint";
    player->checkpointsPassed = 1;
    // After one checkpoint, respawn starts a delay. 900 ms later the step is still 1; after 200 ms
    // more (1100 in all) the 1000 ms have run out and step 2 begins. The player is then at
    // checkpoint 1, and the count of checkpoints passed is left at 1.
    Frame(16.0f, kBindings[KEY_Respawn]);
    Wait(900.0f);
    EXPECT_EQ(tutorial.step, 1) << "the confirmation waits 1000 ms";
    Wait(200.0f);
    EXPECT_EQ(tutorial.step, 2);
    EXPECT_EQ(player->currentCheckpoint, checkpoints.checkpoints[1]);
    EXPECT_EQ(player->checkpointsPassed, 1);

    player->checkpointsPassed = 2;
    // The hand-brake counts after the second checkpoint and, like the respawn, moves the step on
    // after its delay: 1100 ms are waited.
    Frame(16.0f, kBindings[KEY_HandBrake]);
    Wait(1100.0f);
    EXPECT_EQ(tutorial.step, 3);

    const int panels = g_panelsShown;
    // A lap counter of 2 ends the lap and moves the lesson to step 4. Its panel opens one frame
    // later, and won is set one frame after that.
    player->lapCounter = 2;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 4);
    EXPECT_EQ(g_panelsShown, panels) << "the end step opens its own panel";
    Frame(16.0f);
    EXPECT_EQ(g_panelsShown, panels + 1);
    EXPECT_EQ(won, 0);
    Frame(16.0f);
    EXPECT_EQ(tutorial.finished, 1);
    EXPECT_EQ(won, 1);
}

// One row of the target table: the step and hit count to set up, the elapsed time to jump to, and
// the step expected afterwards.
struct TargetCase
{
    const char* name;
    int step;
    int hits;
    float atMs;
    int expectedStep;
};

TEST_F(TutorialTest, TargetLessonTimeLimitsAgainstHitCounts)
{
    const TargetCase cases[] = {
        {"ten hits before 90 s pass after the delay", 1, 10, 30000.0f, 2},
        {"nine hits at 90 s retry at once", 1, 9, 90100.0f, 4},
        {"27 hits before 180 s win", 2, 27, 60000.0f, 3},
        {"26 hits at 180 s retry", 2, 26, 180100.0f, 5},
    };
    Start(1);
    // Thirty targets, enough for the 27 distinct hits of the last case; owned keeps them alive
    // while tutorial.targets holds raw pointers.
    std::vector<std::unique_ptr<StaticObjectInstance>> owned;
    for (int i = 0; i < 30; ++i)
    {
        owned.push_back(std::make_unique<StaticObjectInstance>());
        tutorial.targets.push_back(owned.back().get());
    }
    for (const TargetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case starts from a clean step, with no hits, no delay and no lockout, and every
        // target lit again.
        tutorial.step = c.step;
        tutorial.elapsed = 0.0f;
        tutorial.targetCount = 0;
        tutorial.delay = 0.0f;
        tutorial.delayDone = 0;
        tutorial.targetLockout = 0.0f;
        for (StaticObjectInstance* target : tutorial.targets)
            target->dark = 0;
        for (int i = 0; i < c.hits; ++i)
            EXPECT_TRUE(tutorial.CountTargetHit(tutorial.targets[size_t(i)], 0));
        tutorial.elapsed = c.atMs;
        Frame(10.0f);
        // A pass waits for the 1000 ms delay before the step changes, while a failure changes it
        // in the same frame.
        if (c.expectedStep == 2 || c.expectedStep == 3)
        {
            EXPECT_EQ(tutorial.step, c.step) << "a pass waits for its delay";
            Wait(1000.0f);
        }
        EXPECT_EQ(tutorial.step, c.expectedStep);
        // Either way the hit count is cleared and the targets are lit again.
        EXPECT_EQ(tutorial.targetCount, 0);
        EXPECT_EQ(tutorial.targets[0]->dark, 0);
    }
    // The retry panel sends the player back to the step it failed.
    Frame(10.0f);
    Frame(10.0f);
    EXPECT_EQ(tutorial.step, 2);
}

TEST_F(TutorialTest, TargetsCountOncePerStepByKindAndNotRightAfterAStageChange)
{
    Start(1);
    StaticObjectInstance a, b;
    tutorial.targets = {&a, &b};
    EXPECT_FALSE(tutorial.CountTargetHit(&a, 1)) << "step 0 takes only kind 0";
    EXPECT_TRUE(tutorial.CountTargetHit(&a, 0));
    // The first hit darkens a, and a dark target is refused until the step changes.
    EXPECT_FALSE(tutorial.CountTargetHit(&a, 0)) << "a darkened target is counted once";
    EXPECT_EQ(tutorial.targetCount, 1);
    // One hit is enough for step 0. After its delay, step 1 begins and a is lit again.
    Wait(1100.0f);
    ASSERT_EQ(tutorial.step, 1);
    EXPECT_EQ(a.dark, 0);
    EXPECT_FALSE(tutorial.CountTargetHit(&b, 1)) << "locked out for 1000 ms after the change";
    // The 1000 ms lockout after the step change has run out, so kind 1 now counts in step 1.
    Wait(1000.0f);
    EXPECT_TRUE(tutorial.CountTargetHit(&b, 1));
    EXPECT_FALSE(tutorial.CountTargetHit(&a, 2)) << "kind 2 only from step 2";
    tutorial.session.lesson = 0;
    EXPECT_FALSE(tutorial.CountTargetHit(&a, 0)) << "only the target lesson counts";
}

// What a shot hands over counts only when it is a tag of the island's own
// scenery that marks a target: plain scenery, or anything else, never.
TEST_F(TutorialTest, OnlyAStruckTargetsTagCounts)
{
    Start(1);
    // Tag surfaceClass 0 marks the target and -1 plain scenery. The count goes through the
    // island's scenery tags, not through the instances directly.
    QV7_Mesh_StaticObjects scenery;
    StaticObjectInstance target, rock;
    for (StaticObjectInstance* instance : {&target, &rock})
    {
        scenery.m_GeomTags.push_back(std::make_unique<StaticGeomTag>());
        scenery.m_GeomTags.back()->instance = instance;
        scenery.m_GeomTags.back()->surfaceClass = instance == &target ? 0 : -1;
    }
    tutorial.session.scenery = &scenery;
    int notScenery = 0;
    // A pointer that is not one of the scenery's tags, the rock's tag and null all leave the count
    // at 0.
    EXPECT_FALSE(tutorial.CountStruckScenery(&notScenery));
    EXPECT_FALSE(tutorial.CountStruckScenery(scenery.m_GeomTags[1].get()));
    EXPECT_FALSE(tutorial.CountStruckScenery(nullptr));
    EXPECT_EQ(tutorial.targetCount, 0);
    EXPECT_TRUE(tutorial.CountStruckScenery(scenery.m_GeomTags[0].get()));
    EXPECT_EQ(tutorial.targetCount, 1);
    EXPECT_EQ(target.dark, 1);
    // The scenery is local to this test, so the session's pointer to it is cleared before it goes
    // out of scope.
    tutorial.session.scenery = nullptr;
}

TEST_F(TutorialTest, EquipmentLessonAddsItsOpponentAndRestartsRemoveItOnce)
{
    Start(2);
    // The opponent the lesson adds is built like the others.
    group.buildRacer = [](QV7_PhysicsGroup&, QV7_Buggy& racer, int)
    { QV7_Buggy::BuildFromDefinition(*racertest::DemoModel(1), nullptr, racer); };
    // The counts before the opponent exists; Reset must bring every one of them back.
    const size_t geoms = group.geoms.size(), bodies = group.bodies.size();
    const int buggies = g_buggyCount;
    // Step 0 passes when the shield is raised and then lowered, and step 1 when a jammer wave
    // rises and ends.
    player->Weapons().shieldOpen = 100.0f;
    Frame(16.0f);
    player->Weapons().shieldOpen = 0.0f;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 1);
    player->Weapons().jammerWave = 10.0f;
    Frame(16.0f);
    player->Weapons().jammerWave = 0.0f;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 2);
    EXPECT_EQ(tutorial.countdownEnabled, 0);
    // Step 2 ends after about 2 s of turbo burning, which Wait(2100) covers. The lesson then adds
    // one opponent, sets the countdown to 4000 and turns the countdown on.
    PlayerControllerOf(*player)->turboBurning = 1;
    PlayerControllerOf(*player)->turboMax = 50.0f;
    Wait(2100.0f);
    EXPECT_EQ(tutorial.step, 3);
    EXPECT_EQ(PlayerControllerOf(*player)->turbo, 50.0f) << "the turbo is refilled all through step 2";
    ASSERT_EQ(group.racers.count, 2);
    EXPECT_EQ(g_buggyCount, buggies + 1);
    EXPECT_EQ(countdown, 4000.0f);
    for (int flag : releaseFlags)
        EXPECT_EQ(flag, 1) << "the countdown runs only while a grid line is held";
    EXPECT_EQ(tutorial.countdownEnabled, 1);

    // The opponent's row of effects goes with it.
    EffectInstance* exhaust = effects.m_Instances.Add();
    effects.m_RacerEffects[1][0] = exhaust;
    EffectInstance* owned = effects.m_Instances.Add();
    owned->m_Owner = group.racers[1];
    tutorial.Reset();
    EXPECT_EQ(group.racers.count, 1);
    EXPECT_EQ(g_buggyCount, buggies);
    EXPECT_EQ(group.geoms.size(), geoms);
    EXPECT_EQ(group.bodies.size(), bodies);
    EXPECT_EQ(effects.m_RacerEffects[1][0], nullptr);
    EXPECT_EQ(effects.m_Instances.count, 0);
    EXPECT_EQ(tutorial.step, 0);
    // With the opponent already gone, the buggy count does not drop again.
    tutorial.Reset();
    EXPECT_EQ(g_buggyCount, buggies) << "a second reset has nothing left to remove";
}

TEST_F(TutorialTest, EquipmentFightStepsWithOrWithoutTheirOpponent)
{
    Start(2);
    // Step 3 is set by hand with no opponent in the group.
    tutorial.step = 3;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 3) << "no opponent: nothing to watch, nothing read";
    QV7_Buggy& opponent = AddRacer(1, true);
    tutorial.step = 4;
    // An opponent finishing its lap in step 4 moves the lesson to step 7. Its panel follows, and
    // then the lesson restarts step 4 from a 4000 ms countdown.
    opponent.lapCounter = 2;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 7);
    countdown = 0.0f;
    Frame(16.0f); // its panel
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 4);
    EXPECT_EQ(countdown, 4000.0f);
    // The player finishing first gives step 5, and won is set two frames later.
    player->lapCounter = 2;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 5);
    Frame(16.0f);
    Frame(16.0f);
    EXPECT_EQ(won, 1);
}

TEST_F(TutorialTest, RaceLessonSecondPlaceRetriesFromTheGridFirstPlaceWins)
{
    // Four racers, so the player races three opponents.
    Start(3, 4);
    EXPECT_EQ(tutorial.countdownEnabled, 1);
    player->lapCounter = 3;
    // The player finishes behind racer 1, which is second place, so step 2 is the retry.
    group.racers[1]->lapCounter = 4;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 2);
    Frame(16.0f); // the retry panel
    Frame(16.0f);
    // The restart puts the step back to 0, the countdown to 4000, and every racer's lap counter
    // back to 1.
    EXPECT_EQ(tutorial.step, 0);
    EXPECT_EQ(countdown, 4000.0f);
    for (QV7_Buggy* racer : group.racers)
        EXPECT_EQ(racer->lapCounter, 1);
    // Finishing ahead of the others, whose lap counters are 1, gives step 1 and then the win.
    player->lapCounter = 3;
    Frame(16.0f);
    EXPECT_EQ(tutorial.step, 1);
    Frame(16.0f);
    Frame(16.0f);
    EXPECT_EQ(won, 1);
}

TEST_F(TutorialTest, TOpensThePanelOnlyAfterARelease)
{
    Start(0);
    // The first T press opens a panel (the second of the test). Held into the next frame, it opens
    // nothing; after a released frame, T opens the third.
    Frame(16.0f, QV7_Tutorial::kPanelKey);
    EXPECT_EQ(g_panelsShown, 2);
    Frame(16.0f, QV7_Tutorial::kPanelKey);
    EXPECT_EQ(g_panelsShown, 2) << "T still held";
    Frame(16.0f);
    Frame(16.0f, QV7_Tutorial::kPanelKey);
    EXPECT_EQ(g_panelsShown, 3);
}

TEST_F(TutorialTest, PanelClosesOnTAfterAReleaseAndTheFinalOneOnAnyKeyAfterItsWait)
{
    Start(0);
    uint8_t keys[256] = {};
    // The test marks a key as down with 0x80 in the 256-entry key array.
    keys[QV7_Tutorial::kPanelKey] = 0x80;
    tutorial.panelLatch = 0;
    tutorial.OpenPanel(keys);
    EXPECT_FALSE(tutorial.PanelFrame(16.0f, keys)) << "the T that opened it";
    keys[QV7_Tutorial::kPanelKey] = 0;
    EXPECT_FALSE(tutorial.PanelFrame(16.0f, keys));
    keys[QV7_Tutorial::kPanelKey] = 0x80;
    EXPECT_TRUE(tutorial.PanelFrame(16.0f, keys));

    uint8_t none[256] = {};
    // The final panel closes on any key, but not within its 1.5 s wait. A key pressed at 1000 ms
    // and still held at 1600 ms does not close it; it closes on the frame after the key is let go.
    tutorial.finalPanel = 1;
    tutorial.OpenPanel(none);
    none[57] = 0x80;
    EXPECT_FALSE(tutorial.PanelFrame(1000.0f, none)) << "a key within 1.5 s";
    EXPECT_FALSE(tutorial.PanelFrame(600.0f, none)) << "still held, wait over";
    none[57] = 0;
    EXPECT_TRUE(tutorial.PanelFrame(16.0f, none));
    tutorial.finalPanel = 0;
    // An ordinary panel ignores any key but T, however long it has been open.
    tutorial.OpenPanel(none);
    none[57] = 0x80;
    EXPECT_FALSE(tutorial.PanelFrame(2000.0f, none)) << "a normal panel ignores other keys";
}

TEST(TutorialText, OnlyPercentSTokensTakeNamesBoundedAndTruncated)
{
    struct Case
    {
        const char* format;
        std::vector<const char*> names;
        std::string expected;
    };
    // Only %s takes a name, in order. A missing or null name becomes "?", extra names are dropped,
    // other % sequences including %% stay as they are, and a trailing % is kept.
    const Case cases[] = {
        {"Press %s then %s.", {"UP", "DOWN"}, "Press UP then DOWN."},
        {"%s %s %s", {"A"}, "A ? ?"},
        {"Only %s", {"A", "B", "C"}, "Only A"},
        {"100%% %d %n %x %s", {"K"}, "100%% %d %n %x K"},
        {"%s", {nullptr}, "?"},
        {"ends with %", {}, "ends with %"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QV7_Tutorial::FillKeyNames(c.format, c.names), c.expected) << c.format;
    // The output is capped at 1999 characters. It is cut both when the format alone (5000
    // characters) is too long and when two 3000-character names overflow it.
    const std::string longText(5000, 'x');
    EXPECT_EQ(QV7_Tutorial::FillKeyNames(longText.c_str(), {}).size(), 1999u);
    const std::string longName(3000, 'n');
    EXPECT_EQ(QV7_Tutorial::FillKeyNames("%s%s", {longName.c_str(), longName.c_str()}).size(), 1999u);
}

TEST_F(TutorialTest, InstructionTextsCarryTheFirstBindingsNames)
{
    Start(0);
    // Entry 0 has four places, and all are filled from the first bindings.
    EXPECT_EQ(tutorial.text, "Entry 0: UP LEFT RIGHT DOWN");
    tutorial.session.lesson = 2;
    tutorial.step = 1;
    // Lesson 2 step 1 uses entry 12, and only its first place gets a name; the remaining three
    // become "?".
    EXPECT_EQ(tutorial.InstructionText(), "Entry 12: KEY J ? ? ?");
    tutorial.session.lesson = 3;
    tutorial.step = 2;
    g_textOverride = "No keys here %s";
    EXPECT_EQ(tutorial.InstructionText(), "No keys here ?");
}

TEST(TutorialTimeLeft, MinutesAndSecondsNeverBelowZero)
{
    // Time left is limit minus elapsed, shown as m:ss with seconds cut down: 90000 - 84500 = 5500
    // ms gives 0:05, and 180000 - 59000 = 121000 gives 2:01. Time past the limit shows 0:00.
    EXPECT_EQ(QV7_Tutorial::TimeLeftText("Time left", 90000.0f, 0.0f), "Time left 1:30");
    EXPECT_EQ(QV7_Tutorial::TimeLeftText("Time left", 90000.0f, 84500.0f), "Time left 0:05");
    EXPECT_EQ(QV7_Tutorial::TimeLeftText("Time left", 180000.0f, 59000.0f), "Time left 2:01");
    EXPECT_EQ(QV7_Tutorial::TimeLeftText("T", 90000.0f, 95000.0f), "T 0:00");
}
} // namespace

namespace
{
int KeyPlaces(const std::string& text)
{
    int count = 0;
    // The search resumes two characters after each match, so each %s is counted once.
    for (size_t at = text.find("%s"); at != std::string::npos; at = text.find("%s", at + 2))
        ++count;
    return count;
}

TEST(TutorialText, TheDemoTextsHaveTheKeyPlacesTheLessonsFill)
{
    const LanguageGroups groups = DemoLanguageGroups();
    ASSERT_GE(groups.size(), 2u);
    ASSERT_EQ(groups[1].size(), 22u);
    // The number of key places each of the 22 demo lesson texts must have.
    const int places[22] = {4, 3, 2, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
    for (size_t i = 0; i < 22; ++i)
    {
        EXPECT_EQ(KeyPlaces(groups[1][i]), places[i]) << i;
        EXPECT_LT(groups[1][i].size(), 500u) << i;
        // A text contains '%' exactly when it has a key place, so no stray % reaches FillKeyNames.
        EXPECT_EQ(groups[1][i].find('%', 0) == std::string::npos ? 0 : 1, places[i] ? 1 : 0) << i;
    }
}

// The keyboard key with the longest name: bound to every action, it makes
// the longest text a panel can show.
InputCode LongestNamedKey()
{
    const KeyNameEntry* longest = &kKeyNames[0];
    // Only keyboard codes below 256 are considered. The strict > keeps the first of several names
    // of equal length.
    for (const KeyNameEntry& entry : kKeyNames)
        if (entry.code < 256 && std::strlen(entry.name) > std::strlen(longest->name))
            longest = &entry;
    return longest->code;
}

// Every demo text fits the demo panel's text list without scrolling, with
// the default keys and with the longest key name bound to every action.
TEST(TutorialText, TheDemoTextsFitTheDemoPanelWhateverKeysAreBound)
{
    screentest::ScreenLoopHarness h;
    ASSERT_TRUE(WriteDemoPictures(h.DataDir()));
    ASSERT_TRUE(WriteDemoFonts(h.DataDir()));
    ASSERT_TRUE(WriteDemoMenus(h.DataDir()));
    QV7_MenuManager menus;
    menus.m_CurrentPage = menus.FindPageIndex("ID_HUD");
    auto* list = dynamic_cast<QV7_Menu_List*>(menus.FindControl("IDTUTLISTBOX", kMenuAnyType));
    ASSERT_NE(list, nullptr);
    // The number of whole rows the list shows; more rows than this would need scrolling.
    const int rows = (list->m_Bottom - list->m_Top) / list->RowHeight();
    const LanguageGroups groups = DemoLanguageGroups();
    // Static, so the binding lambda can use it without capturing it.
    static const GameSettings defaults;
    const InputCode longest = LongestNamedKey();
    int texts = 0;
    // Every lesson and steps 0 to 7, once with the default keys and once with the longest name on
    // every action. Steps without text are skipped, and each pass must find 22 texts.
    for (bool longNames : {false, true})
        for (int lesson = 0; lesson < QV7_Tutorial::kLessonCount; ++lesson)
            for (int step = 0; step < 8; ++step)
            {
                QV7_Tutorial tutorial;
                // The returned pointers point into groups, which outlives every tutorial built in
                // this loop.
                tutorial.hooks.text = [&groups](int entry) { return groups[1][size_t(entry)].c_str(); };
                tutorial.hooks.binding = [longNames, longest](KeyAction action, int which)
                { return longNames ? longest : defaults.Keys[action][which]; };
                tutorial.session.lesson = lesson;
                tutorial.step = step;
                tutorial.textList = list;
                tutorial.BuildInstructionText();
                if (tutorial.text.empty())
                    continue;
                ++texts;
                EXPECT_LE(list->m_Rows.Count(), rows) << tutorial.text;
            }
    EXPECT_EQ(texts, 2 * 22);
}
} // namespace
