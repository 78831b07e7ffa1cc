// What the race moves when moving scenery carries the player: its ODE bodies,
// weapon points, riding particles and the chase camera's points, by one
// frame's motion of the object (PathCarry, world/QV7_PathFollowing.h).
#pragma once

#include "platform/d3dx/D3DXMath.h"
#include "world/QV7_PathFollowing.h"

#include <ode/ode.h>

#include <vector>

// Every body: orientation turned with the object, position (render units =
// ODE units x 200) carried along.
void CarryBodies(const std::vector<dBodyID>& bodies, const PathCarry& carry);
// A chase camera point K and its history points, stored relative to K: each
// made absolute with the old K, carried, and stored relative to the new K.
void CarryCameraPoints(D3DXVECTOR3& point, D3DXVECTOR3* history, int count, const PathCarry& carry);

class QV7_MapSystem;

// The race session as the moving scenery's rider: the player is the
// session's player racer; its bodies ride along, then its weapon points, the
// particles riding along and the viewed racer's chase camera; the session's
// carried flag is its scenery hold value. The session hands it to the
// scenery it loads.
class SessionPathRider : public PathRider
{
  public:
    explicit SessionPathRider(QV7_MapSystem& session) : session(session) {}
    bool PlayerPosition(D3DXVECTOR3* position) override;
    void SetPlayerCarried(int carried) override;
    void Carry(const PathCarry& carry) override;
    void SetSessionCarried(int carried) override;

  private:
    QV7_MapSystem& session;
};
