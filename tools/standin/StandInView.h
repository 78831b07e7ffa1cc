// What the stand-in sees of the race in one frame, as a player sees it on
// the screen: its own buggy (where it is, where it points, how fast it
// goes, its wheels), the HUD's bars, counters and notices, the racers and
// the shots in flight, and the lesson's boards. It decides from these
// records alone, so that it can decide from what it saw a while ago.
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <vector>

struct StandInRival
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 nose{0.0f, 0.0f, 0.0f};     // flat, unit length (zero: none)
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f}; // render units a second
    bool shieldUp = false;
};

struct StandInShot
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 direction{0.0f, 0.0f, 0.0f};
};

struct StandInBoard
{
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    int kind = -1; // -1: no mesh to tell
    bool dark = false;
};

struct StandInView
{
    // The stand-in's own clock (ms of race frames) when it was seen.
    float timeMs = 0.0f;

    // The buggy.
    D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 nose{0.0f, 0.0f, 0.0f};     // the chassis', flat
    D3DXVECTOR3 heading{0.0f, 0.0f, 0.0f};  // the last driving step's nose, flat
    D3DXVECTOR3 velocity{0.0f, 0.0f, 0.0f}; // render units a second
    float upright = 1.0f;
    float steerAngle = 0.0f; // the front wheels' angle; > 0 to the left
    // Put down since the frame before (the grid, a respawn, a teleport).
    bool placed = false;

    // The race and the HUD.
    bool raceOn = false; // the start released the player's grid line
    bool wrecked = false;
    bool respawnLock = false;
    int checkpointsPassed = 0;
    bool wrongCheckpoint = false;
    // The gate of the checkpoint to pass next, standing over the road.
    bool gateSeen = false;
    D3DXVECTOR3 nextGate{0.0f, 0.0f, 0.0f};
    float energy = 0.0f;
    float energyMax = 0.0f;
    float turbo = 0.0f;
    float timeSinceHit = 1.0e9f;

    // The weapons: slots 1-7 fitted (a weapon or the shield and jammer),
    // rounds left in slots 1-4, which is selected, the shield and jammer.
    bool fitted[7] = {};
    int ammo[4] = {};
    int selectedSlot = 0;
    bool shieldUp = false;
    bool jammerWaving = false;
    D3DXVECTOR3 muzzle{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 fireDirection{0.0f, 0.0f, -1.0f};

    std::vector<StandInRival> rivals; // those not wrecked
    std::vector<StandInShot> shots;   // the rivals'

    // The lesson (-1: another race) and its step; its boards.
    int lesson = -1;
    int step = 0;
    std::vector<StandInBoard> boards;
};
