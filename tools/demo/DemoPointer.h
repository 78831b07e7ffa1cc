// The demo's HUD pointer: the arrow the race draws over the player's buggy,
// turned toward the next checkpoint, and its picture in Textures2.qvx.
//
// The HUD places the mesh's origin 1500 ahead of the eye and 500 above it,
// and turns the mesh's +z axis toward the checkpoint, about the vertical
// through that origin (x to its right, y up, as in the view). The arrow lies
// along +z, head forward, and turns about the middle of its length: it spins
// in place like a compass needle, where turning about its tail would swing
// the head round a circle twice as wide and, to stay in the picture, the
// arrow would have to be half as long. It hangs a little below the origin,
// so that even pointing back at the eye, its nearest, highest edge stays
// inside the top of the picture.
#pragma once

#include "tools/writers/MeshObjectWriter.h"
#include "tools/writers/TextureContainerWriter.h"

#include <cstdint>

namespace demo
{
// Beside the maps database's other pictures.
constexpr uint32_t kPointerPictureId = 4400;
} // namespace demo

// One subset textured with the pointer's picture.
MeshObjectDescription DemoPointerMesh();
TextureContainerRecord DemoPointerPicture();
