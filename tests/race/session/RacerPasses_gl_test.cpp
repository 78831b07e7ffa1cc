// The racers of a championship on demo island 1, loaded and wired as the
// game does, drawn by the physics group in the passes other than the main
// one, on the gl back-end: into the shadow map (drawn here where it can be
// read back) every racer, its mounted parts included, writes only its depth;
// in the water's mirror image every racer, its mounted parts included, shows
// its outside. With QV7_SAVE_PICTURES set to a folder the pictures are kept.
#include "engine/QV7_Camera.h"
#include "engine/QV7_ShadowMap.h"
#include "race/buggies/MountedPart.h"
#include "race/buggies/QV7_ItemDatabase.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceWiring.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/SavePicture.h"
#include "tests/world/LandscapeTestSupport.h"
#include "tests/world/WorldTestSupport.h"
#include "tools/demo/DemoData.h"

#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr uint32_t kSky = 0xFF203040;

class RacerPassesGlTest : public landscapetest::LandscapeFixture
{
  protected:
    RacerPassesGlTest()
    {
        width = 480;
        height = 360;
    }
    void SetUp() override
    {
        LandscapeFixture::SetUp();
        ASSERT_TRUE(WriteDemoData(dir));
        savedData = g_dataDir;
        savedProgram = g_programDir;
        g_dataDir = dir;
        g_programDir = dir;
        windows->m_Settings.Detail = 4; // shadows, reflections and everything in them
        windows->m_Active = 1;
        items = std::make_unique<QV7_ItemDatabase>(dir, g_device);
        profiles = std::make_unique<QV7_Profiles>();
        profiles->currentProfile = profiles->AddProfile();
        session = QV7_MapSystem::Load(0, 1, 2, nullptr, RACE_MODE_CHAMPIONSHIP, 0);
        ASSERT_NE(session, nullptr);
        for (int frame = 0; frame < 100; ++frame)
            session->physicsGroup->StepFrame(QV7_PhysicsGroup::kStepMs);
        LookAtTheGrid();
    }
    void TearDown() override
    {
        QV7_MapSystem::EndSession(g_mapSystem);
        profiles.reset();
        items.reset();
        g_dataDir = savedData;
        g_programDir = savedProgram;
        LandscapeFixture::TearDown();
    }
    // Behind the grid along the player's nose, close enough for the parts to count.
    void LookAtTheGrid()
    {
        QV7_PhysicsGroup& group = *session->physicsGroup;
        centre = D3DXVECTOR3(0, 0, 0);
        for (QV7_Buggy* racer : group.racers)
            centre += racer->position / float(group.racers.Count());
        dVector3 nose;
        dBodyVectorToWorld(group.racers[0]->ChassisBody(), -1, 0, 0, nose);
        D3DXVECTOR3 ahead(float(nose[0]), 0.0f, float(nose[2]));
        D3DXVec3Normalize(&ahead, &ahead);
        worldtest::PlaceCamera(centre - ahead * 900.0f + D3DXVECTOR3(0, 300, 0), centre);
        g_camera->UpdateProjection();
        g_camera->UpdateFrustum();
    }
    // The racers alone, through the physics group, on a cleared picture.
    template <class Draw> gfx::PresentedFrame Racers(D3DCOLOR clear, Draw draw)
    {
        g_device->BeginScene();
        g_device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, clear, 1.0f, 0);
        draw();
        return gltest::PresentOpaqueScene(g_device);
    }
    // The racers in a mirror image, a plane through their middle, seen by a
    // camera under it: the mirrored view sees them from above and behind, as
    // the water's reflection pass sees what stands over the water.
    gfx::PresentedFrame Mirrored()
    {
        const D3DXVECTOR3 eye = g_camera->m_Eye, target = g_camera->m_Target;
        worldtest::PlaceCamera(D3DXVECTOR3(eye.x, 2.0f * centre.y - eye.y, eye.z), centre);
        const D3DXPLANE plane(0.0f, 1.0f, 0.0f, -centre.y);
        D3DXMATRIX reflect, view;
        D3DXMatrixReflect(&reflect, &plane);
        D3DXMatrixMultiply(&view, &reflect, &g_camera->m_View);
        const D3DXMATRIX own = g_camera->m_View;
        g_camera->m_View = view;
        g_camera->UpdateFrustum();
        g_camera->m_View = own;
        const gfx::PresentedFrame frame =
            Racers(kSky,
                   [&]
                   {
                       g_device->SetTransform(D3DTS_PROJECTION, &g_camera->m_Projection);
                       g_device->SetTransform(D3DTS_VIEW, &view);
                       session->physicsGroup->DoRender(1, 0);
                   });
        worldtest::PlaceCamera(eye, target);
        g_camera->UpdateFrustum();
        return frame;
    }
    // What draw gives while the racers' mounted parts have no mesh to draw.
    template <class Draw> gfx::PresentedFrame WithoutMountedParts(Draw draw)
    {
        std::vector<std::pair<QV7_DataBase_MeshObject*, BuggyMesh*>> hidden;
        for (const QV7_Buggy* racer : session->physicsGroup->racers)
            for (const MountedPart* part : racer->configuration->parts)
                if (QV7_DataBase_MeshObject* item = items->meshSystem.Item(part->item); item && item->mesh)
                {
                    hidden.emplace_back(item, item->mesh);
                    item->mesh = nullptr;
                }
        const gfx::PresentedFrame frame = draw();
        for (auto it = hidden.rbegin(); it != hidden.rend(); ++it)
            it->first->mesh = it->second;
        return frame;
    }

    std::string savedData, savedProgram;
    std::unique_ptr<QV7_ItemDatabase> items;
    std::unique_ptr<QV7_Profiles> profiles;
    QV7_MapSystem* session = nullptr;
    D3DXVECTOR3 centre{0.0f, 0.0f, 0.0f};
};

int MountedParts(const QV7_PhysicsGroup& group)
{
    int parts = 0;
    for (const QV7_Buggy* racer : group.racers)
        parts += racer->configuration ? racer->configuration->parts.Count() : 0;
    return parts;
}

// The shadow pass's caster picture, drawn from the camera instead of the sun
// into the picture instead of the shadow map: the shadow effect writes the
// depth in red and nothing else, so no pixel of a racer may carry green or
// blue. A mounted part drawn in its own colours would.
TEST_F(RacerPassesGlTest, InTheShadowPassTheRacersAndTheirPartsWriteOnlyTheirDepth)
{
    QV7_ShadowMap* shadow = session->shadowMap.get();
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(shadow->m_Enabled);
    ASSERT_GT(MountedParts(*session->physicsGroup), 0);
    shadow->m_LightView = g_camera->m_View;
    shadow->m_LightProjection = g_camera->m_Projection;
    const gfx::PresentedFrame casters = Racers(0xFF000000,
                                               [&]
                                               {
                                                   g_device->SetTransform(D3DTS_VIEW, &g_camera->m_View);
                                                   session->physicsGroup->DoRender(0, 1);
                                               });
    gltest::SavePicture(casters, "racers_shadow_pass");
    int covered = 0, coloured = 0;
    for (uint32_t pixel : casters.pixels)
    {
        covered += (pixel & 0xFFFFFF) != 0;
        coloured += worldtest::Channel(pixel, 8) > 8 || worldtest::Channel(pixel, 0) > 8;
    }
    EXPECT_GT(covered, width * height / 100);
    EXPECT_LT(coloured, covered / 100) << covered << " covered";
}

// Mirrored, every racer shows its outside. The demo buggies and their parts
// are closed solids, whose nearest faces are their outsides: drawn with no
// culling at all, the mirror image is what the right culling shows, while
// the direct culling would show the insides. Compared where the mounted
// parts are, the pixels that change when they are left out.
TEST_F(RacerPassesGlTest, InTheReflectionTheRacersAndTheirPartsShowTheirOutsides)
{
    ASSERT_GT(MountedParts(*session->physicsGroup), 0);
    const gfx::PresentedFrame culled = Mirrored();
    const gfx::PresentedFrame bare = WithoutMountedParts([&] { return Mirrored(); });
    for (QV7_DataBase_MeshObject* object : items->meshSystem.objects)
        if (object->mesh)
            for (uint32_t& cull : object->mesh->m_SubsetWords[MESH_WORD_CULLMODE])
                cull = D3DCULL_NONE;
    const gfx::PresentedFrame unculled = Mirrored();
    gltest::SavePicture(culled, "racers_mirrored");
    gltest::SavePicture(bare, "racers_mirrored_without_parts");
    gltest::SavePicture(unculled, "racers_mirrored_unculled");
    int parts = 0, wrong = 0;
    for (size_t i = 0; i < culled.pixels.size(); ++i)
    {
        if (worldtest::Distance(unculled.pixels[i], bare.pixels[i]) <= 24)
            continue;
        ++parts;
        wrong += worldtest::Distance(culled.pixels[i], unculled.pixels[i]) > 24;
    }
    EXPECT_GT(parts, width * height / 400);
    EXPECT_LT(wrong, parts / 10) << parts << " pixels of mounted parts";
}
} // namespace
