// A race's sun shadows: each frame the casters are drawn from the sun into a
// 2048 by 2048 single-channel float texture (the shadow pass), and the
// receivers then draw a second pass with the "ShadowMap" effect that
// compares against it, using the light's view and projection kept here.
// Shadows are optional: the object switches itself off when the settings, the
// hardware or the effect do not allow them, and for the rest of the race
// after any fault.
#pragma once

#include "engine/ShadowCasters.h"
#include "platform/d3dx/D3DXMath.h"
#include "platform/d3dx/Effect.h"

struct ShaderEntry;

class QV7_ShadowMap
{
  public:
    static constexpr UINT kSize = 2048;
    // How far up-light of the camera the light sits.
    static constexpr float kLightDistance = 7000.0f;

    QV7_ShadowMap() = default;
    ~QV7_ShadowMap();
    QV7_ShadowMap(const QV7_ShadowMap&) = delete;
    QV7_ShadowMap& operator=(const QV7_ShadowMap&) = delete;

    void Create();
    void Destroy();
    // 1 releases the textures; 0 makes them again when shadows are on.
    void OnLostReset(int lost);
    // 1 when the device now renders into the shadow textures with the
    // light's matrices; EndShadowPass must follow then, and only then. The
    // light travels along sunDirection (the race gives the island's sun).
    int BeginShadowPass(const D3DXVECTOR3& sunDirection);
    void EndShadowPass();
    // A caster drawn in the shadow pass (one for each draw): the
    // object-space sphere holding what the draw draws, with its world matrix.
    void NoteCaster(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius);
    // Whether anything the sphere holds can lie in a caster's shadow: a
    // receiver that cannot draws nothing but ones in its shadow pass.
    bool MayShadow(const D3DXMATRIX& world, const D3DXVECTOR3& centre, float radius) const;
    // A receiver's world in its shadow sub-pass: raised one unit, so that its
    // multiply passes the depth test over the pixels its own pass left.
    static D3DXMATRIX ReceiverWorld(const D3DXMATRIX& world);

    int m_Enabled = 0;
    D3DXMATRIX m_SavedView;
    D3DXMATRIX m_SavedProjection;
    IDirect3DTexture9* m_Texture = nullptr;
    IDirect3DTexture9* m_TextureSurf = nullptr;
    IDirect3DSurface9* m_SavedTarget = nullptr;
    IDirect3DSurface9* m_SavedDepth = nullptr;
    D3DXVECTOR3 m_LightEye{0.0f, 0.0f, 0.0f};
    D3DXMATRIX m_LightView;
    D3DXMATRIX m_LightProjection;
    ShaderEntry* m_Shader = nullptr;
    D3DXHANDLE m_RenderShadow = nullptr;
    D3DXHANDLE m_RenderScene = nullptr;
    // The casters of the shadow pass (so far, while it runs); what the last
    // whole pass drew, outside which the map holds its cleared values while
    // m_MapKnown; and whether m_Casters describes the map's contents.
    ShadowCasters m_Casters;
    std::vector<D3DRECT> m_Drawn;
    // The device's draws when the pass began, and the casters noted since:
    // a draw not noted leaves the casters anywhere.
    uint64_t m_DrawsBefore = 0;
    uint64_t m_NotedCasters = 0;
    bool m_MapKnown = false;
    bool m_CastersKnown = false;

  private:
    void ClearMap();
    void CreateUnguarded();
    bool CreateTextures(const char* textureLog, const char* depthLog);
    void ReleaseTextures();
    void ReleaseSaved();
    int BeginUnguarded(const D3DXVECTOR3& sun);
    void EndUnguarded();
    // Runs an operation; any fault inside switches shadows off for good.
    template <class Operation> bool Guarded(Operation operation);
};
