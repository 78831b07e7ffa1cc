// A player for the target lesson, as a person at the keyboard plays it: it
// drives round the track with the player's own keys, turns the buggy's nose
// onto the nearest target still worth a hit in this round when one stands
// ahead, fires while the nose points at it, and closes every instruction
// panel with T. It only reads the race (where the buggy and the targets
// are, which targets the lesson still counts); everything it does is a key.
#pragma once

#include "race/physics/QV7_Buggy.h"
#include "race/session/QV7_MapSystem.h"
#include "race/track/QV7_WaypointList.h"
#include "race/tutorial/QV7_Tutorial.h"
#include "shell/GameSettings.h"
#include "shell/QV7_Windows.h"
#include "world/QV7_Mesh_StaticObjects.h"

#include <cmath>
#include <vector>

namespace tutorialtest
{
class TargetRangeDriver
{
  public:
    // A target is aimed at from this far to this near, while it stands at
    // most this far off the nose (radians): nearer or wider, turning onto it
    // would run the buggy off the road into it.
    static constexpr float kAimRange = 2600.0f;
    static constexpr float kNearestAim = 1000.0f;
    static constexpr float kAimCone = 0.45f;
    // The buggy steers for the road this far ahead.
    static constexpr float kLookAhead = 900.0f;
    // Beyond this angle off the aim the wheel is turned.
    static constexpr float kDeadAngle = 0.03f;
    // Standing within this many units for this long asks for a respawn.
    static constexpr float kStillRadius = 150.0f;
    static constexpr float kStillMs = 4000.0f;

    // This frame's keys (scan codes) for the race as it stands.
    std::vector<int> Keys(const QV7_MapSystem& race, float frameMs)
    {
        std::vector<int> keys;
        const QV7_Tutorial* tutorial = race.tutorial.get();
        ++m_Frames;
        if (tutorial && tutorial->panelRequest)
        {
            // T down on every other frame: released, then pressed.
            if (m_Frames % 2 == 0)
                keys.push_back(QV7_Tutorial::kPanelKey);
            return keys;
        }
        const QV7_Buggy* buggy = race.playerRacer;
        if (!buggy)
            return keys;
        Press(keys, KEY_Accelerate);
        const D3DXVECTOR3 forward = Forward(*buggy);
        const StaticObjectInstance* target = tutorial ? NextTarget(*tutorial, *buggy, forward) : nullptr;
        const D3DXVECTOR3 aim = target ? target->position : RoadAhead(race, buggy->position);
        const float angle = AngleTo(forward, aim - buggy->position);
        if (angle > kDeadAngle)
            Press(keys, KEY_SteerRight);
        else if (angle < -kDeadAngle)
            Press(keys, KEY_SteerLeft);
        if (target && OnTarget(angle, aim - buggy->position))
        {
            Press(keys, KEY_Shoot);
            ++shotFrames;
        }
        if (Stuck(buggy->position, frameMs))
        {
            Press(keys, KEY_Respawn);
            ++respawnsAsked;
        }
        return keys;
    }

    int shotFrames = 0;
    int respawnsAsked = 0;

  private:
    static void Press(std::vector<int>& keys, KeyAction action)
    {
        static const GameSettings defaults;
        const GameSettings& settings = g_windowsData ? g_windowsData->m_Settings : defaults;
        const InputCode code = settings.Keys[action][0];
        if (code >= 0 && code <= 255)
            keys.push_back(code);
    }

    static D3DXVECTOR3 Forward(const QV7_Buggy& buggy)
    {
        dBodyID chassis = buggy.ChassisBody();
        if (!chassis)
            return D3DXVECTOR3(0.0f, 0.0f, 1.0f);
        // The chassis' nose is its local -x.
        dVector3 axis;
        dBodyVectorToWorld(chassis, -1, 0, 0, axis);
        return D3DXVECTOR3(float(axis[0]), float(axis[1]), float(axis[2]));
    }

    // Positive: to lies right of the nose, seen from above.
    static float AngleTo(const D3DXVECTOR3& forward, const D3DXVECTOR3& to)
    {
        const float side = forward.z * to.x - forward.x * to.z;
        const float ahead = forward.x * to.x + forward.z * to.z;
        return std::atan2(side, ahead);
    }

    // The nose points at the target's board closely enough for a level shot
    // to strike it.
    static bool OnTarget(float angle, const D3DXVECTOR3& to)
    {
        const float distance = std::sqrt(to.x * to.x + to.z * to.z);
        return std::fabs(angle) < std::atan2(50.0f, distance);
    }

    // The nearest target ahead that this round of the lesson still counts.
    static const StaticObjectInstance* NextTarget(const QV7_Tutorial& tutorial, const QV7_Buggy& buggy,
                                                  const D3DXVECTOR3& forward)
    {
        const int highestKind = tutorial.step <= 2 ? tutorial.step : -1;
        const StaticObjectInstance* best = nullptr;
        float bestDistance = kAimRange;
        for (const StaticObjectInstance* target : tutorial.targets)
        {
            if (target->dark || !target->mesh ||
                QV7_Mesh_StaticObjects::SurfaceClass(*target->mesh) > highestKind)
                continue;
            const D3DXVECTOR3 to = target->position - buggy.position;
            const float distance = std::sqrt(to.x * to.x + to.z * to.z);
            if (distance < bestDistance && distance > kNearestAim &&
                std::fabs(AngleTo(forward, to)) < kAimCone)
                best = target, bestDistance = distance;
        }
        return best;
    }

    // The point of the road this far ahead of the one nearest the buggy,
    // along the waypoints' line: the road itself, corners and all.
    static D3DXVECTOR3 RoadAhead(const QV7_MapSystem& race, const D3DXVECTOR3& at)
    {
        if (!race.waypoints || race.waypoints->Count() == 0)
            return at;
        const WaypointRecord* w = race.waypoints->FindSegment(at);
        if (!w)
            w = NearestWaypoint(*race.waypoints, at);
        if (!w->next)
            return w->position;
        // How far along its stretch the buggy is, then on by kLookAhead.
        const D3DXVECTOR3 stretch = w->next->position - w->position, from = at - w->position;
        const float length = std::hypot(stretch.x, stretch.z);
        float along = length > 0.0f ? (from.x * stretch.x + from.z * stretch.z) / length : 0.0f;
        along = std::fmax(along, 0.0f) + kLookAhead;
        for (int guard = 0; guard < 100 && w->next; ++guard)
        {
            const D3DXVECTOR3 d = w->next->position - w->position;
            const float l = std::hypot(d.x, d.z);
            if (along <= l && l > 0.0f)
                return w->position + d * (along / l);
            along -= l;
            w = w->next;
        }
        return w->position;
    }

    static const WaypointRecord* NearestWaypoint(const QV7_WaypointList& waypoints, const D3DXVECTOR3& at)
    {
        const WaypointRecord* nearest = waypoints.Waypoint(0);
        float best = 1.0e30f;
        for (int i = 0; i < waypoints.Count(); ++i)
        {
            const WaypointRecord* c = waypoints.Waypoint(i);
            const D3DXVECTOR3 d = c->position - at;
            if (const float dd = d.x * d.x + d.z * d.z; dd < best)
                best = dd, nearest = c;
        }
        return nearest;
    }

    bool Stuck(const D3DXVECTOR3& position, float frameMs)
    {
        const D3DXVECTOR3 moved = position - m_Anchor;
        if (D3DXVec3Length(&moved) > kStillRadius)
        {
            m_Anchor = position;
            m_StillMs = 0.0f;
            return false;
        }
        m_StillMs += frameMs;
        if (m_StillMs < kStillMs)
            return false;
        m_StillMs = 0.0f;
        return true;
    }

    int m_Frames = 0;
    D3DXVECTOR3 m_Anchor{0.0f, 0.0f, 0.0f};
    float m_StillMs = 0.0f;
};
} // namespace tutorialtest
