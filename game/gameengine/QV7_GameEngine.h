// The game's engine: the engine device with the parts above engine/ that live
// with it, made, destroyed and reset at their places in the engine's order:
// the menus' particles, the input devices (which lend the debug console their
// keyboard) and the landscape, and the intro movie, the menus and the water,
// which reset with the device while they exist. The game, its tools and every
// test that needs those parts make this engine; the plain QV7_Engine has none.
#pragma once

#include "engine/QV7_Engine.h"

class QV7_Input;
class QV7_Particles2D;
class QV7_Landscape;

class QV7_GameEngine : public QV7_Engine
{
  public:
    QV7_GameEngine();
    ~QV7_GameEngine() override;

    QV7_Input* m_Input = nullptr;
    QV7_Particles2D* m_Particles2D = nullptr;
    QV7_Landscape* m_Landscape = nullptr;

  protected:
    void CreatePartAbove(PartAbove part) override;
    void DestroyPartAbove(PartAbove part) override;
    void PartAboveLostReset(DevicePartAbove part, int lost) override;
    void BackBufferResized(int width, int height) override;

  private:
    void CreateInput();
    void DestroyInput();
};
