// The demo's HUD pointer: a flat arrow whose head rises in a low ridge, so
// that it reads from below and from the side alike; an orange shaft and a
// yellow head, like the checkpoint gates it leads to.
#include "tools/demo/DemoPointer.h"

#include "tools/demo/DemoPictures.h"
#include "tools/writers/ImageWriters.h"

#include <algorithm>
#include <cmath>

namespace
{
// In model units: x across, y up, z forward. Everything stands on one flat
// underside, the side of the arrow the eye sees from below, with thin edges
// round it; the head's top is a low ridge, highest across its base, so that
// from the side it rises over the shaft and slopes down to the tip.
constexpr float kTail = -260.0f, kTip = 260.0f, kHeadBase = 40.0f;
constexpr float kShaftHalfWidth = 48.0f, kHeadHalfWidth = 130.0f;
// Below the origin the HUD turns it about.
constexpr float kBottom = -130.0f, kShaftTop = -100.0f, kRidgeTop = -70.0f, kEdgeTop = -115.0f,
                kTipTop = -125.0f;

// Where along the arrow a point lies, tail 0 to tip 1: the picture runs that way.
float AlongArrow(const D3DXVECTOR3& p)
{
    return (p.z - kTail) / (kTip - kTail);
}

// One flat triangle wound to face along `outward`. The eye always looks up
// at the arrow, at its underside, where the sun never reaches: every face
// is lit as its mirror image above would be, so that the arrow shows in its
// colours, shaded by its sides, never as a dark shape against the sky.
void Triangle(MeshObjectDescription& mesh, D3DXVECTOR3 a, D3DXVECTOR3 b, D3DXVECTOR3 c,
              const D3DXVECTOR3& outward)
{
    D3DXVECTOR3 ab = b - a, ac = c - a, normal;
    D3DXVec3Cross(&normal, &ab, &ac);
    if (D3DXVec3Dot(&normal, &outward) < 0.0f)
    {
        std::swap(b, c);
        normal = -normal;
    }
    D3DXVec3Normalize(&normal, &normal);
    normal.y = std::fabs(normal.y);
    const uint16_t first = uint16_t(mesh.vertices.size());
    for (const D3DXVECTOR3* p : {&a, &b, &c})
        mesh.vertices.push_back({{p->x, p->y, p->z}, {normal.x, normal.y, normal.z}, {AlongArrow(*p), 0.5f}});
    mesh.faces.push_back({first, uint16_t(first + 1), uint16_t(first + 2), 0});
}

// Corners in order round the quad.
void Quad(MeshObjectDescription& mesh, const D3DXVECTOR3& a, const D3DXVECTOR3& b, const D3DXVECTOR3& c,
          const D3DXVECTOR3& d, const D3DXVECTOR3& outward)
{
    Triangle(mesh, a, b, c, outward);
    Triangle(mesh, a, c, d, outward);
}

// An upright rectangle across z = `z`, x from x0 to x1, y from y0 to y1.
void Across(MeshObjectDescription& mesh, float z, float x0, float x1, float y0, float y1,
            const D3DXVECTOR3& outward)
{
    Quad(mesh, {x0, y0, z}, {x1, y0, z}, {x1, y1, z}, {x0, y1, z}, outward);
}

const D3DXVECTOR3 kUp(0.0f, 1.0f, 0.0f), kDown(0.0f, -1.0f, 0.0f), kBack(0.0f, 0.0f, -1.0f);

void Shaft(MeshObjectDescription& mesh)
{
    const float w = kShaftHalfWidth;
    for (float y : {kBottom, kShaftTop})
        Quad(mesh, {-w, y, kTail}, {w, y, kTail}, {w, y, kHeadBase}, {-w, y, kHeadBase},
             y == kBottom ? kDown : kUp);
    for (float x : {-w, w})
        Quad(mesh, {x, kBottom, kTail}, {x, kBottom, kHeadBase}, {x, kShaftTop, kHeadBase},
             {x, kShaftTop, kTail}, D3DXVECTOR3(x, 0.0f, 0.0f));
    Across(mesh, kTail, -w, w, kBottom, kShaftTop, kBack);
}

// Height of the head's top across its base: a low ridge along the middle,
// thin at the barbs.
float HeadTopAt(float x)
{
    return kRidgeTop + (kEdgeTop - kRidgeTop) * std::fabs(x) / kHeadHalfWidth;
}

// Underside and top, each fanned from the tip through the corners across
// the base (the top through the ridge too), so that no corner lies on
// another face's edge.
void HeadCaps(MeshObjectDescription& mesh)
{
    const float w = kShaftHalfWidth, W = kHeadHalfWidth;
    const float under[4] = {-W, -w, w, W};
    for (int i = 0; i < 3; ++i)
        Triangle(mesh, {under[i], kBottom, kHeadBase}, {under[i + 1], kBottom, kHeadBase},
                 {0.0f, kBottom, kTip}, kDown);
    const float top[5] = {-W, -w, 0.0f, w, W};
    for (int i = 0; i < 4; ++i)
        Triangle(mesh, {top[i], HeadTopAt(top[i]), kHeadBase}, {top[i + 1], HeadTopAt(top[i + 1]), kHeadBase},
                 {0.0f, kTipTop, kTip}, kUp);
}

// The back of the head round the shaft, and its two sides down to the tip.
void HeadSides(MeshObjectDescription& mesh)
{
    const float w = kShaftHalfWidth, W = kHeadHalfWidth;
    const D3DXVECTOR3 ridge(0.0f, kRidgeTop, kHeadBase);
    Triangle(mesh, {-w, kShaftTop, kHeadBase}, {w, kShaftTop, kHeadBase}, ridge, kBack);
    for (float side : {-1.0f, 1.0f})
    {
        const float x0 = side * w, x1 = side * W;
        const D3DXVECTOR3 neckLow(x0, kBottom, kHeadBase), neckMiddle(x0, kShaftTop, kHeadBase),
            neckHigh(x0, HeadTopAt(x0), kHeadBase), barbLow(x1, kBottom, kHeadBase),
            barbHigh(x1, kEdgeTop, kHeadBase);
        Triangle(mesh, barbLow, neckLow, neckMiddle, kBack);
        Triangle(mesh, barbLow, neckMiddle, neckHigh, kBack);
        Triangle(mesh, barbLow, neckHigh, barbHigh, kBack);
        Triangle(mesh, neckMiddle, ridge, neckHigh, kBack);
        const D3DXVECTOR3 outward(side * (kTip - kHeadBase), 0.0f, W);
        Quad(mesh, barbLow, {0.0f, kBottom, kTip}, {0.0f, kTipTop, kTip}, barbHigh, outward);
    }
}
} // namespace

MeshObjectDescription DemoPointerMesh()
{
    MeshObjectDescription mesh;
    mesh.id = 1;
    mesh.materials.resize(1);
    mesh.materials[0].texture0Id = demo::kPointerPictureId;
    Shaft(mesh);
    HeadCaps(mesh);
    HeadSides(mesh);
    return mesh;
}

TextureContainerRecord DemoPointerPicture()
{
    ImagePixels picture;
    picture.width = 64;
    picture.height = 8;
    const float headStart = (kHeadBase - kTail) / (kTip - kTail);
    for (uint32_t y = 0; y < picture.height; ++y)
        for (uint32_t x = 0; x < picture.width; ++x)
        {
            const float along = (float(x) + 0.5f) / float(picture.width);
            picture.argb.push_back(
                along < headStart
                    ? demo::MixArgb(0xFFE85A10, 0xFFFF9A1C, along / headStart)
                    : demo::MixArgb(0xFFFFD02A, 0xFFFFEC70, (along - headStart) / (1.0f - headStart)));
        }
    return {int32_t(demo::kPointerPictureId), WritePng(picture, false)};
}
