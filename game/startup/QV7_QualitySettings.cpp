// Multisample wish, anisotropic filtering and the device reset that applies them.
#include "game/startup/QV7_QualitySettings.h"

#include "engine/QV7_Engine.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_TextureList.h"

QV7_QualitySettings* g_qualitySettings = nullptr;

QV7_QualitySettings::QV7_QualitySettings()
{
    g_qualitySettings = this;
    if (!g_engine)
        return;
    g_engine->m_MultisampleWish = MenuQualityStep(g_engine->m_HighestMultisample);
    // The menus' filtering, kept by the render-state cache through the reset.
    if (g_scene)
        g_scene->UseTextureFiltering(QV7_Scene::TextureFiltering::Menus);
    g_engine->Initialize(1);
}

// The first step of shut-down: the menu textures go while the device that
// holds them is still there; the menu manager, destroyed next, only forgets
// the records it pointed at.
QV7_QualitySettings::~QV7_QualitySettings()
{
    if (g_menuTextures)
        g_menuTextures->FreeAll();
    if (g_qualitySettings == this)
        g_qualitySettings = nullptr;
}
