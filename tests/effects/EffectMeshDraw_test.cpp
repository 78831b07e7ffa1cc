// Mesh particles on the null device: a placed template's mesh emitter drawn
// at each particle's placement with the mesh's own alpha test, a streak
// stretched along its trail, and a live instance's mesh rules (scale mode,
// render words, age fade, no z-write, no mip) in the order they reach the
// device.
#include "tests/effects/EffectsTestSupport.h"

#include "effects/EffectInstance.h"
#include "effects/EffectMesh.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Scene.h"

#include <string>

using namespace effectstest;

namespace
{
constexpr int kMeshId = 3;

class EffectMeshDrawTest : public EffectsFixture
{
  protected:
    void SetUp() override
    {
        EffectsFixture::SetUp();
        AddTexture(7);
        EffectLibraryDescription d = OneEmitter({Emit(60, 1, 100000)}, 1000, 0, kMeshId);
        // Z-write on in the words, so switching it off shows on the device.
        d.templates[0].emitters[0].render = {1, 5, 2, 1, 1, 80, 0};
        d.meshes.push_back(MakeBoxMesh(D3DXVECTOR3(10, 10, 10), 7, kMeshId));
        library = &Load(d);
        effect = library->m_Templates[0];
        mesh = library->FindMeshById(kMeshId);
        gfx::null::ClearCalls();
    }
    void TearDown() override
    {
        manager.m_Instances.Clear();
        EffectsFixture::TearDown();
    }
    static long Find(const std::string& call, long from = 0)
    {
        const std::vector<std::string>& calls = gfx::null::Calls();
        for (size_t i = size_t(from); i < calls.size(); ++i)
            if (calls[i] == call)
                return long(i);
        return -1;
    }
    static size_t Draws() { return gfx::null::CountCalls("DrawIndexedPrimitive("); }
    QV7_EffectsList* library = nullptr;
    EffectTemplate* effect = nullptr;
    EffectMesh* mesh = nullptr;
    QV7_EffectsListMap manager;
};
} // namespace

TEST_F(EffectMeshDrawTest, APlacedMeshEmitterDrawsEachParticleAtItsPlacementWithTheMeshAlphaTest)
{
    ASSERT_NE(mesh, nullptr);
    const float radius = mesh->m_SphereRadius;
    EffectMeshParticle* p = effect->emitters[0]->meshParticles.Add();
    p->position = {5, 0, 0};
    p->scale = 2.0f;
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, 100, 0, 0);
    g_scene->SetRenderState(FALSE, D3DRS_ALPHATESTENABLE);
    gfx::null::ClearCalls();
    library->RenderTemplate(effect, placement);
    EXPECT_EQ(Draws(), 1u);
    EXPECT_LT(Find("SetRenderState(15,1)"), gfx::null::FindCall("DrawIndexedPrimitive(")) << "alpha test on";
    EXPECT_GE(Find("SetRenderState(15,1)"), 0);
    EXPECT_EQ(g_scene->GetRenderState(D3DRS_ALPHAREF), 112u);
    EXPECT_FLOAT_EQ(mesh->m_World._11, 2.0f);
    EXPECT_FLOAT_EQ(mesh->m_World._41, 105.0f);
    EXPECT_FLOAT_EQ(mesh->m_SphereRadius, radius * 2.0f) << "bounds follow the particle's scale";

    // A streak: stretched along z by |P - L| / radius x 0.5 + stretch, facing L.
    p->scale = 1.0f;
    p->streak = 1;
    p->stretch = 0.5f;
    p->trail.Add()->position = {5, 0, 40};
    library->RenderTemplate(effect, placement);
    const D3DXVECTOR3 z(mesh->m_World._31, mesh->m_World._32, mesh->m_World._33);
    EXPECT_NEAR(D3DXVec3Length(&z), 40.0f / radius * 0.5f + 0.5f, 1e-4f);
    EXPECT_NEAR(std::abs(z.z), D3DXVec3Length(&z), 1e-3f) << "along the trail";
    EXPECT_FLOAT_EQ(mesh->m_World._41, 105.0f);

    // Trail copies: one more draw per trail point.
    p->streak = 0;
    p->trailCopies = 1;
    gfx::null::ClearCalls();
    library->RenderTemplate(effect, placement);
    EXPECT_EQ(Draws(), 2u);
}

// Wreck panels shrink to nothing as they fade: a draw at scale 0 leaves the
// mesh its own size for the next particle, and a streak drawn after it is
// stretched by that size.
TEST_F(EffectMeshDrawTest, AMeshDrawnAtScaleZeroKeepsItsSizeForLaterDraws)
{
    ASSERT_NE(mesh, nullptr);
    const float radius = mesh->m_SphereRadius;
    const D3DXVECTOR3 boxMax = mesh->m_BoxMax;
    ASSERT_GT(radius, 0.0f);
    EffectMeshParticle* p = effect->emitters[0]->meshParticles.Add();
    D3DXMATRIX placement;
    D3DXMatrixIdentity(&placement);
    p->scale = 0.0f;
    library->RenderTemplate(effect, placement);
    EXPECT_EQ(mesh->m_SphereRadius, 0.0f);
    p->scale = 2.0f;
    library->RenderTemplate(effect, placement);
    EXPECT_FLOAT_EQ(mesh->m_SphereRadius, radius * 2.0f);
    EXPECT_FLOAT_EQ(mesh->m_BoxMax.x, boxMax.x * 2.0f);
    EXPECT_FLOAT_EQ(mesh->m_World._11, 2.0f);

    p->scale = 0.0f;
    library->RenderTemplate(effect, placement);
    p->scale = 1.0f;
    p->streak = 1;
    p->stretch = 0.5f;
    p->trail.Add()->position = {0, 0, 40};
    gfx::null::ClearCalls();
    library->RenderTemplate(effect, placement);
    EXPECT_EQ(Draws(), 1u);
    const D3DXVECTOR3 z(mesh->m_World._31, mesh->m_World._32, mesh->m_World._33);
    EXPECT_NEAR(D3DXVec3Length(&z), 40.0f / radius * 0.5f + 0.5f, 1e-4f);
}

TEST_F(EffectMeshDrawTest, AnInstanceAppliesItsMeshRulesAroundTheDraw)
{
    EffectInstance* instance = manager.CreateInstance(effect, 0);
    instance->Tick();
    ASSERT_EQ(instance->m_EmitterStates[0]->m_MeshParticles.Count(), 1);
    instance->m_MeshScaleMode = 1;
    instance->m_AgeFade = 1;
    instance->m_Age = 500.0f; // half of 1000 ms: ALPHAREF 127
    instance->m_NoZWrite = 1;
    instance->m_MeshNoMip = 1;
    instance->m_Scale = 3.0f;
    gfx::null::ClearCalls();
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    instance->Render(world, 3.0f);
    const long words = Find("SetRenderState(24,80)");
    const long fade = Find("SetRenderState(24,127)", words);
    const long zOff = Find("SetRenderState(14,0)", fade);
    const long noMip = Find("SetSamplerState(0,7,0)", zOff);
    const long draw = gfx::null::FindCall("DrawIndexedPrimitive(");
    const long mip = Find("SetSamplerState(0,7,2)", draw);
    const long zOn = Find("SetRenderState(14,1)", draw);
    EXPECT_GE(Find("SetRenderState(20,2)"), 0) << "the words' destination blend";
    EXPECT_GE(words, 0);
    EXPECT_GT(fade, words) << "the age fade replaces the words' reference";
    EXPECT_GT(zOff, fade);
    EXPECT_GT(noMip, zOff);
    EXPECT_GT(draw, noMip);
    EXPECT_GT(mip, draw);
    EXPECT_GT(zOn, draw);
    EXPECT_LT(Find("SetRenderState(24,112)"), 0) << "the mesh leaves the instance's alpha test alone";
    EXPECT_EQ(mesh->m_Scale, 3.0f) << "scale mode 1: the draw scale";
    EXPECT_EQ(mesh->m_NoAlphaTest, 1);
    EXPECT_EQ(mesh->m_NoMip, 0) << "cleared after the draw";
    EXPECT_EQ(g_scene->m_Open, 0);

    // Scale mode 0: the particle's own scale.
    instance->m_MeshScaleMode = 0;
    instance->m_EmitterStates[0]->m_MeshParticles[0]->scale = 0.5f;
    instance->Render(world, 3.0f);
    EXPECT_EQ(mesh->m_Scale, 0.5f);
}

TEST_F(EffectMeshDrawTest, TheManagerDrawsAnInstancesMeshParticles)
{
    EffectInstance* instance = manager.CreateInstance(effect, 0);
    instance->m_Position = {0, 0, 500};
    instance->Tick();
    g_camera->SetEye(0.0f, 0.0f, 0.0f);
    gfx::null::ClearCalls();
    manager.Render();
    EXPECT_EQ(Draws(), 1u);
    EXPECT_FLOAT_EQ(mesh->m_World._43, 500.0f);
}
