// The demo's HUD pointer as the maps database carries it: an arrow with
// its head at the front, placed by the HUD's own matrix for a checkpoint in
// every direction round the eye, projects whole inside the HUD's picture,
// its tip toward the checkpoint and its tail away from it.
#include "tools/demo/DemoMapsDatabase.h"

#include "engine/QV7_Camera.h"
#include "platform/io/BinaryReader.h"
#include "race/session/RaceHud.h"
#include "world/MapsDatabaseLayout.h"
#include "world/MeshObjectBlock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
// The point the HUD turns the arrow about, in its view.
const D3DXVECTOR3 kPivot(0.0f, 500.0f, 1500.0f);

D3DXVECTOR3 Position(const MeshVertex& vertex)
{
    return D3DXVECTOR3(vertex.position[0], vertex.position[1], vertex.position[2]);
}

D3DXVECTOR3 Placed(const D3DXMATRIX& world, const D3DXVECTOR3& local)
{
    D3DXVECTOR3 placed;
    D3DXVec3TransformCoord(&placed, &local, &world);
    return placed;
}

// The middle of the vertices at the mesh's front (its largest z) or back.
D3DXVECTOR3 EndOf(const MeshObjectBlock& block, bool front)
{
    const auto byLength = [](const MeshVertex& a, const MeshVertex& b)
    { return a.position[2] < b.position[2]; };
    const float z = (front ? *std::max_element(block.vertices.begin(), block.vertices.end(), byLength)
                           : *std::min_element(block.vertices.begin(), block.vertices.end(), byLength))
                        .position[2];
    D3DXVECTOR3 sum(0.0f, 0.0f, 0.0f);
    int count = 0;
    for (const MeshVertex& vertex : block.vertices)
        if (vertex.position[2] == z)
            sum += Position(vertex), ++count;
    return sum / float(count);
}

// How far a point of the placed arrow lies toward `direction` from the
// pivot, seen from above: 1 straight that way, -1 straight away.
float Toward(const D3DXVECTOR3& direction, const D3DXVECTOR3& point)
{
    D3DXVECTOR3 offset = point - kPivot;
    offset.y = 0.0f;
    D3DXVec3Normalize(&offset, &offset);
    return D3DXVec3Dot(&direction, &offset);
}

TEST(DemoPointerTest, TheWholeArrowStaysInThePictureWithItsTipTowardTheCheckpointAllRound)
{
    const MapsDatabaseFileRecord file = DemoMapsDatabase();
    ASSERT_EQ(file.pointerMeshFlag, kPointerMeshFollows);
    BinaryReader reader(file.pointerMesh);
    MeshObjectBlock block;
    ASSERT_EQ(ParseMeshObjectBlock(reader, block), "");
    ASSERT_FALSE(block.vertices.empty());
    const D3DXVECTOR3 tip = EndOf(block, true), tail = EndOf(block, false);
    // The head is the front: the arrow comes to a point there, and its
    // widest place, the barbs, lies in front of the middle.
    float widest = 0.0f;
    for (const MeshVertex& vertex : block.vertices)
        widest = std::max(widest, std::fabs(vertex.position[0]));
    for (const MeshVertex& vertex : block.vertices)
    {
        if (vertex.position[2] == tip.z)
        {
            EXPECT_LT(std::fabs(vertex.position[0]), 1.0f);
        }
        if (std::fabs(vertex.position[0]) == widest)
        {
            EXPECT_GT(vertex.position[2], 0.0f);
        }
    }

    // Without a device the HUD's projection is for a square picture, the
    // narrowest a window gets; the height does not depend on the width.
    D3DXMATRIX projection;
    QV7_Camera::SetPerspective(&projection, 40000.0f);
    D3DXMATRIX view;
    D3DXMatrixIdentity(&view);
    for (int degrees = 0; degrees < 360; degrees += 15)
    {
        SCOPED_TRACE(degrees);
        const float turn = float(degrees) * 3.14159265f / 180.0f;
        const D3DXVECTOR3 toward(std::sin(turn), 0.0f, std::cos(turn));
        // The checkpoint's height plays no part: the HUD puts it at the arrow's.
        const D3DXVECTOR3 checkpoint = kPivot + toward * 5000.0f + D3DXVECTOR3(0.0f, -800.0f, 0.0f);
        const D3DXMATRIX world = RaceHud::PointerWorld(view, checkpoint);
        float farthestSide = 0.0f, highest = 0.0f, nearest = 1.0f;
        for (const MeshVertex& vertex : block.vertices)
        {
            const D3DXVECTOR3 onScreen = Placed(projection, Placed(world, Position(vertex)));
            farthestSide = std::max(farthestSide, std::fabs(onScreen.x));
            highest = std::max(highest, std::fabs(onScreen.y));
            nearest = std::min(nearest, onScreen.z);
        }
        EXPECT_LT(farthestSide, 0.95f);
        EXPECT_LT(highest, 0.95f);
        EXPECT_GT(nearest, 0.0f);
        EXPECT_GT(Toward(toward, Placed(world, tip)), 0.999f);
        EXPECT_LT(Toward(toward, Placed(world, tail)), -0.999f);
    }
}
} // namespace
