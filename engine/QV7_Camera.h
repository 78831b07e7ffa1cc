// The scene camera: the world, view and projection matrices every renderer
// uses, sent to the device whenever they change, and the six frustum planes
// the mesh renderers cull bounding spheres against. One camera exists per
// device (g_camera); the race cameras, the menu previews, the water
// reflection and the shadow pass move it.
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>

class QV7_Camera
{
  public:
    enum Plane
    {
        kLeft,
        kRight,
        kTop,
        kBottom,
        kNear,
        kFar,
        kPlaneCount
    };
    // Objects this far outside a plane still count as visible, so that
    // meshes touching the frustum's edge never pop.
    static constexpr float kCullMargin = 30.0f;

    QV7_Camera();
    ~QV7_Camera();
    QV7_Camera(const QV7_Camera&) = delete;
    QV7_Camera& operator=(const QV7_Camera&) = delete;

    // 1 (lost) does nothing; 0 puts the camera back to its start pose.
    void OnLostReset(int lost);
    void SetEye(float x, float y, float z);
    void SetTarget(float x, float y, float z);
    void UpdateView();
    void UpdateProjection();
    void UpdateFrustum();

    // A perspective of pi/4 and the viewport's aspect, near 1, the given far;
    // the camera is left alone.
    static void SetPerspective(D3DXMATRIX* out, float farPlane);
    static bool IsSphereVisible(const D3DXMATRIX* world, const D3DXVECTOR3* centre, const QV7_Camera* camera,
                                float radius);

    // The movie mode freezes the eye and the view: it is the camera-ride flag
    // of the moving scenery, which hands it in while it lives (the debug
    // console switches it). Null: no ride, the camera always follows.
    const uint32_t* m_MovieMode = nullptr;
    // The sky dome's "view changed" mark, handed in while a sky lives; set
    // whenever the eye moves or a render surface swaps the view. Null: no sky.
    int* m_SkyViewChanged = nullptr;
    // While set, every sphere counts as visible. The race's warm-up
    // frame sets it, so that it draws every mesh in every pass (the water's
    // mirrored one too) and the device builds the states each needs behind
    // the loading page, not in the race when the mesh first comes into view.
    bool m_SeesEverything = false;
    bool MovieMode() const { return m_MovieMode && *m_MovieMode != 0; }
    void MarkSkyViewChanged()
    {
        if (m_SkyViewChanged)
            *m_SkyViewChanged = 1;
    }

    D3DXMATRIX m_World;
    D3DXMATRIX m_View;
    D3DXMATRIX m_Projection;
    D3DXVECTOR3 m_Eye;
    // The look-at point; after SetCameraYawPitchRoll the yaw, pitch and roll.
    D3DXVECTOR3 m_Target;
    D3DXPLANE m_FrustumPlanes[kPlaneCount];
    // The base vertical field of view; the projection adds 0.15 radians.
    float m_Fov = 0.0f;

  private:
    void StartPose(const D3DXVECTOR3& target);
    void SendView();
};

extern QV7_Camera* g_camera;

void SetCameraEye(float x, float y, float z);
void SetCameraTarget(float x, float y, float z);
void SetCameraYawPitchRoll(float yaw, float pitch, float roll);
