// Helpers the landscape shares with the other world renderers: the map's fog
// applied the one way they all apply it, the inward-spiralling strip that
// draws a 17 by 17 grid (the land's tiles and the water grid) and a float
// floor.
#pragma once

#include "platform/d3dx/D3DXMath.h"

#include <cstdint>

// Sets the eight fog states from the landscape's fog block through the
// render-state cache. The vertex and table modes go in the order that never
// leaves both on at once. Nothing without a landscape or a cache.
void ApplyLandscapeFog();

// 576 indices of a strip over 17 by 17 vertices (vertex (row, column) is
// row * 17 + column): 574 triangles, 62 of them degenerate at the turns,
// two for each of the 256 cells.
void BuildSpiralStrip(uint16_t* indices);

float FloorF(float value);
