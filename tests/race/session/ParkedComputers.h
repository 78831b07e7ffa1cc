// Race tests that drive the player to something on the first stretch (a box
// to pick up, a spot beside a checkpoint) must not depend on where the
// computer pack happens to be: the pack leaves the start with the player and
// may take the box first or fill every spot. This sets the computer buggies
// down far off the track on dry ground, each its own way out; a test that
// runs longer than they take to come back parks them again every frame.
#pragma once

#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Water.h"

#include <cmath>

namespace racetest
{
// Parks every racer but the player and kept, round around; false when no
// dry ground far enough off the track holds them all.
inline bool ParkComputersFarFrom(QV7_MapSystem& session, const D3DXVECTOR3& around,
                                 const QV7_Buggy* kept = nullptr)
{
    const QV7_Collection<QV7_Buggy>& racers = session.physicsGroup->racers;
    int next = 0;
    auto skipKept = [&]
    {
        while (next < racers.count &&
               (racers.items[next] == session.playerRacer || racers.items[next] == kept))
            ++next;
    };
    skipKept();
    for (float distance = 3000.0f; distance < 20000.0f && next < racers.count; distance += 1000.0f)
        for (int step = 0; step < 12 && next < racers.count; ++step)
        {
            const float angle = 0.5235988f * float(step);
            const float x = around.x + distance * std::cos(angle);
            const float z = around.z + distance * std::sin(angle);
            const float ground = g_landscape->GetHeight(x, z);
            if (ground <= session.water->m_WaterLevel + 100.0f)
                continue;
            racers.items[next++]->PlaceAt(x, ground + 150.0f, z, angle);
            skipKept();
        }
    return next == racers.count;
}
} // namespace racetest
