// What the stand-in does when the drive goes wrong, as a player would: backs
// up, turning the nose towards the road, when the buggy stands against
// something or faces the wrong way; and presses the respawn key when the
// race says it took a wrong checkpoint, when it lies on its back, when it
// has made no headway for long, or when backing up did not free it.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_Buggy;

// What the stand-in sees of its drive this frame.
struct StandInSituation
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    float speed = 0.0f;        // render units a second over the ground, any direction
    float forwardSpeed = 0.0f; // the same along the nose (negative: rolling backwards)
    float headingError = 0.0f; // radians from the nose to the road ahead; > 0: to the right
    float offRoad = 0.0f;      // units from the path's line
    float upright = 1.0f;      // the chassis' up axis, its height (1 upright, < 0 on its back)
    int checkpointsPassed = 0;
    bool wrongCheckpoint = false;
    bool wantsToDrive = false; // the race is on and the buggy may move
    bool justRespawned = false;
};

struct StandInRescue
{
    bool backUp = false;
    float backUpSteer = 0.0f; // > 0: steer right while backing up
    bool respawn = false;
};

class StandInRecovery
{
  public:
    StandInRescue Decide(const StandInSituation& s, float frameMs);

    int respawnsAsked = 0;
    int wrongCheckpoints = 0;
    int backUps = 0;

  private:
    bool Stuck(const StandInSituation& s, float frameMs);
    bool Lost(const StandInSituation& s, float frameMs);
    StandInRescue Respawn();

    float m_SlowMs = 0.0f;
    float m_BackUpMs = 0.0f;
    float m_BackUpSteer = 0.0f;
    int m_BackUpsInARow = 0;
    float m_SinceBackUpMs = 0.0f;
    float m_SinceCheckpointMs = 0.0f;
    int m_LastCheckpoints = -1;
    float m_OnBackMs = 0.0f;
    float m_OffRoadMs = 0.0f;
    float m_SinceRespawnMs = 1.0e9f;
    int m_RespawnsSinceCheckpoint = 0;
};
