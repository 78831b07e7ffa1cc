// The garage previews drawn into a menu picture on the gl back-end, as the
// new-buggy and weapons pages draw them: a buggy on sale in its own paint,
// an owned one in red, a locked one and a full-game weapon as black shapes
// (the locked buggy's paint keeps only the grey sheen of its reflection).
// QV7_SAVE_PICTURES=DIR keeps the frames to look at.
#include "engine/QV7_Camera.h"
#include "gui/QV7_Menu_Picture.h"
#include "menus/GaragePreviews.h"
#include "tests/tools/DemoBuggiesGlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
using demogl::kSky;

struct Colours
{
    int covered = 0; // pixels not sky
    int black = 0;   // of those, every channel below 24
    int red = 0;     // of those, red well above green and blue
    int unpainted = 0; // of those, black or a dark grey: no colour of its own
};

Colours Count(const gfx::PresentedFrame& frame)
{
    Colours colours;
    for (uint32_t pixel : frame.pixels)
    {
        if (pixel == kSky)
            continue;
        const int r = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), b = int(pixel & 0xFF);
        ++colours.covered;
        colours.black += r < 24 && g < 24 && b < 24;
        colours.red += r > 60 && r > g + 40 && r > b + 40;
        colours.unpainted += std::max({r, g, b}) - std::min({r, g, b}) < 16 && r + g + b < 300;
    }
    return colours;
}

class GaragePreviewsGl : public demogl::DemoBuggiesGlFixture
{
  protected:
    void SetUp() override
    {
        DemoBuggiesGlFixture::SetUp();
        camera = std::make_unique<QV7_Camera>();
        device->SetRenderState(D3DRS_ZENABLE, TRUE);
        picture.m_Left = 0, picture.m_Top = 0, picture.m_Right = 800, picture.m_Bottom = 600;
        g_bestOwnedModel = 2;
    }
    void TearDown() override
    {
        g_newBuggyPreview[0] = g_newBuggyPreview[1] = NewBuggyPreview();
        g_weaponPreview[0] = nullptr;
        g_bestOwnedModel = 0;
        camera.reset();
        DemoBuggiesGlFixture::TearDown();
    }
    gfx::PresentedFrame Draw(const char* id, MenuPictureDrawCallback callback, const std::string& name)
    {
        std::snprintf(picture.m_Id, sizeof picture.m_Id, "%s", id);
        picture.m_DrawCallback = callback;
        const gfx::PresentedFrame frame = Frame([&] { picture.Draw(0); });
        Save(frame, name);
        return frame;
    }
    const QV7_DataBase_MeshObject* BaseOfType(int32_t type) const
    {
        for (const QV7_DataBase_MeshObject* object : system.objects)
            if (object->type == type && object->flag == 0)
                return object;
        return nullptr;
    }

    std::unique_ptr<QV7_Camera> camera;
    QV7_Menu_Picture picture;
};

TEST_F(GaragePreviewsGl, NewBuggiesOnSaleOwnedAndLockedLookApart)
{
    g_newBuggyPreview[1] = {system.models[3], false, false};
    const Colours onSale = Count(Draw("ID3DMODELRIGHT", DrawNewBuggyModel, "preview_new_buggy"));
    g_newBuggyPreview[1].owned = true;
    const Colours owned = Count(Draw("ID3DMODELRIGHT", DrawNewBuggyModel, "preview_new_buggy_owned"));
    g_newBuggyPreview[1] = {system.models[3], false, true};
    const Colours locked = Count(Draw("ID3DMODELRIGHT", DrawNewBuggyModel, "preview_new_buggy_locked"));

    const int picture = int(demogl::kSize * demogl::kSize);
    EXPECT_GT(onSale.covered, picture / 20) << "the buggy fills a good part of the picture";
    EXPECT_LT(onSale.black, onSale.covered / 2);
    EXPECT_LT(onSale.red, onSale.covered / 50);
    // The same outline each time; only the look changes.
    EXPECT_NEAR(owned.covered, onSale.covered, onSale.covered / 50);
    EXPECT_NEAR(locked.covered, onSale.covered, onSale.covered / 50);
    // The red replaces the paint's light, so the textures still show through.
    EXPECT_GT(owned.red, owned.covered / 4);
    EXPECT_GT(locked.unpainted, locked.covered * 9 / 10);
}

TEST_F(GaragePreviewsGl, AFullGameWeaponIsABlackShapeAndAFlamerIsNot)
{
    g_weaponPreview[0] = BaseOfType(ITEM_FLAMER);
    const Colours flamer = Count(Draw("ID3DMODEL", DrawWeaponModel, "preview_weapon_flamer"));
    g_weaponPreview[0] = BaseOfType(ITEM_CANNON);
    const Colours cannon = Count(Draw("ID3DMODEL", DrawWeaponModel, "preview_weapon_cannon"));
    // The flamer's barrel is dark, but its tank is not.
    EXPECT_GT(flamer.covered, 200);
    EXPECT_LT(flamer.black, flamer.covered * 3 / 4);
    EXPECT_GT(cannon.covered, 200);
    EXPECT_GT(cannon.black, cannon.covered * 9 / 10);
}
} // namespace
