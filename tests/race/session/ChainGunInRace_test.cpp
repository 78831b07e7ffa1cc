// The chain gun as a race on demo island 1 draws it, the player holding
// Shoot through the keyboard: its barrels (the mesh's first subset) are drawn
// rolled about the gun's axis by the angle the weapons spin them to, an angle
// that moves from frame to frame while the gun winds up and fires. (The
// mirrored pass draws the same roll through its flipped world.)
#include "platform/gfx/null/NullGfx.h"
#include "race/buggies/MountedPart.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/physics/RacerWeapons.h"
#include "race/profiles/ProfileRecord.h"
#include "tests/race/session/ScriptedRace.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr float kPi = 3.14159265f;

// The world matrices set by the frame's draws, in order.
std::vector<D3DXMATRIX> WorldsSet()
{
    std::vector<D3DXMATRIX> worlds;
    for (const std::string& call : gfx::null::Calls())
    {
        D3DXMATRIX m;
        float* v = &m._11;
        unsigned state = 0;
        const int read =
            std::sscanf(call.c_str(), "SetTransform(%u,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g)",
                        &state, v, v + 1, v + 2, v + 3, v + 4, v + 5, v + 6, v + 7, v + 8, v + 9, v + 10,
                        v + 11, v + 12, v + 13, v + 14, v + 15);
        if (read == 17 && state == D3DTS_WORLD)
            worlds.push_back(m);
    }
    return worlds;
}

// The roll about z that turns `plain` into `rolled` (rolled = roll x plain)
// when the two are one place turned about the local z axis; false otherwise.
bool RollBetween(const D3DXMATRIX& rolled, const D3DXMATRIX& plain, float* angle)
{
    if (std::fabs(rolled._41 - plain._41) > 1e-2f || std::fabs(rolled._42 - plain._42) > 1e-2f ||
        std::fabs(rolled._43 - plain._43) > 1e-2f)
        return false;
    D3DXMATRIX inverse, roll;
    if (!D3DXMatrixInverse(&inverse, nullptr, &plain))
        return false;
    D3DXMatrixMultiply(&roll, &rolled, &inverse);
    if (std::fabs(roll._33 - 1.0f) > 1e-3f || std::fabs(roll._13) > 1e-3f || std::fabs(roll._23) > 1e-3f)
        return false;
    *angle = std::atan2(roll._12, roll._11);
    return true;
}

float AngleApart(float a, float b)
{
    float d = std::fmod(std::fabs(a - b), 2.0f * kPi);
    return std::min(d, 2.0f * kPi - d);
}

// Whether one of the frame's draws rolled a subset by angle against the next world set.
bool DrawnRolledBy(float angle)
{
    const std::vector<D3DXMATRIX> worlds = WorldsSet();
    for (size_t i = 0; i + 1 < worlds.size(); ++i)
    {
        float drawn = 0.0f;
        if (RollBetween(worlds[i], worlds[i + 1], &drawn) && AngleApart(drawn, angle) < 1e-3f)
            return true;
    }
    return false;
}

class ChainGunInRaceTest : public racetest::ScriptedRace
{
};

TEST_F(ChainGunInRaceTest, TheBarrelsAreDrawnAtTheAngleTheyAreSpunToWhileFiring)
{
    // The new pilot's flamer and a chain gun bought beside it: the gun, the
    // weapon of the highest slot, is the one in hand.
    ASSERT_NE(g_buggyMeshSystem, nullptr);
    const QV7_DataBase_MeshObject* gun = nullptr;
    for (const QV7_DataBase_MeshObject* object : g_buggyMeshSystem->equipment)
        if (object->type == ITEM_CHAIN_GUN && !gun)
            gun = object;
    ASSERT_NE(gun, nullptr);
    MountedPart& bought = *profiles->currentProfile->ownedItems.Add();
    bought.item = g_buggyMeshSystem->ItemIndex(gun);
    bought.visible = 1;
    ASSERT_NE(Start(RACE_MODE_CHAMPIONSHIP), nullptr);
    ASSERT_EQ(Player().equipment.currentWeapon, gun);
    ASSERT_TRUE(WaitForTheStart());
    // No racer fires before the whole grid is released.
    const int lastLine = QV7_MapSystem::kReleaseFlagCount - 1;
    for (int frame = 0; frame < 200 && session->releaseFlags[lastLine]; ++frame)
        ASSERT_EQ(Frame({KeyOf(KEY_Accelerate)}), RaceLoop::CONTINUE);
    ASSERT_EQ(session->releaseFlags[lastLine], 0);

    const RacerWeapons& weapons = Player().Weapons();
    const int32_t roundsBefore = Player().ammo[ITEM_CHAIN_GUN - 1];
    std::vector<float> angles;
    // The main pass draws the racers before it steps them: a frame shows the
    // angle the frame before left.
    for (int frame = 0; frame < 20; ++frame)
    {
        const float left = weapons.barrelAngle;
        gfx::null::ClearCalls();
        ASSERT_EQ(Frame({KeyOf(KEY_Shoot)}), RaceLoop::CONTINUE);
        EXPECT_TRUE(DrawnRolledBy(left)) << "frame " << frame << " at " << left;
        angles.push_back(weapons.barrelAngle);
    }
    EXPECT_LT(Player().ammo[ITEM_CHAIN_GUN - 1], roundsBefore) << "wound up and fired";
    int moved = 0;
    for (size_t i = 1; i < angles.size(); ++i)
        moved += AngleApart(angles[i], angles[i - 1]) > 1e-3f;
    EXPECT_GE(moved, 15);
}
} // namespace
