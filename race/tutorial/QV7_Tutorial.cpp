// The lessons' step machines, the stage changes and the requests they leave
// for the end of the frame.
#include "race/tutorial/QV7_Tutorial.h"

#include "effects/QV7_EffectsListMap.h"
#include "gui/QV7_Menu_hWnd.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/physics/RacePositions.h"
#include "race/physics/RaceView.h"
#include "race/track/QV7_Checkpoint.h"
#include "race/tutorial/TutorialRace.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_ZephyrionItems.h"

#include "media/QV7_Input.h"
#include "media/QV7_SoundSystem.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "shell/QV7_Windows.h"

namespace
{
// Size of flags. When the player wins the lesson 2 race, every flag except flags[0] is cleared.
constexpr int kStageFlags = 5;
// Input codes from 500 to 511 count as controller axes for ActionPressed.
constexpr InputCode kFirstAxisCode = 500;
constexpr InputCode kLastAxisCode = 511;

bool IsAxis(InputCode code)
{
    return code >= kFirstAxisCode && code <= kLastAxisCode;
}

QV7_DriveController* DriverOf(QV7_Buggy* racer)
{
    return racer ? racer->Controller() : nullptr;
}
} // namespace

// False when there is no input system. Only a positive key state counts as down.
bool InputKeyDown(InputCode code)
{
    return g_input && g_input->IsKeyDown(code) > 0;
}

// Returns -1 when there is no input system or joystick set; callers skip negative codes.
InputCode InputMovedAxisCode()
{
    return g_input && g_input->m_Joysticks ? g_input->m_Joysticks->GetMovedAxisCode() : -1;
}

InputCode InputPovCode()
{
    return g_input && g_input->m_Joysticks ? g_input->m_Joysticks->GetPressedPovCode() : -1;
}

// Each action has two bindings, selected by which = 0 or 1. Returns -1 when there are no settings.
InputCode SettingsBinding(KeyAction action, int which)
{
    return g_windowsData ? g_windowsData->m_Settings.Keys[action][which] : -1;
}

QV7_Tutorial::QV7_Tutorial() = default;

// Copies the session and the target pointers. The objects themselves stay with the race.
void QV7_Tutorial::Bind(const TutorialSession& parts, const std::vector<StaticObjectInstance*>& islandTargets)
{
    session = parts;
    targets = islandTargets;
}

void QV7_Tutorial::Setup(QV7_Menu_hWnd* list, QV7_Menu_hWnd* panelFrame, QV7_Menu_hWnd* timeText,
                         QV7_Menu_hWnd* hint, QV7_Menu_hWnd* closingFrame)
{
    textList = list;
    frame = panelFrame;
    timeLeft = timeText;
    keyHint = hint;
    finalFrame = closingFrame;
    armed = 1;
    // Only lesson 3 starts with the countdown on. Other lessons turn it on through a stage change.
    countdownEnabled = session.lesson == 3 ? 1 : 0;
    BuildInstructionText();
}

bool QV7_Tutorial::ActionPressed(KeyAction action) const
{
    // Whatever else is held: a player steers and brakes with the
    // accelerator down.
    const InputCode first = hooks.binding(action, 0), second = hooks.binding(action, 1);
    for (InputCode binding : {first, second})
        if (binding >= 0 && hooks.keyDown(binding))
            return true;
    // The axis and hat are only polled when a binding is an axis code, so an action bound only to
    // keys never matches a moved stick.
    if (!IsAxis(first) && !IsAxis(second))
        return false;
    const InputCode axis = hooks.movedAxisCode();
    const InputCode pov = hooks.povCode();
    // A moved axis or a pressed hat counts when its code equals either binding.
    for (InputCode code : {axis, pov})
        if (code >= 0 && (code == first || code == second))
            return true;
    return false;
}

// ---- per frame ----

void QV7_Tutorial::Update(float frameMs)
{
    // Nothing runs until Setup arms the script.
    if (!armed)
        return;
    if (keyHint && DriverOf(session.player))
        keyHint->Draw(1);
    elapsed += frameMs;
    // Clamped at zero. With 1000 ms of lockout and 16 ms frames, the lockout reaches zero on the
    // 63rd frame.
    targetLockout = targetLockout - frameMs > 0.0f ? targetLockout - frameMs : 0.0f;
    // The delay runs out only once. With 1000 ms and 400 ms frames it reads 600, then 200, then
    // drops below zero, is pinned to 0 and sets delayDone. delayDone stays set until a stage
    // change or Reset clears it.
    if (delay > 0.0f)
    {
        delay -= frameMs;
        if (delay <= 0.0f)
        {
            delay = 0.0f;
            delayDone = 1;
        }
    }
    // Lesson numbers outside 0..3 leave the script idle.
    switch (session.lesson)
    {
    case 0:
        Lesson0();
        break;
    case 1:
        Lesson1();
        break;
    case 2:
        Lesson2(frameMs);
        break;
    case 3:
        Lesson3();
        break;
    default:
        break;
    }
}

void QV7_Tutorial::HandleRequests()
{
    if (regridRequest)
    {
        regridRequest = 0;
        if (session.group)
        {
            // Pending respawn requests are cleared before the racers are placed on the grid.
            for (QV7_Buggy* racer : session.group->racers)
                if (QV7_DriveController* driver = racer->Controller())
                    driver->respawnRequested = 0;
            session.group->PlaceOnStartGrid();
        }
    }
    // requestLatch is set only while the panel key is up, so holding the key down opens the panel
    // once rather than every frame.
    if (!hooks.keyDown(kPanelKey))
        requestLatch = 1;
    else if (requestLatch)
    {
        panelRequest = 1;
        requestLatch = 0;
    }
    if (panelRequest)
    {
        // The frozen picture is asked to redraw before the modal panel runs.
        if (session.rerender)
            *session.rerender = 1;
        hooks.runPanel(*this);
        panelRequest = 0;
    }
    if (stageResetRequest)
    {
        // Hits during the next 1000 ms are refused by CountTargetHit. Then the racers are reset
        // and every target is lit again.
        targetLockout = kLockoutMs;
        ResetRacersForStage();
        ClearTargetFlags();
        stageResetRequest = 0;
    }
}

void QV7_Tutorial::Reset()
{
    step = 0;
    finished = 0;
    countdownEnabled = session.lesson == 3 ? 1 : 0;
    for (int& flag : flags)
        flag = 0;
    ClearTargetFlags();
    elapsed = 0.0f;
    delay = 0.0f;
    delayDone = 0;
    targetCount = 0;
    finalPanel = 0;
    // The first step's panel opens on the next HandleRequests.
    panelRequest = 1;
    BuildInstructionText();
    RemoveOpponents();
}

bool QV7_Tutorial::CountTargetHit(StaticObjectInstance* target, int kind)
{
    if (!target || targetLockout > 0.0f || session.lesson != 1)
        return false;
    // Step 0 counts only class 0, step 1 counts classes 0 and 1, and step 2 counts classes 0 to 2.
    // Any other step counts nothing.
    const int highestKind = step == 0 ? 0 : step == 1 ? 1 : step == 2 ? 2 : -1;
    // A dark target has already been counted, so a second shot at it is refused until the targets
    // are cleared.
    if (kind < 0 || kind > highestKind || target->dark)
        return false;
    target->dark = 1;
    ++targetCount;
    if (session.effects)
        if (EffectInstance* blast = session.effects->CreateInstanceByName("Explode", 1))
        {
            blast->m_Scale = 1.0f;
            blast->m_AutoDelete = 1;
            // The explosion is placed 50 units above the target, while the sound plays at the
            // player's position.
            blast->m_Position = target->position + D3DXVECTOR3(0.0f, 50.0f, 0.0f);
        }
    if (g_soundSystem && session.player)
        g_soundSystem->PlaySoundAt(g_soundSystem->m_Slots[SOUND_EXPLOSION], session.player->position.x,
                                   session.player->position.y, session.player->position.z);
    return true;
}

// Only a tag of the lesson's own island scenery is read: anything else the
// hit test hands over is not a target.
bool QV7_Tutorial::CountStruckScenery(const void* tag)
{
    if (!tag || !session.scenery)
        return false;
    // Linear search through the tags. A tag's surface class is used as the target class; a
    // negative class or a missing instance is not a target.
    for (const auto& geomTag : session.scenery->m_GeomTags)
        if (geomTag.get() == tag)
            return geomTag->surfaceClass >= 0 && geomTag->instance &&
                   CountTargetHit(geomTag->instance, geomTag->surfaceClass);
    return false;
}

// ---- stage changes ----

CheckpointRecord* QV7_Tutorial::FirstCheckpoint() const
{
    // The start grid's checkpoint is where every lesson starts; a list
    // without one falls back on its first record.
    if (session.checkpoints && session.checkpoints->finish)
        return session.checkpoints->finish;
    if (session.checkpoints && session.checkpoints->checkpoints.count > 0)
        return session.checkpoints->checkpoints[0];
    return nullptr;
}

QV7_Buggy* QV7_Tutorial::Opponent() const
{
    // Only the group's second racer is considered, and only while it is computer driven with a
    // computer controller.
    if (!session.group || session.group->racers.count < 2)
        return nullptr;
    QV7_Buggy* opponent = session.group->racers[1];
    return opponent->controllerKind == QV7_Buggy::CONTROLLER_COMPUTER && ComputerControllerOf(*opponent)
               ? opponent
               : nullptr;
}

// No racer of the group is ahead of the player (a race without a group has
// only the player).
bool QV7_Tutorial::PlayerLeads() const
{
    if (!session.group)
        return true;
    for (const QV7_Buggy* racer : session.group->racers)
        if (racer != session.player && RacePositions::Ahead(*racer, *session.player))
            return false;
    return true;
}

void QV7_Tutorial::StartDelay()
{
    // This may be called every frame while its condition holds. A running delay is not restarted
    // and a finished one is not started again, so the second is timed from the first call.
    if (delay > 0.0f || delayDone)
        return;
    delay = kDelayMs;
}

void QV7_Tutorial::RestartCountdown()
{
    if (session.countdown)
        *session.countdown = kCountdownMs;
    // The countdown only runs while a grid line is held.
    if (session.releaseFlags)
        for (int i = 0; i < RaceView::kReleaseFlagCount; ++i)
            session.releaseFlags[i] = 1;
}

void QV7_Tutorial::ClearTargetFlags()
{
    // Null entries are skipped.
    for (StaticObjectInstance* target : targets)
        if (target)
            target->dark = 0;
}

void QV7_Tutorial::ResetRacersForStage()
{
    if (!session.group)
        return;
    for (QV7_Buggy* racer : session.group->racers)
    {
        // Laps count from 1, so a lap counter of 2 means one lap done since this reset.
        racer->lapCounter = 1;
        racer->Weapons().Reset();
    }
}

void QV7_Tutorial::RespawnPlayer(int passed)
{
    QV7_Buggy* player = session.player;
    // Only a player-driven buggy that has a player controller is respawned.
    if (!player || player->controllerKind != QV7_Buggy::CONTROLLER_PLAYER || !PlayerControllerOf(*player))
        return;
    CheckpointRecord* first = FirstCheckpoint();
    PlayerControllerOf(*player)->respawnRequested = 1;
    // When passed > 0, the player restarts at the checkpoint after the first one, if there is one.
    player->currentCheckpoint = passed > 0 && first && first->next ? first->next : first;
    player->checkpointsPassed = passed;
    player->position = D3DXVECTOR3(0.0f, 100000.0f, 0.0f);
}

void QV7_Tutorial::RestartStage(int newStep, const Change& change)
{
    // Order matters here. The flags are cleared before the Change may set flags[0], and the step
    // is set before the text is built so the text belongs to the new step. Example: Change{1, 1,
    // 0, 1, 0, 0} respawns the player with one checkpoint passed and opens the panel at once.
    for (int& flag : flags)
        flag = 0;
    ResetRacersForStage();
    if (change.respawn)
        RespawnPlayer(change.passedTo);
    // Finished effects are purged only in lessons 0 and 1.
    if ((session.lesson == 0 || session.lesson == 1) && session.effects)
        session.effects->PurgeFinished();
    elapsed = 0.0f;
    delay = 0.0f;
    delayDone = 0;
    // HandleRequests then applies the lockout, resets the racers and relights the targets.
    stageResetRequest = 1;
    step = newStep;
    BuildInstructionText();
    if (change.panel)
        panelRequest = 1;
    if (change.viaA)
        flags[0] = 1;
    if (change.regrid)
        regridRequest = 1;
    if (change.countdown)
    {
        countdownEnabled = 1;
        RestartCountdown();
    }
}

bool QV7_Tutorial::WaitingStep()
{
    // flags[0], set through viaA, is used once: it becomes a panel request and the step waits.
    // After that the step keeps waiting until HandleRequests has run the panel and cleared
    // panelRequest.
    if (flags[0])
    {
        flags[0] = 0;
        panelRequest = 1;
        return true;
    }
    return panelRequest != 0;
}

void QV7_Tutorial::FinalStep()
{
    // The lesson's last panel shows until its wait is over; then the lesson is won.
    if (flags[0])
        finalPanel = 1;
    if (WaitingStep())
        return;
    // Reached only after the final panel has closed.
    finished = 1;
    finalPanel = 0;
    if (session.won)
        *session.won = 1;
}

// ---- the lessons ----

void QV7_Tutorial::Lesson0()
{
    QV7_Buggy* player = session.player;
    switch (step)
    {
    case 0:
    {
        const KeyAction actions[4] = {KEY_SteerRight, KEY_SteerLeft, KEY_Accelerate, KEY_Reverse};
        // Each action may be pressed on any frame and in any order. The step moves on once all
        // four have been seen.
        for (int i = 0; i < 4; ++i)
            if (ActionPressed(actions[i]))
                flags[i] = 1;
        if (flags[0] && flags[1] && flags[2] && flags[3])
            RestartStage(1, Change{1, 1, 0, 0, 0, 0});
        break;
    }
    case 1:
        // In this step flags[0] means a checkpoint was passed. flags[1] means the respawn key was
        // then pressed, which starts the one-second delay.
        if (!flags[0] && player && player->checkpointsPassed >= 1)
            flags[0] = 1;
        if (flags[0] && !flags[1] && ActionPressed(KEY_Respawn))
        {
            flags[1] = 1;
            StartDelay();
        }
        // Stage 2 respawns the player with one checkpoint passed, at the checkpoint after the
        // first.
        if (flags[1] && delayDone)
            RestartStage(2, Change{1, 1, 0, 1, 0, 0});
        break;
    case 2:
        // The flags swap roles in this step: flags[1] means two checkpoints were passed, and
        // flags[0] means the hand brake was pressed.
        if (!flags[1] && player && player->checkpointsPassed >= 2)
            flags[1] = 1;
        if (flags[1] && !flags[0] && ActionPressed(KEY_HandBrake))
        {
            flags[0] = 1;
            StartDelay();
        }
        if (flags[0] && delayDone)
            RestartStage(3, Change{1, 1, 0, 0, 0, 0});
        break;
    case 3:
        // A lap counter of 2 means one lap was driven. Step 4 opens its final panel through viaA,
        // without a respawn.
        if (player && player->lapCounter >= 2)
            RestartStage(4, Change{0, 0, 1, 0, 0, 0});
        break;
    case 4:
        FinalStep();
        break;
    default:
        break;
    }
}

void QV7_Tutorial::Lesson1()
{
    // A stage with panel set opens its text at once; otherwise the waiting step opens it. Either
    // way the hit count is zeroed and the targets are lit.
    auto restart = [this](int newStep, bool panel)
    {
        RestartStage(newStep, Change{1, panel ? 1 : 0, panel ? 0 : 1, 0, 0, 0});
        targetCount = 0;
        ClearTargetFlags();
    };
    switch (step)
    {
    case 0:
        // The first counted hit starts the delay, and the step ends one second later.
        if (targetCount > 0)
            StartDelay();
        if (delayDone)
            restart(1, true);
        break;
    case 1:
    case 2:
    {
        const bool first = step == 1;
        const float limit = first ? kFirstTargetLimitMs : kSecondTargetLimitMs;
        // Step 1 needs 10 hits within 90 s; step 2 needs 27 within 180 s.
        const int needed = first ? 10 : 27;
        DrawTimeLeft(limit);
        if (targetCount >= needed)
            StartDelay();
        // The step ends when the delay after the last needed hit is over, or when time runs out.
        // Example: 10 hits by 60 s end step 1 at 61 s and move to step 2, while 7 hits at 90 s
        // send the player to retry step 4.
        if (!delayDone && elapsed <= limit)
            break;
        const bool passed = targetCount >= needed;
        if (first)
            restart(passed ? 2 : 4, passed);
        else
            restart(passed ? 3 : 5, false);
        break;
    }
    case 3:
        FinalStep();
        break;
    case 4:
    case 5:
        if (WaitingStep())
            break;
        // Retry: once its panel closes, step 4 returns to step 1 and step 5 to step 2, with the
        // clock at zero and the step's panel requested.
        step = step == 4 ? 1 : 2;
        elapsed = 0.0f;
        panelRequest = 1;
        BuildInstructionText();
        break;
    default:
        break;
    }
}

void QV7_Tutorial::Lesson2(float frameMs)
{
    QV7_Buggy* player = session.player;
    QV7_DriveController* driver = DriverOf(player);
    switch (step)
    {
    case 0:
        // The shield must open and then close.
        if (player && player->Weapons().shieldOpen > 0.0f)
            flags[0] = 1;
        else if (flags[0] && player && player->Weapons().shieldOpen <= 0.0f)
            flags[1] = 1;
        if (flags[1])
            RestartStage(1, Change{1, 1, 0, 0, 0, 0});
        break;
    case 1:
        // The jammer wave must start and then end.
        if (player && player->Weapons().jammerWave > 0.0f)
            flags[0] = 1;
        else if (flags[0])
            flags[1] = 1;
        if (flags[1])
        {
            RestartStage(2, Change{1, 1, 0, 0, 0, 0});
            turboHold = 0.0f;
            // The turbo is filled for the turbo step.
            if (driver)
                driver->turbo = driver->turboMax;
        }
        break;
    case 2:
        // The turbo is kept full every frame, so only the hold time matters.
        if (driver)
            driver->turbo = driver->turboMax;
        // Any frame without burning resets the hold, so 2000 ms of continuous burning is needed.
        turboHold = driver && driver->turboBurning == 1 ? turboHold + frameMs : 0.0f;
        if (turboHold > kTurboHoldMs)
        {
            if (QV7_Buggy* opponent = Opponent())
                ComputerControllerOf(*opponent)->respawnRequested = 1;
            // Stage 3 puts every racer back on the grid, restarts the countdown, opens its panel
            // through the waiting step and adds the opponent.
            RestartStage(3, Change{1, 1, 1, 0, 1, 1});
            opponentDelay = kDelayMs;
            AddOpponent();
        }
        break;
    default:
        Lesson2Race(frameMs);
        break;
    }
}

void QV7_Tutorial::Lesson2Race(float frameMs)
{
    QV7_Buggy* player = session.player;
    QV7_Buggy* opponent = Opponent();
    switch (step)
    {
    case 3:
        // Without its opponent the step has nothing to watch.
        if (!opponent)
            break;
        // If the opponent finishes its lap first, the player goes to retry step 6. If the opponent
        // is destroyed, step 4 follows once opponentDelay has run out.
        if (opponent->lapCounter > 1)
            RestartStage(6, Change{1, 0, 1, 0, 1, 1});
        else if (ComputerControllerOf(*opponent)->destroyedNotice == 1)
        {
            opponentDelay -= frameMs;
            if (opponentDelay < 0.0f)
            {
                RestartStage(4, Change{1, 1, 1, 0, 1, 1});
                ComputerControllerOf(*opponent)->destroyedNotice = 0;
            }
        }
        break;
    case 4:
        if (opponent && opponent->lapCounter > 1)
        {
            RestartStage(7, Change{1, 0, 1, 0, 1, 1});
            break;
        }
        // The player's lap ends the lesson without RestartStage: there is no respawn or regrid,
        // but a stage reset is requested and flags[0] is set for the final panel.
        if (player && player->lapCounter > 1)
        {
            for (int i = 1; i < kStageFlags; ++i)
                flags[i] = 0;
            flags[0] = 1;
            elapsed = 0.0f;
            stageResetRequest = 1;
            step = 5;
            BuildInstructionText();
        }
        break;
    case 5:
        FinalStep();
        break;
    case 6:
    case 7:
        if (WaitingStep())
            break;
        // Retry: step 6 returns to step 3 with the opponent delay renewed, and step 7 returns to
        // step 4. The countdown runs again either way.
        if (step == 6)
            opponentDelay = kDelayMs;
        step = step == 6 ? 3 : 4;
        RestartCountdown();
        panelRequest = 1;
        BuildInstructionText();
        break;
    default:
        break;
    }
}

void QV7_Tutorial::Lesson3()
{
    QV7_Buggy* player = session.player;
    switch (step)
    {
    case 0:
    {
        // A lap counter above 2 means both laps are done.
        if (!player || player->lapCounter <= 2)
            break;
        const bool first = PlayerLeads();
        // If the player is not leading, the racers are reset and the player is sent back to the
        // first checkpoint before the retry step.
        if (!first)
        {
            ResetRacersForStage();
            RespawnPlayer(0);
        }
        for (int& flag : flags)
            flag = 0;
        flags[0] = 1;
        elapsed = 0.0f;
        stageResetRequest = 1;
        // Step 1 is the final panel and step 2 is the retry; flags[0] opens either one through
        // WaitingStep.
        step = first ? 1 : 2;
        BuildInstructionText();
        break;
    }
    case 1:
        FinalStep();
        break;
    case 2:
        if (WaitingStep())
            break;
        // After the retry panel, every racer goes back on the grid, the countdown restarts, the
        // items are reset, and Reset returns to step 0 with its panel requested.
        if (session.group)
            session.group->PlaceOnStartGrid();
        RestartCountdown();
        if (session.items)
            session.items->Reset();
        Reset();
        break;
    default:
        break;
    }
}
