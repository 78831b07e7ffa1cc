// A draw that throws inside an effect's pass must not leave the effect
// begun: an effect left begun refuses every later Begin, and the renderer
// would draw nothing more for the rest of the race. On the null back-ends a
// demo race is loaded by the game's own wiring; each renderer that draws
// through an effect pass draws once with a device whose draws throw while a
// pass is open, and its effect must begin again afterwards. The effects'
// emitters are drawn as the race's load draws them once each.
#include "effects/EffectDrawWarmUp.h"
#include "effects/QV7_EffectsList.h"
#include "effects/QV7_EffectsListMap.h"
#include "engine/QV7_Camera.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Shaders.h"
#include "engine/QV7_ShadowMap.h"
#include "figures/AnimatedMeshList.h"
#include "platform/gfx/DeviceBase.h"
#include "platform/gfx/null/NullGfx.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "race/session/QV7_MapSystem.h"
#include "race/session/RaceLoop.h"
#include "shell/QV7_Globals.h"
#include "tests/platform/gfx/NullDeviceTestSupport.h"
#include "tests/race/session/DemoRaceFixture.h"
#include "world/QV7_FadingVegetation.h"
#include "world/QV7_Landscape.h"
#include "world/QV7_Mesh_StaticObjects.h"
#include "world/QV7_ShoreLines.h"
#include "world/QV7_TreeVegetation.h"
#include "world/QV7_ZephyrionItems.h"

#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace
{
// The last effect call in the record begins a pass: a pass is open.
bool EffectPassOpen()
{
    const std::vector<std::string>& calls = gfx::null::Calls();
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
    {
        if (call->rfind("Effect.BeginPass(", 0) == 0)
            return true;
        if (call->rfind("Effect.EndPass(", 0) == 0 || call->rfind("Effect.End(", 0) == 0)
            return false;
    }
    return false;
}

// A device beside the null device whose draws throw while an effect pass is
// open; it stands in for g_device while one renderer draws.
class ThrowingDrawDevice : public gfx::DeviceBase
{
  public:
    using DeviceBase::DeviceBase;

    static ThrowingDrawDevice* Beside(IDirect3DDevice9* device)
    {
        IDirect3D9* direct3D = nullptr;
        device->GetDirect3D(&direct3D);
        D3DDEVICE_CREATION_PARAMETERS creation{};
        device->GetCreationParameters(&creation);
        D3DCAPS9 caps{};
        device->GetDeviceCaps(&caps);
        auto* made = new ThrowingDrawDevice(direct3D, creation, caps, nullptr);
        direct3D->Release();
        made->SetUpBuffers(nulltest::SmallWindowParameters());
        made->BeginScene();
        return made;
    }

    int thrown = 0;

    // It is never presented.
    bool ReadPresentedFrame(gfx::PresentedFrame&) override { return false; }

  protected:
    HRESULT PresentBackBuffer() override { return D3D_OK; }
    HRESULT ResetBackBuffer(D3DPRESENT_PARAMETERS&) override { return D3D_OK; }
    HRESULT Draw(const gfx::DrawCall&) override
    {
        if (!EffectPassOpen())
            return D3D_OK;
        ++thrown;
        throw std::runtime_error("draw");
    }
};

struct FaultCase
{
    const char* renderer;
    std::function<ID3DXEffect*(QV7_MapSystem&)> effect;
    std::function<void(QV7_MapSystem&)> draw;
};

ID3DXEffect* ShadowEffect(QV7_MapSystem& session)
{
    return session.shadowMap && session.shadowMap->m_Shader ? session.shadowMap->m_Shader->m_Effect : nullptr;
}

const FaultCase kCases[] = {
    {"trees", [](QV7_MapSystem& s) { return s.trees->m_Shader ? s.trees->m_Shader->m_Effect : nullptr; },
     [](QV7_MapSystem& s) { s.trees->Render(0); }},
    // The scenery stands clear of the grid, out of every racer's shadow: with
    // the casters forgotten, every piece is drawn in the shadow pass.
    {"static objects", ShadowEffect,
     [](QV7_MapSystem& s)
     {
         s.shadowMap->m_CastersKnown = false;
         s.staticObjects->Render(0, s.shadowMap.get());
     }},
    {"landscape", ShadowEffect, [](QV7_MapSystem& s) { g_landscape->Render(0, s.shadowMap.get()); }},
    {"items", [](QV7_MapSystem& s) { return s.items->m_Shader ? s.items->m_Shader->m_Effect : nullptr; },
     [](QV7_MapSystem& s) { s.items->Render(); }},
    {"shorelines",
     [](QV7_MapSystem& s) { return s.shoreLines->m_Shader ? s.shoreLines->m_Shader->m_Effect : nullptr; },
     [](QV7_MapSystem& s) { s.shoreLines->Render(); }},
    {"buggies' shadows", ShadowEffect,
     [](QV7_MapSystem& s)
     {
         if (s.shadowMap->BeginShadowPass(D3DXVECTOR3(0.3f, -1.0f, 0.2f)) != 1)
             return;
         s.physicsGroup->DoRender(0, 1);
         s.shadowMap->EndShadowPass();
     }},
    {"effects",
     [](QV7_MapSystem& s)
     {
         QV7_EffectsList* library = s.liveEffects ? s.liveEffects->m_GlobalLibrary : nullptr;
         return library && library->m_Effect ? library->m_Effect->m_Effect : nullptr;
     },
     [](QV7_MapSystem& s)
     { WarmUpEffectDraws(*s.liveEffects->m_GlobalLibrary, g_camera->m_Eye + D3DXVECTOR3(0.0f, 0.0f, 1000.0f)); }},
    {"skinned drivers",
     [](QV7_MapSystem&)
     { return g_skinnedEffect && g_skinnedEffect->m_Effect ? g_skinnedEffect->m_Effect->m_Effect : nullptr; },
     [](QV7_MapSystem& s) { s.physicsGroup->DoRender(0, 0); }},
};

void PrintTo(const FaultCase& fault, std::ostream* out)
{
    *out << fault.renderer;
}

class EffectPassFaultTest : public racetest::DemoRaceFixture, public ::testing::WithParamInterface<FaultCase>
{
  protected:
    EffectPassFaultTest() { detail = 4; } // shadows on, every renderer drawn
};

TEST_P(EffectPassFaultTest, AThrowingDrawLeavesTheEffectEnded)
{
    const FaultCase& fault = GetParam();
    QV7_MapSystem* session = Load(1, RACE_MODE_CHAMPIONSHIP, 0);
    ASSERT_NE(session, nullptr);
    // A few frames of the race: the camera on the player, the racers in their seats.
    RaceLoop race(*session);
    for (int frame = 0; frame < 5; ++frame)
        ASSERT_EQ(race.Frame(), RaceLoop::CONTINUE);
    ID3DXEffect* effect = fault.effect(*session);
    ASSERT_NE(effect, nullptr) << fault.renderer;

    ThrowingDrawDevice* throwing = ThrowingDrawDevice::Beside(g_device);
    IDirect3DDevice9* const device = g_device;
    g_device = throwing;
    try
    {
        fault.draw(*session);
    }
    catch (const std::exception&)
    {
        // A renderer without a guard of its own passes the fault on, with the
        // scene's work space still open: closed here, so the session ends
        // cleanly.
        if (g_scene->m_Open)
            g_scene->EndWorkSpace(0);
    }
    g_device = device;
    const int thrown = throwing->thrown;
    throwing->EndScene();
    throwing->Release();

    EXPECT_GT(thrown, 0) << fault.renderer << " drew nothing inside its effect's pass";
    UINT passes = 0;
    EXPECT_EQ(effect->Begin(&passes, 0), D3D_OK) << fault.renderer << " left its effect begun";
    effect->End();
}

INSTANTIATE_TEST_SUITE_P(Renderers, EffectPassFaultTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info)
                         {
                             std::string name;
                             for (const char* c = info.param.renderer; *c; ++c)
                                 if (std::isalnum(static_cast<unsigned char>(*c)))
                                     name += *c;
                             return name;
                         });
} // namespace
