// Filling and running the two end pages, and the session's entry points to them.
#include "race/session/QV7_ResultsPages.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_RenderSurface.h"
#include "engine/QV7_Screen2D.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Caption.h"
#include "media/QV7_Input.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/ProfileRecord.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceResults.h"
#include "framegate/QV7_FrameGate.h"
#include "world/MapRecord.h"
#include "world/QV7_MapsSort.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
// Key codes compared with GetPressedCode: Enter and the keypad's Enter.
constexpr int kEnter = 28;
constexpr int kPadEnter = 156;
// The time-trial page's controls sit a little up and left, its rows lower.
constexpr int kTimeTrialShift = -21;
// Rows move by the shift plus this drop, so they end at -21 across and -10 down.
constexpr int kTimeTrialRowDrop = 11;

ProfileRecord* CurrentProfile()
{
    return g_profiles ? g_profiles->currentProfile : nullptr;
}

// What racer index collected this race (the six per-racer currency counters).
int32_t CollectedItems(int racerIndex)
{
    // An index outside 0..5, or no profiles, counts as nothing collected.
    return g_profiles && racerIndex >= 0 && racerIndex < 6 ? g_profiles->words[racerIndex] : 0;
}

// The offset that centres the 800x600 design layout in the viewport; at 1024x768 it is 512-401=111
// across and 384-301=83 down, and with no device the assumed 800x600 gives -1 both ways.
int ScreenOffset(bool horizontal)
{
    D3DVIEWPORT9 viewport{0, 0, 800, 600, 0.0f, 1.0f};
    if (g_device)
        g_device->GetViewport(&viewport);
    return horizontal ? int(float(viewport.Width) * 0.5f - 401.0f)
                      : int(float(viewport.Height) * 0.5f - 301.0f);
}

// The control back at its design rectangle, moved for the screen and its group.
QV7_Menu_hWnd* Place(const std::string& id, int dx, int dy)
{
    // Each placement starts again from the design rectangle, so placing the same control twice
    // does not move it further; callers check g_menuManager before getting here.
    QV7_Menu_hWnd* control = g_menuManager->FindControl(id.c_str(), kMenuAnyType);
    if (!control)
        return nullptr;
    control->m_Left = control->m_DesignLeft + ScreenOffset(true) + dx;
    control->m_Right = control->m_DesignRight + ScreenOffset(true) + dx;
    control->m_Top = control->m_DesignTop + ScreenOffset(false) + dy;
    control->m_Bottom = control->m_DesignBottom + ScreenOffset(false) + dy;
    return control;
}

void SetText(const std::string& id, const std::string& text)
{
    // Only caption controls take text; snprintf cuts a long string to the caption's buffer and
    // always ends it with a terminator.
    if (auto* caption = dynamic_cast<QV7_Menu_Caption*>(g_menuManager->FindControl(id.c_str(), kMenuAnyType)))
        std::snprintf(caption->m_Text, sizeof caption->m_Text, "%s", text.c_str());
}

void SetVisible(const std::string& id, bool visible)
{
    if (QV7_Menu_hWnd* control = g_menuManager->FindControl(id.c_str(), kMenuAnyType))
        control->m_Visible = visible ? 1 : 0;
}

std::string Numbered(const char* prefix, int row)
{
    return prefix + std::to_string(row);
}

// The item count controls of the time-trial rows keep their odd seventh name.
std::string ItemsId(int row)
{
    // Row 3, for example, becomes "IDZEPHYRIONS3", while row 7 uses "IDZEPHYRION7".
    return row == 7 ? "IDZEPHYRION7" : Numbered("IDZEPHYRIONS", row);
}

void RecordRun(const ResultsRace& race, const QV7_Buggy& player)
{
    // The date comes from the race's now hook, so a test can fix it.
    QV7_ResultsPages::RecordBestTime(race.raceIndex, player, race.now());
}

void DrawFrozenPicture(const ResultsRace& race)
{
    // Nothing is drawn without a 2D screen or a frozen texture; otherwise the picture is stretched
    // over the whole viewport.
    if (!g_screen2D || !race.frozen || !race.frozen->m_Texture)
        return;
    D3DVIEWPORT9 viewport{0, 0, 800, 600, 0.0f, 1.0f};
    g_device->GetViewport(&viewport);
    g_screen2D->Begin2D();
    g_screen2D->DrawTexturedRect(0xFFFFFFFF, race.frozen->m_Texture, 0.0f, 0.0f, float(viewport.Width),
                                 float(viewport.Height));
    g_screen2D->End2D();
}

// One frame: the frozen picture, the page, and a fade over both when asked.
const char* EndPageFrame(ResultsRace& race, int fade)
{
    // After a device reset the frozen picture is rendered again before use, and the flag is
    // cleared so this happens once per reset.
    if (race.deviceReset && *race.deviceReset && race.redrawFrozen)
    {
        race.redrawFrozen(race);
        *race.deviceReset = 0;
    }
    g_menuManager->UpdateCurrentPage();
    g_frameManager->BeginFrame();
    // Order matters: the frozen picture goes down first, the page is rendered over it, and the
    // fade is drawn last so it covers both; a negative fade draws none.
    DrawFrozenPicture(race);
    const char* clicked = g_menuManager->RenderCurrentPage();
    if (fade >= 0 && g_screen2D)
    {
        g_screen2D->Begin2D();
        g_screen2D->DrawFade(fade);
        g_screen2D->End2D();
    }
    g_frameManager->EndFrame();
    return clicked;
}

// Until "IDOK", Enter or the end of the game; then the fade-out.
void RunEndPage(ResultsRace& race)
{
    if (!g_frameManager)
        return;
    for (;;)
    {
        // A quit from the frame gate leaves the wait; a skipped frame draws and polls nothing.
        const FrameResult gate = PumpFrame();
        if (gate == FRAME_QUIT)
            break;
        if (gate == FRAME_SKIP)
            continue;
        if (g_input)
            g_input->Poll();
        const char* clicked = EndPageFrame(race, -1);
        const int pressed = g_input ? g_input->GetPressedCode() : -1;
        if ((clicked && std::strcmp(clicked, "IDOK") == 0) || pressed == kEnter || pressed == kPadEnter)
            break;
    }
    // The cursor is hidden for the fade-out.
    g_menuManager->m_CursorFlag = 0;
    // The level falls 0.8 per millisecond from 255, about 319 ms in all; at 16 ms a frame it drops
    // 12.8 per frame, about 20 frames.
    for (float level = 255.0f; level > 0.0f;)
    {
        const FrameResult gate = PumpFrame();
        if (gate == FRAME_QUIT)
            return;
        if (gate == FRAME_SKIP)
            continue;
        if (g_input)
            g_input->Poll();
        EndPageFrame(race, int(level));
        level -= 0.8f * g_frameManager->m_LastFrameMs;
        if (g_frameManager->m_LastFrameMs <= 0.0f)
            level -= 0.8f; // a frame of 0 ms would never end the fade
    }
}

// The frozen picture is redrawn before the page is made current, and the cursor is shown for it.
void OpenPage(ResultsRace& race, const char* page)
{
    if (race.redrawFrozen)
        race.redrawFrozen(race);
    g_menuManager->m_CurrentPage = g_menuManager->FindPageIndex(page);
    g_menuManager->m_CursorFlag = 1;
}

QV7_Buggy* Racer(const ResultsRace& race, int index)
{
    // Null when there is no racer list or the index is past its count.
    return race.racers && index < race.racers->count ? race.racers->items[index] : nullptr;
}

std::string PilotName(const QV7_Buggy& racer)
{
    // Pilot records are looked up at indexInGroup - 1; without one the name falls back to "Pilot"
    // and the group index, and both forms get a leading space.
    const PilotRecord* pilot = g_mapsSort ? g_mapsSort->Pilot(racer.indexInGroup - 1) : nullptr;
    return " " + (pilot ? pilot->name : "Pilot " + std::to_string(racer.indexInGroup));
}

void FillTimeTrialRows(const BestTimeList& list)
{
    for (int row = 1; row <= RaceResults::kRows; ++row)
    {
        // Rows past the list's count are hidden; row r shows record r-1, its laps formatted by
        // RaceResults and its items as a number.
        const bool shown = row <= list.count;
        for (const std::string& id :
             {Numbered("IDDATE", row), Numbered("IDBESTT", row), Numbered("IDBESTTT", row), ItemsId(row)})
            SetVisible(id, shown);
        if (!shown)
            continue;
        const BestTimeRecord& record = *list.items[row - 1];
        SetText(Numbered("IDDATE", row), record.date);
        SetText(Numbered("IDBESTT", row), RaceResults::FormatLapTime(record.bestLap));
        SetText(Numbered("IDBESTTT", row), RaceResults::FormatLapTime(record.total));
        SetText(ItemsId(row), std::to_string(record.items));
    }
}

// The table's rows: the player, then every other racer, the first six sorted.
void FillRaceRows(const ResultsRace& race, ResultRow* rows, int racerCount)
{
    // Every row is reset first, so rows past the racer count stay default through the sort.
    for (int i = 0; i < RaceResults::kRows; ++i)
        rows[i] = ResultRow();
    const ProfileRecord* profile = CurrentProfile();
    // At most kRows racers are read; racerCount is the list's count, so Racer is never null here.
    for (int i = 0; i < racerCount && i < RaceResults::kRows; ++i)
    {
        const QV7_Buggy& racer = *Racer(race, i);
        // Row 0 is the player and takes the profile's name; each row carries its own collected
        // count from its racer index before the sort reorders them.
        const std::string name = i == 0 ? " " + std::string(profile ? profile->name : "") : PilotName(racer);
        rows[i] = RaceResults::RowOf(racer, name, CollectedItems(i));
    }
    RaceResults::SortResultRows(rows);
    for (int r = 0; r < RaceResults::kRows; ++r)
    {
        const int row = r + 1;
        // Rows at or past the racer count are blanked.
        const bool filled = r < racerCount;
        SetText(Numbered("IDPLAYER", row), filled ? rows[r].name : "");
        SetText(Numbered("IDBESTT", row), filled ? RaceResults::FormatLapTime(rows[r].bestLap) : "");
        SetText(Numbered("IDZEPHYR", row), filled ? std::to_string(rows[r].items) : "");
    }
}
} // namespace

void QV7_ResultsPages::FillTimeTrial(ResultsRace& race)
{
    if (!g_menuManager)
        return;
    // The page is opened and placed before the profile checks, so it still shows when there is no
    // profile or player.
    OpenPage(race, "ID_END_MENU_TIME");
    for (const char* id : {"IDRACER", "IDENDT", "IDOK"})
        Place(id, kTimeTrialShift, kTimeTrialShift);
    for (int row = 1; row <= RaceResults::kRows; ++row)
        for (const std::string& id :
             {Numbered("IDDATE", row), Numbered("IDBESTT", row), Numbered("IDBESTTT", row), ItemsId(row)})
            Place(id, kTimeTrialShift, kTimeTrialShift + kTimeTrialRowDrop);
    g_menuManager->BringControlToFront("IDENDT");
    ProfileRecord* profile = CurrentProfile();
    const QV7_Buggy* player = Racer(race, 0);
    if (!profile || !player)
        return;
    // The collected currency is paid before the run is recorded, and the rows are filled from the
    // record afterwards so the new run can appear in them.
    profile->money += CollectedItems(0);
    RecordRun(race, *player);
    // An index outside the profile's races records nothing and leaves the rows as they were.
    if (race.raceIndex >= 0 && race.raceIndex < PROFILE_RACE_COUNT)
        FillTimeTrialRows(profile->bestTimes[race.raceIndex]);
}

void QV7_ResultsPages::FillRace(ResultsRace& race)
{
    if (!g_menuManager)
        return;
    OpenPage(race, "ID_END_MENU");
    for (const char* id : {"IDSCORE", "IDHWND99368", "IDOK"})
        Place(id, 0, 0);
    for (int row = 1; row <= RaceResults::kRows; ++row)
        for (const char* prefix : {"IDPLAYER", "IDPOS", "IDBESTT", "IDZEPHYR", "IDWINB"})
            Place(Numbered(prefix, row), 0, 0);
    g_menuManager->BringControlToFront("IDHWND99368");
    // With no racers or no profile the page shows without its rows filled and nothing is paid.
    const int racerCount = race.racers ? race.racers->count : 0;
    ProfileRecord* profile = CurrentProfile();
    if (racerCount == 0 || !profile)
        return;
    ResultRow rows[RaceResults::kRows];
    FillRaceRows(race, rows, racerCount);
    profile->money += CollectedItems(0);
    const int position = RaceResults::PlayerPosition(*race.racers);
    // Winning only sets the copy's won flag; ShowRaceResults copies it back to the session.
    if (position == 1)
        race.won = 1;
    int32_t prizes[RaceResults::kRows];
    // Prizes depend on the mode and on alreadyWon; the player's position picks one, so position 2
    // adds prizes[1], and a position outside 1..kRows adds none.
    RaceResults::Prizes(race.mode, race.alreadyWon, prizes);
    if (position >= 1 && position <= RaceResults::kRows)
        profile->money += prizes[position - 1];
    // Every prize row is shown, whatever the number of racers.
    for (int row = 1; row <= RaceResults::kRows; ++row)
        SetText(Numbered("IDWINB", row), std::to_string(prizes[row - 1]));
    // Only a championship race records the player's best time here.
    if (race.mode == RACE_MODE_CHAMPIONSHIP)
        RecordRun(race, *Racer(race, 0));
}

void QV7_ResultsPages::Run(ResultsRace& race)
{
    if (g_menuManager)
        RunEndPage(race);
}

std::tm QV7_ResultsPages::LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct rather than a shared one.
    localtime_r(&now, &local);
    return local;
}

// ---- the session's end pages ----

namespace
{
// The results view copies the session's values and points back at the session; the captureless
// lambda becomes a plain function pointer that reaches the session through the race it is given.
ResultsRace RaceOf(QV7_MapSystem& session)
{
    ResultsRace race;
    race.racers = session.physicsGroup ? &session.physicsGroup->racers : nullptr;
    race.mode = session.mode;
    race.raceIndex = session.raceIndex;
    race.alreadyWon = session.alreadyWon;
    race.won = session.won;
    race.frozen = session.pauseSurface;
    race.deviceReset = &session.deviceReset;
    race.session = &session;
    race.redrawFrozen = [](ResultsRace& r) { QV7_MapSystem::RenderFrameNoHud(*r.session); };
    return race;
}
} // namespace

void QV7_ResultsPages::RecordBestTime(int raceIndex, const QV7_Buggy& player, const std::tm& date)
{
    ProfileRecord* profile = CurrentProfile();
    if (!profile || raceIndex < 0 || raceIndex >= PROFILE_RACE_COUNT)
        return;
    // Bad race indexes and a missing profile are ignored; the times are truncated to int32_t.
    RaceResults::RecordBestTime(profile->bestTimes[raceIndex], date, int32_t(player.bestLap),
                                int32_t(player.totalTime), CollectedItems(0));
}

void QV7_MapSystem::ShowTimeTrialResults(QV7_MapSystem* session)
{
    if (!session || !g_menuManager)
        return;
    ResultsRace race = RaceOf(*session);
    // The time-trial page changes no won flag, so nothing is copied back.
    QV7_ResultsPages::FillTimeTrial(race);
    QV7_ResultsPages::Run(race);
}

void QV7_MapSystem::ShowRaceResults(QV7_MapSystem* session)
{
    if (!session || !g_menuManager)
        return;
    ResultsRace race = RaceOf(*session);
    QV7_ResultsPages::FillRace(race);
    // Copied back before Run, so the session knows of a win while the page is still showing.
    session->won = race.won;
    QV7_ResultsPages::Run(race);
}
