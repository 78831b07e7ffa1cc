// How the racers' drawing draws one part of a buggy's model and one mounted
// item: through the buggy renderer and the item's own physics renderer,
// each opening its own render states. The physics group owns one; a test
// that wants to see which parts are drawn, and in which pass, gives its
// group one that records them.
#pragma once

#include "platform/d3dx/D3DXMath.h"

class QV7_Buggy;
class QV7_DataBase_MeshObject;

class RacerPartRenderer
{
  public:
    virtual ~RacerPartRenderer() = default;
    virtual void RenderPart(QV7_Buggy& buggy, int part, int destroyed, int reflection, int shadow, int late,
                            const D3DXMATRIX& world);
    virtual void RenderItem(const QV7_DataBase_MeshObject& item, QV7_Buggy& buggy, int destroyed,
                            int reflection, float angle, int shadow, int spin, const D3DXMATRIX& world);
};
