// The pilot's figure on the profile page, on the screen-loop harness over the
// demo data (null back-ends): the page is shown and left, a race on the same
// figure is loaded with the race's own wiring and its driver steers (which
// rewrites the figure's shared controller), and the page is shown again. The
// figure must have its own two animations back and move, and the mouse over
// it must cross-fade to the move animation from its start, the idle one
// holding still meanwhile.
#include "figures/AnimatedMesh.h"
#include "gui/QV7_MenuManager.h"
#include "menus/PlayerModelPreview.h"
#include "menus/QV7_ProfilePages.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/physics/QV7_Buggy.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceWiring.h"
#include "tests/gui/ScreenLoopHarness.h"
#include "tests/menus/QuickRace.h"
#include "tools/demo/DemoData.h"
#include "tools/demo/DemoMenus.h"
#include "world/QV7_MapsSort.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace screentest;

namespace
{
const char* const kIdleTrigger = "TRIG_PLAYERM_MENU_IDLE";
const char* const kMoveTrigger = "TRIG_PLAYERM_MENU_MOVE";

// One frame of the figure as the page left it.
struct FigureFrame
{
    std::string sets[2];
    D3DXTRACK_DESC tracks[2] = {};
    std::vector<D3DXMATRIX> bones;
};

struct Watched
{
    bool recording = false;
    std::vector<FigureFrame> frames;
};
Watched g_watched;

AnimatedMesh* MenuFigure()
{
    const TriggerRecord* idle = g_itemDatabase ? g_itemDatabase->figures.FindTrigger(kIdleTrigger) : nullptr;
    return idle ? idle->m_AnimatedMesh : nullptr;
}

std::string SetOnTrack(ID3DXAnimationController& controller, UINT track)
{
    ID3DXAnimationSet* set = nullptr;
    controller.GetTrackAnimationSet(track, &set);
    if (!set)
        return "";
    std::string name = set->GetName();
    set->Release();
    return name;
}

std::string SetOfTrigger(const char* trigger)
{
    const TriggerRecord* record = g_itemDatabase->figures.FindTrigger(trigger);
    return record ? record->m_AnimationSetName : "";
}

void Watch()
{
    AnimatedMesh* figure = MenuFigure();
    MenuPage* page = g_menuManager ? g_menuManager->CurrentPage() : nullptr;
    if (!g_watched.recording || !figure || !figure->m_Controller || !page ||
        std::string(page->m_Id) != "ID_PROFILE")
        return;
    FigureFrame frame;
    for (UINT track = 0; track < 2; ++track)
    {
        frame.sets[track] = SetOnTrack(*figure->m_Controller, track);
        figure->m_Controller->GetTrackDesc(track, &frame.tracks[track]);
    }
    for (D3DXMATRIX* bone : figure->m_BoneMatrices)
        frame.bones.push_back(*bone);
    g_watched.frames.push_back(frame);
}

const MenuControlRecord& DemoControl(const std::string& pageId, const std::string& controlId)
{
    static const MenuFileRecord file = DemoMenuFile();
    for (const MenuPageRecord& page : file.pages)
        for (const MenuControlRecord& control : page.controls)
            if (page.id == pageId && control.id == controlId)
                return control;
    static const MenuControlRecord none;
    ADD_FAILURE() << "no control " << controlId;
    return none;
}

std::vector<ScriptedFrame> FramesAt(int count, float x, float y)
{
    ScriptedFrame frame;
    frame.x = x;
    frame.y = y;
    frame.ms = 50;
    return std::vector<ScriptedFrame>(size_t(count), frame);
}

std::vector<ScriptedFrame> ClickOn(const std::string& controlId)
{
    const MenuControlRecord& c = DemoControl("ID_PROFILE", controlId);
    return ClickAt(float(c.left + c.right) / 2.0f, float(c.top + c.bottom) / 2.0f);
}

bool SamePose(const FigureFrame& a, const FigureFrame& b)
{
    return a.bones.size() == b.bones.size() &&
           std::memcmp(a.bones.data(), b.bones.data(), a.bones.size() * sizeof(D3DXMATRIX)) == 0;
}

// What a race does to the figure of its player: binds the driver and steers.
void RaceOnTheSameFigure()
{
    QV7_MapSystem* session =
        QV7_MapSystem::Load(0, quickrace::kIsland, 0, quickrace::IslandRecord(), RACE_MODE_QUICK_RACE, 0);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->playerRacer->driverAnimation.figure, MenuFigure())
        << "the race drives the page's figure";
    for (int frame = 0; frame < 20; ++frame)
        session->playerRacer->driverAnimation.Animate(0.3f, 50.0f);
    QV7_MapSystem::EndSession(session);
}

TEST(ProfileFigure, AfterARaceTheFigureHasItsOwnAnimationsBackMovesAndCrossFadesFromTheMoveStart)
{
    ScreenLoopHarness harness;
    ASSERT_TRUE(WriteDemoData(harness.DataDir()));
    auto items = std::make_unique<QV7_ItemDatabase>();
    auto maps = std::make_unique<QV7_MapsSort>();
    auto profiles = std::make_unique<QV7_Profiles>();
    ProfileRecord* pilot = profiles->currentProfile = profiles->AddProfile();
    pilot->gender = 1;
    auto menus = std::make_unique<QV7_MenuManager>();
    menus->m_ItemTextureIds = items->TextureIdArray();
    menus->m_ItemTextureIdCount = items->TextureIdCount();
    ASSERT_NE(MenuFigure(), nullptr);
    harness.SetFrameObserver(&Watch);
    const MenuControlRecord& picture = DemoControl("ID_PROFILE", "IDPLAYERMODEL");
    const float overX = float(picture.left + picture.right) / 2.0f;
    const float overY = float(picture.top + picture.bottom) / 2.0f;

    // The page shown with the figure, then left.
    harness.Queue(FramesAt(30, 790.0f, 590.0f));
    harness.Queue(ClickOn("IDBACK"));
    harness.Queue(FramesAt(30, 790.0f, 590.0f));
    RunProfilePage(255.0f);
    // The island's loading pages take frames of their own.
    harness.Queue(FramesAt(300, 790.0f, 590.0f));
    RaceOnTheSameFigure();

    // Back on the page: two seconds away from the figure, then three with the mouse on it.
    g_watched = Watched();
    g_watched.recording = true;
    harness.Queue(FramesAt(40, 790.0f, 590.0f));
    harness.Queue(FramesAt(60, overX, overY));
    harness.CloseAfterScript();
    RunProfilePage(255.0f);

    const std::vector<FigureFrame>& frames = g_watched.frames;
    ASSERT_GT(frames.size(), 90u);
    // The page's own animations on its two tracks from its first draw on
    // (the first frame is read before it).
    size_t drawn = 0;
    while (drawn < frames.size() && frames[drawn].sets[0] != SetOfTrigger(kIdleTrigger))
        ++drawn;
    EXPECT_LE(drawn, 2u);
    for (size_t i = drawn; i < frames.size(); ++i)
    {
        ASSERT_EQ(frames[i].sets[0], SetOfTrigger(kIdleTrigger)) << i;
        ASSERT_EQ(frames[i].sets[1], SetOfTrigger(kMoveTrigger)) << i;
    }
    // It moves: the idle animation runs and the pose changes over frames.
    EXPECT_EQ(frames[10].tracks[0].Speed, 1.0f);
    EXPECT_GT(frames[30].tracks[0].Position, frames[10].tracks[0].Position);
    EXPECT_FALSE(SamePose(frames[10], frames[30]));

    // The mouse on it: the move animation comes in from its start while the idle one holds still.
    size_t fadeStart = 0;
    for (size_t i = 30; i < frames.size() && !fadeStart; ++i)
        if (frames[i].tracks[1].Weight > 0.0f)
            fadeStart = i;
    ASSERT_GT(fadeStart, 0u);
    EXPECT_LE(frames[fadeStart].tracks[1].Position, 0.1 + 1e-6); // two 50 ms frames in
    EXPECT_EQ(frames[fadeStart].tracks[0].Speed, 0.0f);
    const FigureFrame& last = frames.back();
    EXPECT_EQ(last.tracks[1].Weight, 1.0f);
    EXPECT_EQ(last.tracks[0].Weight, 0.0f);
    EXPECT_EQ(last.tracks[0].Speed, 1.0f) << "the idle track gets its speed back when the fade ends";
}
} // namespace
