// What the player's driver reads of the race around it: the session's
// countdown and water, the checkpoint a respawn goes back to, and the wheel
// dust it raises.
#pragma once

#include "platform/d3dx/D3DXMath.h"
#include "race/physics/WheelDust.h"

class QV7_Buggy;
class QV7_PlayerController;
class QV7_MapSystem;

// Where a respawn puts the buggy: the last checkpoint it passed correctly.
struct RespawnPoint
{
    // Pose 0 and, when the checkpoint has more than one, pose 1 (render units, yaw).
    D3DXVECTOR3 position[2] = {};
    float yaw[2] = {};
    int poseCount = 0;
    // The checkpoint's ms since a buggy last passed it or respawned at it;
    // the respawn restarts it at 0.
    float* sincePassed = nullptr;
    // The viewed buggy was the last to pass it.
    int passedByViewed = 0;
    // The checkpoint system logs its passes.
    int logFlag = 0;
};

// The session as the driver reads it once a frame.
struct DriveSession
{
    int countdownRunning = 0;
    int lastGridLineHeld = 0;
    int hasWater = 0;
    float waterLevel = 0.0f;
    const QV7_Buggy* viewedBuggy = nullptr;
};
