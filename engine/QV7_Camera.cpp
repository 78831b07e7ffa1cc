// The scene camera's matrices, device updates and frustum tests.
#include "engine/QV7_Camera.h"

#include "engine/QV7_Engine.h"

// The camera that the free SetCamera functions below act on. Each constructor sets it to the
// newest camera, and a destructor clears it only while it still points at that camera, so these
// functions do nothing while no camera exists.
QV7_Camera* g_camera = nullptr;

namespace
{
constexpr float kPi = 3.14159265358979f;
// Only UpdateProjection adds this to m_Fov. SetPerspective uses a plain pi/4.
constexpr float kFovExtra = 0.15f;
constexpr float kNearDistance = 1.0f;
constexpr float kFarDistance = 40000.0f;

// The engine's viewport; the device's when there is no engine.
float ViewportAspect()
{
    // Zero-initialised so that, with no engine viewport and no device, Height stays 0 and the
    // aspect falls back to 1. An 800 by 600 viewport gives 1.333.
    D3DVIEWPORT9 viewport{};
    if (g_engine && g_engine->m_Viewport.Height > 0)
        viewport = g_engine->m_Viewport;
    else if (g_device)
        g_device->GetViewport(&viewport);
    return viewport.Height > 0 ? float(viewport.Width) / float(viewport.Height) : 1.0f;
}

// Without a device, only the copy the camera keeps is updated.
void SendTransform(D3DTRANSFORMSTATETYPE state, const D3DXMATRIX& matrix)
{
    if (g_device)
        g_device->SetTransform(state, &matrix);
}

// A signed distance, in world units only because UpdateFrustum normalises every plane. It is
// positive on the side the plane faces.
float Distance(const D3DXPLANE& plane, const D3DXVECTOR3& point)
{
    return plane.a * point.x + plane.b * point.y + plane.c * point.z + plane.d;
}
} // namespace

QV7_Camera::QV7_Camera()
{
    // The projection adds kFovExtra to this, giving about 0.935 radians vertically.
    m_Fov = kPi / 4.0f;
    m_Eye = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    m_Target = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    g_camera = this;
    // The first pose looks slightly up and to the side; after a reset the
    // camera looks level along x.
    StartPose(D3DXVECTOR3(10.0f, 21.0f, 12.0f));
}

QV7_Camera::~QV7_Camera()
{
    if (g_camera == this)
        g_camera = nullptr;
}

// The projection is built before SetEye because SetEye ends in UpdateFrustum, which multiplies the
// view by m_Projection. The final SetTarget leaves a frustum that matches the finished pose.
void QV7_Camera::StartPose(const D3DXVECTOR3& target)
{
    D3DXMatrixIdentity(&m_World);
    D3DXMatrixIdentity(&m_View);
    D3DXMatrixIdentity(&m_Projection);
    // The eye is set only through SetEye, so that a reset during movie mode
    // leaves the frozen eye where it is.
    UpdateProjection();
    SetEye(0.0f, 20.0f, 0.0f);
    SetTarget(target.x, target.y, target.z);
}

void QV7_Camera::OnLostReset(int lost)
{
    // Any value other than 1 resets the pose, aiming from the eye at height 20 towards a target
    // level with it.
    if (lost == 1)
        return;
    StartPose(D3DXVECTOR3(10.0f, 20.0f, 0.0f));
}

void QV7_Camera::SetEye(float x, float y, float z)
{
    // In movie mode the eye keeps its value, but the view is still re-sent and the frustum
    // rebuilt.
    if (!MovieMode())
    {
        m_Eye = D3DXVECTOR3(x, y, z);
        MarkSkyViewChanged();
    }
    UpdateView();
}

void QV7_Camera::SetTarget(float x, float y, float z)
{
    m_Target = D3DXVECTOR3(x, y, z);
    UpdateView();
}

void QV7_Camera::SendView()
{
    SendTransform(D3DTS_VIEW, m_View);
}

void QV7_Camera::UpdateView()
{
    // In movie mode the frozen m_View is sent unchanged, and the frustum is rebuilt from it and
    // the current projection.
    if (!MovieMode())
    {
        const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
        D3DXMatrixLookAtLH(&m_View, &m_Eye, &m_Target, &up);
    }
    SendView();
    UpdateFrustum();
}

void QV7_Camera::UpdateProjection()
{
    // The aspect is read again on every call, so a call after a back-buffer resize picks up the
    // new shape.
    D3DXMatrixPerspectiveFovLH(&m_Projection, m_Fov + kFovExtra, ViewportAspect(), kNearDistance,
                               kFarDistance);
    SendTransform(D3DTS_PROJECTION, m_Projection);
    UpdateFrustum();
}

void QV7_Camera::SetPerspective(D3DXMATRIX* out, float farPlane)
{
    // A null out does nothing. The device and the camera's matrices are not touched.
    if (out)
        D3DXMatrixPerspectiveFovLH(out, kPi / 4.0f, ViewportAspect(), kNearDistance, farPlane);
}

void QV7_Camera::UpdateFrustum()
{
    D3DXMATRIX p;
    // The planes are taken from view times projection, so they lie in world space. Each plane is w
    // plus or minus one column, facing inwards: a point inside the frustum has a non-negative
    // distance to all six.
    D3DXMatrixMultiply(&p, &m_View, &m_Projection);
    // Column j of the combined matrix, as (P1j, P2j, P3j, P4j).
    auto column = [&](int j) { return D3DXPLANE(p.m[0][j], p.m[1][j], p.m[2][j], p.m[3][j]); };
    const D3DXPLANE x = column(0), y = column(1), z = column(2), w = column(3);
    auto plus = [](const D3DXPLANE& a, const D3DXPLANE& b)
    { return D3DXPLANE(a.a + b.a, a.b + b.b, a.c + b.c, a.d + b.d); };
    auto minus = [](const D3DXPLANE& a, const D3DXPLANE& b)
    { return D3DXPLANE(a.a - b.a, a.b - b.b, a.c - b.c, a.d - b.d); };
    const D3DXPLANE planes[kPlaneCount] = {plus(w, x), minus(w, x), minus(w, y),
                                           plus(w, y), plus(w, z),  minus(w, z)};
    // Normalising lets IsSphereVisible compare distances against the radius and kCullMargin in
    // world units.
    for (int i = 0; i < kPlaneCount; ++i)
        D3DXPlaneNormalize(&m_FrustumPlanes[i], &planes[i]);
}

// The camera, world and centre must not be null. A sphere is culled only when its transformed
// centre lies beyond a single plane by more than radius plus 30. With radius 5, a distance of -34
// keeps it and -36 culls it.
bool QV7_Camera::IsSphereVisible(const D3DXMATRIX* world, const D3DXVECTOR3* centre, const QV7_Camera* camera,
                                 float radius)
{
    if (camera->m_SeesEverything)
        return true;
    D3DXVECTOR3 position;
    D3DXVec3TransformCoord(&position, centre, world);
    for (const D3DXPLANE& plane : camera->m_FrustumPlanes)
        if (Distance(plane, position) < -radius - kCullMargin)
            return false;
    return true;
}

void SetCameraEye(float x, float y, float z)
{
    if (g_camera)
        g_camera->SetEye(x, y, z);
}

void SetCameraTarget(float x, float y, float z)
{
    if (g_camera)
        g_camera->SetTarget(x, y, z);
}

// Builds the camera's pose as a rotation about the origin moved to the eye, then inverts it to get
// the view. While no camera exists, nothing happens.
void SetCameraYawPitchRoll(float yaw, float pitch, float roll)
{
    QV7_Camera* camera = g_camera;
    if (!camera)
        return;
    if (!camera->MovieMode())
    {
        D3DXQUATERNION rotation;
        D3DXQuaternionRotationYawPitchRoll(&rotation, yaw, pitch, roll);
        const D3DXVECTOR3 centre(0.0f, 0.0f, 0.0f);
        D3DXMATRIX pose;
        D3DXMatrixAffineTransformation(&pose, 1.0f, &centre, &rotation, &camera->m_Eye);
        D3DXMatrixInverse(&camera->m_View, nullptr, &pose);
        // From here on m_Target holds angles, not a point, until SetTarget is called again.
        // UpdateView would aim at it as a point.
        camera->m_Target = D3DXVECTOR3(yaw, pitch, roll);
    }
    // Sent, and the frustum rebuilt, even in movie mode, when the view is left as it was.
    SendTransform(D3DTS_VIEW, camera->m_View);
    camera->UpdateFrustum();
}
