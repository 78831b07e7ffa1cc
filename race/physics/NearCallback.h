// The collision pass's pair callback: decides whether two geoms may touch,
// makes at most one contact joint with the surface the racer's wheel and
// driver call for, records the racer's contact state for the physics step,
// and handles two racers running into each other: the racers' group shows
// the hit or shield-hit effect, the crash sound plays where they met and
// the player's pad kicks.
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <ode/ode.h>

class QV7_Buggy;
struct PhysicsBodyDef;

// The racer-against-racer hit cool-down and the crash sound's, in ms; set
// here, counted down by the physics step.
extern float g_physicsTimeA;
extern float g_physicsTimeB;

// The surface the pair's racer body gets from its wheel and its driver.
struct ContactSurfaceChoice
{
    int mode = 0;
    dReal slip = 0;
    dReal softCfm = 0;
    bool steering = false;
    dVector3 fdir1 = {0, 0, 0, 0};
};

// Steps 4-6 of the surface choice, for a pair whose racer body has the
// definition racerBody (null: no racer body) and whose geoms include the
// landscape (landscape) or a box (box).
ContactSurfaceChoice ChooseContactSurface(const PhysicsBodyDef* racerBody, bool landscape, bool box);

// The selected joystick's crash rumble, when it has force feedback.
void KickPlayerPad();
// The racers' crash sound at point (render units); false when it is not loaded.
bool PlayCrashSound(const D3DXVECTOR3& point);

// ODE's dNearCallback; data is the step's StaticGeomSnapshot of the
// scenery's space, or null (ODE searches that space itself).
void NearCallback(void* data, dGeomID o1, dGeomID o2);
