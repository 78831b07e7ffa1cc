// The shadow map's gates, textures, light placement and shadow pass.
#include "engine/QV7_ShadowMap.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_Shaders.h"
#include "engine/effects/QV7_EffectSources.h"
#include "shell/QV7_Windows.h"

#include <cmath>
#include <stdexcept>

namespace
{
constexpr float kPi = 3.14159265358979f;
// This name is used both to find the effect's source and to register the effect with g_shaders;
// Destroy unloads it, so a later Create can register the name again.
const char* const kEffectName = "ShadowMap";

// Setting the pointer to null after the release lets Destroy, ReleaseTextures and the creation
// failure paths run any number of times without releasing a texture twice.
void ReleaseAndClear(IDirect3DTexture9*& texture)
{
    if (texture)
        texture->Release();
    texture = nullptr;
}
} // namespace

QV7_ShadowMap::~QV7_ShadowMap()
{
    Destroy();
}

// Catches every exception, including the std::runtime_error BeginUnguarded throws, and turns it
// into false with m_Enabled 0; only CreateUnguarded sets m_Enabled back to 1, so shadows stay off
// until the next Create.
template <class Operation> bool QV7_ShadowMap::Guarded(Operation operation)
{
    try
    {
        operation();
        return true;
    }
    catch (...)
    {
        // Whatever went wrong, the race goes on without shadows.
        m_Enabled = 0;
        return false;
    }
}

void QV7_ShadowMap::Create()
{
    // The result is ignored: a failed creation shows only as m_Enabled 0.
    Guarded([&] { CreateUnguarded(); });
}

void QV7_ShadowMap::CreateUnguarded()
{
    // A race created again starts from nothing: what an earlier creation made
    // is given back first, so neither the textures nor the effect leak and
    // the registry takes "ShadowMap" again.
    Destroy();
    const GameSettings* settings = g_windowsData ? &g_windowsData->m_Settings : nullptr;
    // Shadows need Detail above 3 or force_Shadow equal to 1: Detail 3 with force_Shadow 0 leaves
    // them off, Detail 4 turns them on.
    if (!settings || !(settings->Detail > 3 || settings->force_Shadow == 1))
    {
        m_Enabled = 0;
        return;
    }
    m_Enabled = 1;
    IDirect3D9* direct3D = g_engine ? g_engine->m_Direct3D : nullptr;
    // Asks whether adapter 0, with an X8R8G8B8 display, can make a D24S8 depth-stencil texture,
    // the format the second CreateTexture call uses.
    if (!direct3D || !g_device ||
        FAILED(direct3D->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL,
                                           D3DRTYPE_TEXTURE, D3DFMT_D24S8)))
    {
        m_Enabled = 0;
        QV7_Logger::Log(g_logger, "INFO: Shadow Maps not supported on current hardware.");
        return;
    }
    // These defaults (identity matrices and a light at the origin looking along +z) give the
    // fields defined values before the first BeginShadowPass computes the real ones.
    D3DXMatrixIdentity(&m_SavedView);
    D3DXMatrixIdentity(&m_SavedProjection);
    const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f), at(0.0f, 0.0f, 1.0f), up(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_LightView, &eye, &at, &up);
    D3DXMatrixIdentity(&m_LightProjection);
    // On failure CreateTextures has already logged, released what it made and set m_Enabled to 0.
    if (!CreateTextures(
            "ERROR: Shadow Maps not supported on current hardware.; CreateTexture for m_Texture Failed",
            "ERROR: Shadow Maps not supported on current hardware.; CreateTexture for m_TextureSurf "
            "Failed"))
        return;

    // The registry throws when the effect cannot be made; that is a missing
    // feature here, not a fatal error.
    const std::string* bytes = FindEffectSource(kEffectName);
    try
    {
        m_Shader = g_shaders && bytes ? g_shaders->Create(kEffectName, bytes->data(), unsigned(bytes->size()))
                                      : nullptr;
    }
    catch (...)
    {
        m_Shader = nullptr;
    }
    if (!m_Shader || !m_Shader->m_Effect)
    {
        QV7_Logger::Log(g_logger,
                        "ERROR: Shadow Maps Shader not supported on current hardware; Create shader failed");
        m_Enabled = 0;
        return;
    }
    // Both techniques are looked up even after the first fails, so each missing one gets its own
    // log line; the textures and the effect stay until Destroy, but m_Enabled 0 stops any pass.
    m_RenderShadow = m_Shader->m_Effect->GetTechniqueByName("RenderShadow");
    if (!m_RenderShadow)
    {
        QV7_Logger::Log(g_logger,
                        "WARNING: Failed to find Zephyrion Shadow Map shader technique supported by 3D "
                        "Card. Feature disabled");
        m_Enabled = 0;
    }
    m_RenderScene = m_Shader->m_Effect->GetTechniqueByName("RenderScene");
    if (!m_RenderScene)
    {
        QV7_Logger::Log(g_logger,
                        "WARNING: Failed to find Zephyrion Second Shadow Map shader technique supported "
                        "by 3D Card. Feature disabled");
        m_Enabled = 0;
    }
}

bool QV7_ShadowMap::CreateTextures(const char* textureLog, const char* depthLog)
{
    // R32F holds one 32-bit float channel per texel; the render target and the depth texture both
    // live in D3DPOOL_DEFAULT, which is why OnLostReset releases them and makes them again.
    if (FAILED(g_device->CreateTexture(kSize, kSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R32F, D3DPOOL_DEFAULT,
                                       &m_Texture, nullptr)))
    {
        m_Texture = nullptr;
        m_Enabled = 0;
        QV7_Logger::Log(g_logger, "%s", textureLog);
        return false;
    }
    // The depth texture is the same size as the colour target, so the shadow pass tests depth
    // against it rather than against the back buffer's depth surface.
    if (FAILED(g_device->CreateTexture(kSize, kSize, 1, D3DUSAGE_DEPTHSTENCIL, D3DFMT_D24S8, D3DPOOL_DEFAULT,
                                       &m_TextureSurf, nullptr)))
    {
        m_TextureSurf = nullptr;
        m_Enabled = 0;
        QV7_Logger::Log(g_logger, "%s", depthLog);
        ReleaseAndClear(m_Texture);
        return false;
    }
    // New textures hold nothing known: the first pass clears them whole.
    m_MapKnown = m_CastersKnown = false;
    m_Drawn.clear();
    return true;
}

void QV7_ShadowMap::ReleaseTextures()
{
    // The receivers bind the texture to the effect, which holds on to it: a
    // device reset fails while any default-pool texture is still held.
    if (m_Shader && m_Shader->m_Effect && m_Texture)
        m_Shader->m_Effect->SetTexture("g_txShadow", nullptr);
    ReleaseAndClear(m_Texture);
    ReleaseAndClear(m_TextureSurf);
}

// These hold the references GetRenderTarget and GetDepthStencilSurface returned; they are dropped
// once the device is pointed back at the saved surfaces, or when a pass fails.
void QV7_ShadowMap::ReleaseSaved()
{
    if (m_SavedTarget)
        m_SavedTarget->Release();
    if (m_SavedDepth)
        m_SavedDepth->Release();
    m_SavedTarget = nullptr;
    m_SavedDepth = nullptr;
}

// The order matters: ReleaseTextures unbinds g_txShadow from the effect, so it must run before the
// effect is unloaded.
void QV7_ShadowMap::Destroy()
{
    Guarded(
        [&]
        {
            ReleaseSaved();
            ReleaseTextures();
            if (m_Shader && g_shaders)
                g_shaders->Unload(m_Shader);
            m_Shader = nullptr;
            m_RenderShadow = m_RenderScene = nullptr;
        });
}

void QV7_ShadowMap::OnLostReset(int lost)
{
    Guarded(
        [&]
        {
            // Device lost: only the default-pool textures go; the effect and the technique handles
            // stay for the reset.
            if (lost == 1)
            {
                ReleaseTextures();
                return;
            }
            // After a reset the textures are made again only while shadows are still on;
            // CreateTextures clears m_MapKnown, so the next pass clears the whole map.
            if (m_Enabled && g_device)
                CreateTextures(
                    "ERROR: Shadow Maps not supported on current hardware. CreateTexture for m_Texture "
                    "Failed",
                    "ERROR: Shadow Maps not supported on current hardware. CreateTexture for m_TextureSurf "
                    "Failed");
        });
}

int QV7_ShadowMap::BeginShadowPass(const D3DXVECTOR3& sunDirection)
{
    int result = 0;
    // A fault gives 0, so the caller does not call EndShadowPass, as the header requires.
    if (!Guarded([&] { result = BeginUnguarded(sunDirection); }))
        return 0;
    return result;
}

int QV7_ShadowMap::BeginUnguarded(const D3DXVECTOR3& sun)
{
    if (!m_Enabled || !g_device || !g_camera || !m_Texture || !m_TextureSurf)
        return 0;
    D3DXVECTOR3 direction;
    D3DXVec3Normalize(&direction, &sun);

    // A 45-degree field with aspect 1 suits the square map; the far plane of 40000 lies well
    // beyond the light's distance of 7000.
    D3DXMatrixPerspectiveFovLH(&m_LightProjection, kPi / 4.0f, 1.0f, 1.0f, 40000.0f);
    const D3DXVECTOR3& eye = g_camera->m_Eye;
    // The light sits kLightDistance back from the camera, against the sun's direction: a sun
    // direction of (0,-1,0) with the camera at (100,50,0) puts the light at (100,7050,0), looking
    // down.
    m_LightEye = D3DXVECTOR3(eye.x - kLightDistance * direction.x, eye.y - kLightDistance * direction.y,
                             eye.z - kLightDistance * direction.z);
    const D3DXVECTOR3 target(m_LightEye.x + direction.x, m_LightEye.y + direction.y,
                             m_LightEye.z + direction.z);
    // Looking straight along the up vector has no defined roll: a sun at the
    // zenith takes z as its up.
    const bool vertical = std::fabs(direction.y) > 0.9999f;
    // A direction of (0,-1,0) has |y| = 1 > 0.9999, so its up vector is z.
    const D3DXVECTOR3 up = vertical ? D3DXVECTOR3(0.0f, 0.0f, 1.0f) : D3DXVECTOR3(0.0f, 1.0f, 0.0f);
    D3DXMatrixLookAtLH(&m_LightView, &m_LightEye, &target, &up);

    IDirect3DSurface9* colour = nullptr;
    IDirect3DSurface9* depth = nullptr;
    // The current target is saved before it is replaced; any failure below releases it again
    // before throwing.
    g_device->GetRenderTarget(0, &m_SavedTarget);
    if (FAILED(m_Texture->GetSurfaceLevel(0, &colour)) || FAILED(g_device->SetRenderTarget(0, colour)))
    {
        if (colour)
            colour->Release();
        ReleaseSaved();
        throw std::runtime_error("shadow target");
    }
    // This drops only the reference GetSurfaceLevel added; the device keeps its own reference
    // while the surface is its render target.
    colour->Release();
    // The shadow depth texture is bound only when the current depth surface could be saved, so
    // EndUnguarded always has a surface to put back when it changed one.
    if (SUCCEEDED(g_device->GetDepthStencilSurface(&m_SavedDepth)))
    {
        if (SUCCEEDED(m_TextureSurf->GetSurfaceLevel(0, &depth)))
        {
            g_device->SetDepthStencilSurface(depth);
            depth->Release();
        }
    }
    else
        m_SavedDepth = nullptr;

    // The camera's matrices are swapped for the light's so that casters drawn from the camera use
    // the light's view; EndUnguarded restores them from these saved copies.
    m_SavedView = g_camera->m_View;
    m_SavedProjection = g_camera->m_Projection;
    g_camera->m_View = m_LightView;
    g_camera->m_Projection = m_LightProjection;

    // This scene is ended by EndUnguarded's EndScene.
    g_device->BeginScene();
    ClearMap();
    g_device->SetTransform(D3DTS_PROJECTION, &m_LightProjection);
    g_device->SetTransform(D3DTS_VIEW, &m_LightView);
    return 1;
}

void QV7_ShadowMap::ClearMap()
{
    // Colour 255 is blue only: the single red channel of the target gets 0,
    // which the effect reads as "no caster". Outside what the last pass drew
    // the map still holds that and depth 1: only that is cleared again (on a
    // software rasteriser a clear of the whole 2048 x 2048 map, colour and
    // depth, was some 5 % of a race frame's CPU time).
    const DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER;
    // The first pass after the textures are made clears everything; later passes clear only the
    // rectangles the previous pass drew, and clear nothing when it drew none.
    if (!m_MapKnown)
        g_device->Clear(0, nullptr, flags, 255, 1.0f, 0);
    else if (!m_Drawn.empty())
        g_device->Clear(DWORD(m_Drawn.size()), m_Drawn.data(), flags, 255, 1.0f, 0);
    // The caster record restarts with the light's matrices and the map's size; m_CastersKnown
    // false makes MayShadow answer true while the pass runs.
    m_Casters.Begin(m_LightView, m_LightProjection, int(kSize));
    m_CastersKnown = false;
    // Draws are counted from here, to be compared with the casters noted when the pass ends.
    m_DrawsBefore = gfx::DrawCount(g_device);
    m_NotedCasters = 0;
}

void QV7_ShadowMap::NoteCaster(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius)
{
    m_Casters.Add(world, centre, radius);
    ++m_NotedCasters;
}

D3DXMATRIX QV7_ShadowMap::ReceiverWorld(const D3DXMATRIX& world)
{
    D3DXMATRIX lifted = world;
    // _42 is the world translation's y: the receiver moves one unit up along world y.
    lifted._42 += 1.0f;
    return lifted;
}

bool QV7_ShadowMap::MayShadow(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius) const
{
    // Until a whole pass has ended, every receiver is treated as possibly shadowed.
    return !m_CastersKnown || m_Casters.MayShadow(m_Casters.AreaOf(world, centre, radius));
}

void QV7_ShadowMap::EndShadowPass()
{
    // After a fault the saved surfaces are still released, so their references are not kept.
    if (!Guarded([&] { EndUnguarded(); }))
        ReleaseSaved();
}

void QV7_ShadowMap::EndUnguarded()
{
    if (!g_device)
        return;
    g_device->EndScene();
    // With 12 draws since ClearMap and 11 casters noted, one draw is not accounted for by the
    // noted spheres, so CoverAll is called.
    if (gfx::DrawCount(g_device) - m_DrawsBefore != m_NotedCasters)
        m_Casters.CoverAll();
    // These rectangles are what the next ClearMap clears.
    m_Drawn = m_Casters.Rects();
    // The pass has ended, so from here MayShadow uses the caster record and ClearMap clears only
    // m_Drawn.
    m_MapKnown = m_CastersKnown = true;
    if (g_camera)
    {
        g_camera->m_Projection = m_SavedProjection;
        g_camera->m_View = m_SavedView;
        g_device->SetTransform(D3DTS_PROJECTION, &m_SavedProjection);
        g_device->SetTransform(D3DTS_VIEW, &m_SavedView);
    }
    if (m_SavedDepth)
        g_device->SetDepthStencilSurface(m_SavedDepth);
    if (m_SavedTarget)
        g_device->SetRenderTarget(0, m_SavedTarget);
    // The device holds its own references to the targets put back, so the saved ones are no longer
    // needed.
    ReleaseSaved();
}
