// Drawing every emitter of an effect library once, with one stand-in particle
// and each set of states its live instances draw with, while the race loads.
// A back-end builds what a state needs on its first use (programs, a software
// rasteriser's compiled variants of them, uploads); without this the first
// shot, hit or explosion of a race pays for it in the frames it appears.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_EffectsList;

// Draws at the point given (in front of the camera, so that nothing is
// clipped before the rasteriser sees it). Uses no random numbers and changes
// no template or instance: only what the device keeps for later draws.
void WarmUpEffectDraws(QV7_EffectsList& library, const D3DXVECTOR3& at);
