/*
 * Lays out and draws the race HUD from the menu page "ID_HUD". Layout must run before Draw: it
 * finds each control, rebuilds its rectangle from the design one, moving it by the screen's growth
 * over 800x600 on the axes it is anchored to, and centres the notices, countdown and pause text.
 * The control pointers it stores are the state that every later draw reads. Each Draw opens one 2D
 * bracket for the meters, minimap, player panel with its bars and notice, texts, countdown step
 * and minimap dots. DrawTexts also writes the player's place back to the session.
 */
#include "race/session/RaceHud.h"

#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "engine/QV7_TextureList.h"
#include "gui/MenuControlText.h"
#include "gui/QV7_MenuManager.h"
#include "gui/QV7_Menu_Caption.h"
#include "gui/QV7_Menu_Picture.h"
#include "gui/QV7_Menu_TextField.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/ProfileRecord.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceRules.h"
#include "world/MapRecord.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The type argument FindControl takes to match a control of any type.
constexpr int kAnyType = 100;

QV7_Menu_hWnd* Find(const char* id)
{
    return g_menuManager ? g_menuManager->FindControl(id, kAnyType) : nullptr;
}

// Rebuilds the rectangle from the design one, so repeated layouts do not add up; at 1024x768 a
// control moved on both axes shifts 224 right and 168 down.
void Move(QV7_Menu_hWnd* control, int dx, int dy)
{
    if (!control)
        return;
    control->m_Left = control->m_DesignLeft + dx;
    control->m_Right = control->m_DesignRight + dx;
    control->m_Top = control->m_DesignTop + dy;
    control->m_Bottom = control->m_DesignBottom + dy;
}

// Keeps the design size and centres it on the screen; a 200x50 control on 1024x768 gets left 412,
// top 359, right 612, bottom 409.
void Centre(QV7_Menu_hWnd* control, int width, int height)
{
    if (!control)
        return;
    const int w = control->m_DesignRight - control->m_DesignLeft;
    const int h = control->m_DesignBottom - control->m_DesignTop;
    control->m_Left = width / 2 - w / 2;
    control->m_Top = height / 2 - h / 2;
    control->m_Right = control->m_Left + w;
    control->m_Bottom = control->m_Top + h;
}

void Show(QV7_Menu_hWnd* control)
{
    if (control)
        control->Draw(1);
}

// An empty list when there is no physics group; the player's racer is first.
std::vector<const QV7_Buggy*> Racers(const QV7_MapSystem& session)
{
    std::vector<const QV7_Buggy*> racers;
    if (session.physicsGroup)
        for (const QV7_Buggy* racer : session.physicsGroup->racers)
            racers.push_back(racer);
    return racers;
}

bool Tutorial(const QV7_MapSystem& session)
{
    return session.mode == RACE_MODE_TUTORIAL;
}
} // namespace

// FillBar gives a shorter top and, for pictures, a texture offset; the top is restored after
// drawing so the shortened bar never becomes the control's layout.
void DrawBar(QV7_Menu_hWnd* control, float current, float max)
{
    if (!control)
        return;
    const int top = control->m_Top;
    const race::BarFill fill = race::FillBar(control->m_Top, control->m_Bottom, current, max);
    control->m_Top = fill.top;
    auto* picture = dynamic_cast<QV7_Menu_Picture*>(control);
    if (picture)
        picture->m_VOffset = fill.vOffset;
    control->Draw(1);
    control->m_Top = top;
}

void RaceHud::Layout(int screenWidth, int screenHeight)
{
    if (!g_menuManager)
        return;
    page = g_menuManager->FindPageIndex("ID_HUD");
    // Without the page every control pointer keeps its old value.
    if (page < 0)
        return;
    // Controls are looked up with the HUD page made current, and the caller's page is put back at
    // the end.
    const int saved = g_menuManager->m_CurrentPage;
    g_menuManager->m_CurrentPage = page;
    // Bottom and right controls take dy and dx, so they keep their distance from those edges; the
    // minimap, lap and position move only across, the times only down, and the currency not at
    // all.
    const int dx = screenWidth - 800, dy = screenHeight - 600;
    struct Placed
    {
        QV7_Menu_hWnd** control;
        const char* id;
        int dx, dy;
    };
    const Placed placed[] = {
        {&meters, "IDHUDMETERS", dx, dy},      {&ammo, "IDAMMO", dx, dy},
        {&power, "IDPOWER", dx, dy},           {&shield, "IDSHIELD", dx, dy},
        {&turbo, "IDTURBO", dx, dy},           {&speed, "IDSPEED", dx, dy},
        {&minimap, "IDMINIMAP", dx, 0},        {&lap, "IDLAP", dx, 0},
        {&position, "IDPOS", dx, 0},           {&bestTime, "IDBESTTIME", 0, dy},
        {&lapTime, "IDLAPTIME", 0, dy},        {&timeRemaining, "IDTIMEREMANING", 0, dy},
        {&currencyPicture, "IDHUDBALL", 0, 0}, {&currency, "IDZEPHYRIONS", 0, 0},
    };
    for (const Placed& p : placed)
    {
        *p.control = Find(p.id);
        Move(*p.control, p.dx, p.dy);
    }
    // Their order matches the flag order in DrawPlayerPanel, so flag i shows notice i.
    const char* const noticeIds[6] = {"IDTOTALL", "IDRESP", "IDWRONGCP", "IDDROWNED", "IDLOWP", "IDAMMOD"};
    for (int i = 0; i < 6; ++i)
        Centre(notices[i] = Find(noticeIds[i]), screenWidth, screenHeight);
    const char* const countdownIds[4] = {"ID3", "ID2", "ID1", "IDGO"};
    for (int i = 0; i < 4; ++i)
        Centre(countdown[i] = Find(countdownIds[i]), screenWidth, screenHeight);
    Centre(pauseText = Find("IDGAMEP"), screenWidth, screenHeight);
    // Each text control starts with its own label, which later formats prefix with ControlLabel.
    for (QV7_Menu_hWnd* text : {lap, position, speed, currency, bestTime, lapTime, timeRemaining})
        SetControlText(text, ControlLabel(text));
    g_menuManager->m_CurrentPage = saved;
}

void RaceHud::Draw(QV7_MapSystem& session)
{
    DrawPointer(session);
    if (!g_screen2D)
        return;
    g_screen2D->Begin2D();
    Show(meters);
    if (!Tutorial(session))
        Show(currencyPicture);
    Show(minimap);
    DrawPlayerPanel(session);
    DrawTexts(session);
    // A display value of 4 shows "ID3" and 1 shows "IDGO"; other values show no countdown.
    if (session.countdownDisplay >= 1 && session.countdownDisplay <= 4)
        Show(countdown[4 - session.countdownDisplay]);
    DrawMapDots(session);
    g_screen2D->End2D();
}

void RaceHud::DrawPlayerPanel(QV7_MapSystem& session)
{
    QV7_Buggy* player = session.playerRacer;
    const QV7_DriveController* driver = player ? player->Controller() : nullptr;
    if (!player || !driver)
        return;
    char text[QV7_Menu_Caption::kTextSize];
    // Ground speed times 24.5, truncated: 4.0 gives 98 km/h.
    std::snprintf(text, sizeof text, "%s %d km/h", ControlLabel(speed), int(driver->groundSpeed * 24.5f));
    SetControlText(speed, text);
    // Notices and bars are drawn only for a player-driven racer with a player controller.
    if (player->controllerKind != QV7_Buggy::CONTROLLER_PLAYER || !PlayerControllerOf(*player))
        return;
    const QV7_PlayerController& human = *PlayerControllerOf(*player);
    const int flags[6] = {human.destroyedNotice, human.respawnRequested, human.wrongCheckpointNotice,
                          human.drownedNotice,   human.lowPowerNotice,   human.noAmmoNotice};
    // Only the first set flag is shown, so a destroyed notice hides respawn, wrong checkpoint and
    // the rest.
    for (int i = 0; i < 6; ++i)
        if (flags[i])
        {
            Show(notices[i]);
            break;
        }
    DrawBar(shield, human.health, human.healthMax);
    DrawBar(power, human.energy, human.energyMax);
    DrawAmmunitionBar(*player);
    DrawBar(turbo, human.turbo, human.turboMax);
}

// The weapon's rounds against its full scale, which the weapons raise with
// every pick-up: scaled by the count at the start, the bar would climb out
// of its frame once the player collects more than it started with, and a
// weapon that started without rounds would never show the ones it picks up.
void RaceHud::DrawAmmunitionBar(const QV7_Buggy& player)
{
    const QV7_DataBase_MeshObject* weapon = player.equipment.currentWeapon;
    const int kind = weapon ? weapon->type : 0;
    // Weapon types 1 to 4 index ammo slots 0 to 3; any other type, or no ammo array, draws the bar
    // at 0 of 0.
    const bool hasAmmo = kind >= 1 && kind <= 4 && player.ammo;
    DrawBar(ammo, hasAmmo ? float(player.ammo[kind - 1]) : 0.0f,
            hasAmmo ? float(player.ammoFullScale[kind - 1]) : 0.0f);
}

void RaceHud::DrawTexts(QV7_MapSystem& session)
{
    QV7_Buggy* player = session.playerRacer;
    if (!player)
        return;
    const bool tutorial = Tutorial(session);
    const bool computerDriven = player->controllerKind != QV7_Buggy::CONTROLLER_PLAYER;
    char text[QV7_Menu_Caption::kTextSize];
    const ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    if (!tutorial && currency)
    {
        // The total adds this race's collected counter for racer 0 to the profile's money, so the
        // pickups show before the end page pays them in.
        std::snprintf(text, sizeof text, "%s %d zrs", ControlLabel(currency),
                      int(profile ? profile->money : 0) + int(g_profiles ? g_profiles->words[0] : 0));
        SetControlText(currency, text);
    }
    race::FormatTime(text, sizeof text, ControlLabel(lapTime), player->currentLapTime);
    SetControlText(lapTime, text);
    race::FormatTime(text, sizeof text, ControlLabel(bestTime), player->bestLap);
    SetControlText(bestTime, text);
    race::FormatLap(text, sizeof text, ControlLabel(lap), player->lapCounter, session.mode, computerDriven);
    SetControlText(lap, text);
    const std::vector<const QV7_Buggy*> racers = Racers(session);
    // A computer-driven player or an empty field counts as first; the place is stored on the
    // session as well as shown.
    session.playerPosition = computerDriven || racers.empty() ? 1 : race::RacePosition(racers, 0);
    std::snprintf(text, sizeof text, "%s %d/%d", ControlLabel(position), session.playerPosition,
                  int(racers.size()));
    SetControlText(position, text);
    // Tutorials show the lap only in the four-racer lesson; position needs more than one racer,
    // and the best time appears once a lap has set one.
    if (!tutorial || session.raceIndex == QV7_MapSystem::kFourRacerTutorial)
        Show(lap);
    if (racers.size() > 1)
        Show(position);
    Show(speed);
    if (tutorial)
        return;
    Show(currency);
    if (player->bestLap > 0.0f)
        Show(bestTime);
    Show(lapTime);
}

void RaceHud::DrawMapDots(QV7_MapSystem& session)
{
    if (!session.physicsGroup || !g_scene)
        return;
    const float left = minimap ? float(minimap->m_Left) : 0.0f;
    const float top = minimap ? float(minimap->m_Top) : 0.0f;
    const TextureRecord* dot = session.mapRecord ? session.mapRecord->textures[MAP_PICTURE_MARKER] : nullptr;
    IDirect3DTexture9* texture = dot ? dot->m_Texture : nullptr;
    // Blending is turned on for the dots and off again after them, so later drawing is not
    // blended.
    g_scene->SetRenderState(TRUE, D3DRS_ALPHABLENDENABLE);
    g_scene->SetRenderState(D3DBLEND_SRCALPHA, D3DRS_SRCBLEND);
    g_scene->SetRenderState(D3DBLEND_INVSRCALPHA, D3DRS_DESTBLEND);
    const QV7_Collection<QV7_Buggy>& racers = session.physicsGroup->racers;
    for (int i = 0; i < racers.count; ++i)
    {
        const QV7_Buggy& racer = *racers.items[i];
        // Positions are divided by 65536 and scaled to 200 pixels, with x mirrored: x and z of
        // 32768 give 123 across and 128 down from the minimap's corner, and the 16-pixel dot is
        // centred there.
        const float x = 200.0f - racer.position.x / 65536.0f * 200.0f + 23.0f + left;
        const float y = racer.position.z / 65536.0f * 200.0f + 28.0f + top;
        // The tint's alpha is the texture's; without a picture the dot is a solid square.
        D3DCOLOR tint = i == 0 ? 0x0000FF : 0xFF0000;
        if (!texture)
            tint |= 0xFF000000;
        g_screen2D->DrawTexturedRect(tint, texture, x - 8.0f, y - 8.0f, x + 8.0f, y + 8.0f);
    }
    g_scene->SetRenderState(FALSE, D3DRS_ALPHABLENDENABLE);
}
