/*
 * Draws the 3D previews inside garage menu pictures. Each Draw callback reads globals the pages
 * set: the shop item, the upgrade part, three weapon slots, the ammunition, two new-buggy choices,
 * or the hub's owned buggies. It then aims the camera with SetCameraEye and SetCameraTarget, sets
 * light 0, and renders either one database mesh or a whole buggy configuration. Every model turns
 * by the shared g_garageYaw, except in the hub, which uses g_hubYaw. Per-type placement tables
 * give the eye, target and model position, and a type without a placement draws nothing. The
 * callbacks never use their picture argument and use the control id only to choose a slot or side.
 */
#include "menus/GaragePreviews.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_Engine.h"
#include "menus/QV7_GarageHub.h"
#include "platform/gfx/D3D9.h"
#include "race/buggies/BuggyMesh.h"
#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/buggies/QV7_DataBase_MeshObject.h"
#include "race/profiles/BuggyConfiguration.h"
#include "race/profiles/QV7_Profiles.h"
#include "race/profiles/RenderBuggyConfiguration.h"

#include <cstring>

// This is the turn angle shared by every garage preview and is passed to D3DX as a yaw in radians.
float g_garageYaw = 0.0f;
const QV7_DataBase_MeshObject* g_shopPreviewItem = nullptr;
MountedPart* g_upgradePart = nullptr;
// Index 0 is the main picture (ID3DMODEL), 1 the left one and 2 the right one.
const QV7_DataBase_MeshObject* g_weaponPreview[3] = {};
// This is the model FitsModel is checked against; a weapon that does not fit it is drawn black.
int g_bestOwnedModel = 0;
const QV7_DataBase_MeshObject* g_ammoPreview = nullptr;
// Index 0 is the left picture (ID3DMODELLEFT) and 1 the right one.
NewBuggyPreview g_newBuggyPreview[2];

namespace
{
enum class PreviewLight
{
    Normal,
    Dim,
};

void SetPreviewLight(PreviewLight kind)
{
    if (!g_device)
        return;
    // The dim light is for side pictures, so the main preview stands out.
    const float diffuse = kind == PreviewLight::Normal ? 0.5f : 0.2f;
    const float specular = kind == PreviewLight::Normal ? 0.6f : 0.25f;
    D3DLIGHT9 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    // The light points along +z, the same way every placement looks, from the eye near z 0 towards
    // targets further along z.
    light.Direction = {0.0f, 0.0f, 1.0f};
    light.Diffuse = {diffuse, diffuse, diffuse, 0.0f};
    light.Specular = {specular, specular, specular, 0.0f};
    g_device->SetLight(0, &light);
    g_device->LightEnable(0, TRUE);
}

// Scale, then the turn about the vertical axis, then the (unturned) translation.
D3DXMATRIX PreviewWorld(float yaw, float scale, const D3DXVECTOR3& at)
{
    D3DXQUATERNION turn;
    D3DXQuaternionRotationYawPitchRoll(&turn, yaw, 0.0f, 0.0f);
    D3DXMATRIX scaled, turned, moved, world;
    D3DXMatrixScaling(&scaled, scale, scale, scale);
    D3DXMatrixRotationQuaternion(&turned, &turn);
    D3DXMatrixTranslation(&moved, at.x, at.y, at.z);
    // With D3DX row vectors, scaled times turned applies the scale first. The translation goes
    // last, so the model spins in place at `at` instead of circling the origin.
    D3DXMatrixMultiply(&world, &scaled, &turned);
    D3DXMatrixMultiply(&world, &world, &moved);
    return world;
}
// Where one kind of preview stands: eye, target and the model's position.
struct Placement
{
    D3DXVECTOR3 eye, target, at;
};

// The eye is 600 up and looks at height 100, 1600 ahead; the model sits at -160, so the buggy is
// seen from above.
const Placement kBuggyPlacement{{0, 600, 0}, {0, 100, 1600}, {0, -160, 1600}};

void Place(const Placement& placement, PreviewLight light)
{
    SetCameraEye(placement.eye.x, placement.eye.y, placement.eye.z);
    SetCameraTarget(placement.target.x, placement.target.y, placement.target.z);
    SetPreviewLight(light);
}

// One database object's own mesh (no parts), through the item's own drawing
// and its crash guard: a fault in one preview costs that picture only.
// silhouette: all black; tint: r, g, b replacing the materials, or null.
void DrawItemMesh(const QV7_DataBase_MeshObject* item, const D3DXMATRIX& world, int silhouette = 0,
                  const float* tint = nullptr)
{
    if (!item || !item->mesh || !g_device)
        return;
    item->Render(world, silhouette, tint, 0);
}

// Weapons only the full game sells, and those no owned buggy can carry,
// show as black shapes.
int WeaponSilhouette(const QV7_DataBase_MeshObject& weapon)
{
    // These three types return 1 whatever the owned model is.
    if (weapon.type == 4 || weapon.type == 5 || weapon.type == 12)
        return 1;
    // Only a FitsModel result of exactly 1 gives a normal picture; any other value gives a
    // silhouette.
    return weapon.FitsModel(g_bestOwnedModel) == 1 ? 0 : 1;
}

// The red of a model the player already owns.
const float kOwnedTint[3] = {1.0f, 0.0f, 0.0f};

bool DrawnAlone(const QV7_DataBase_MeshObject* item)
{
    // Types 6, 8 and 10 are shown on their own, not fitted on the current buggy.
    return item && (item->type == 6 || item->type == 8 || item->type == 10);
}

// Parts of types 6, 10 and 8 stand closer to the camera than whole buggies.
Placement PartPlacement(int type)
{
    if (type == 6)
        return {{0, 20, 0}, {0, 0, 300}, {0, -80, 300}};
    if (type == 10)
        return {{0, 100, 0}, {0, 0, 300}, {0, -10, 300}};
    // Type 8 and every other type land here, with the model further off, at z 400 instead of 300.
    return {{0, 100, 0}, {0, 0, 300}, {0, -40, 400}};
}

// Weapons by type; false for a type the pages do not show.
bool WeaponPlacement(int type, Placement& placement)
{
    // For an unlisted type, placement is left untouched; every caller returns on false before
    // reading it.
    switch (type)
    {
    case 1:
    case 2:
        placement = {{0, 300, 0}, {0, 100, 550}, {0, 0, 550}};
        return true;
    case 3:
        placement = {{0, 300, 0}, {0, 100, 500}, {0, 96, 500}};
        return true;
    case 4:
        placement = {{0, 300, 0}, {0, 100, 500}, {0, 0, 500}};
        return true;
    case 5:
    case 9:
    case 12:
        placement = {{0, 300, 0}, {0, 100, 550}, {0, -35, 550}};
        return true;
    default:
        return false;
    }
}

bool AmmoPlacement(int type, Placement& placement)
{
    // Types 16 to 18 stand 200 ahead, and type 19 stands further back at 600.
    if (type >= 16 && type <= 18)
        placement = {{0, 200, 0}, {0, 100, 200}, {0, 80, 200}};
    else if (type == 19)
        placement = {{0, 200, 0}, {0, 100, 600}, {0, 0, 600}};
    else
        return false;
    return true;
}

BuggyConfiguration* CurrentBuggy()
{
    const ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    return profile ? profile->currentBuggy : nullptr;
}

bool Named(const char* id, const char* name)
{
    // A null id never matches, so it selects nothing.
    return id && std::strcmp(id, name) == 0;
}
} // namespace

void DrawGarageModel(const char*, QV7_Menu_Picture*)
{
    const QV7_DataBase_MeshObject* item = g_shopPreviewItem;
    // A lone part is drawn by itself. Anything else, including no item at all, shows the current
    // buggy instead.
    if (DrawnAlone(item))
    {
        const Placement placement = PartPlacement(item->type);
        Place(placement, PreviewLight::Normal);
        DrawItemMesh(item, PreviewWorld(g_garageYaw, 1.0f, placement.at));
        return;
    }
    if (BuggyConfiguration* buggy = CurrentBuggy())
    {
        Place(kBuggyPlacement, PreviewLight::Normal);
        RenderBuggyConfiguration(buggy, nullptr, 0, 0, PreviewWorld(g_garageYaw, 1.0f, kBuggyPlacement.at));
    }
}

void DrawGarageItem(const char*, QV7_Menu_Picture*)
{
    QV7_BuggyMeshSystem* db = BuggyConfiguration::Database();
    // The upgrade part holds only an item reference, which is resolved through the buggy database;
    // without a part or a database nothing is drawn.
    const QV7_DataBase_MeshObject* item = g_upgradePart && db ? db->Item(g_upgradePart->item) : nullptr;
    if (!item)
        return;
    if (DrawnAlone(item))
    {
        const Placement placement = PartPlacement(item->type);
        Place(placement, PreviewLight::Normal);
        // The parent object's mesh is drawn, placed according to the type of the item itself.
        DrawItemMesh(item->parent, PreviewWorld(g_garageYaw, 1.0f, placement.at));
        return;
    }
    if (BuggyConfiguration* buggy = CurrentBuggy())
    {
        Place(kBuggyPlacement, PreviewLight::Normal);
        RenderBuggyConfiguration(buggy, g_upgradePart, 0, 0,
                                 PreviewWorld(g_garageYaw, 1.0f, kBuggyPlacement.at));
    }
}

void DrawWeaponModel(const char* id, QV7_Menu_Picture*)
{
    // For example, ID3DMODELL gives slot 1. An unknown or null id gives -1, and nothing is drawn.
    const int slot = Named(id, "ID3DMODEL")    ? 0
                     : Named(id, "ID3DMODELL") ? 1
                     : Named(id, "ID3DMODELR") ? 2
                                               : -1;
    const QV7_DataBase_MeshObject* weapon = slot >= 0 ? g_weaponPreview[slot] : nullptr;
    Placement placement;
    if (!weapon || !weapon->mesh || !WeaponPlacement(weapon->type, placement))
        return;
    // Only the main weapon is lit fully; the left and right previews are dimmed.
    Place(placement, slot == 0 ? PreviewLight::Normal : PreviewLight::Dim);
    DrawItemMesh(weapon, PreviewWorld(g_garageYaw, 1.0f, placement.at), WeaponSilhouette(*weapon));
}

void DrawAmmoModel(const char*, QV7_Menu_Picture*)
{
    Placement placement;
    if (!g_ammoPreview || !AmmoPlacement(g_ammoPreview->type, placement))
        return;
    Place(placement, PreviewLight::Normal);
    DrawItemMesh(g_ammoPreview, PreviewWorld(g_garageYaw, 1.0f, placement.at));
}

void DrawNewBuggyModel(const char* id, QV7_Menu_Picture*)
{
    const int side = Named(id, "ID3DMODELLEFT") ? 0 : Named(id, "ID3DMODELRIGHT") ? 1 : -1;
    if (side < 0 || !g_newBuggyPreview[side].model)
        return;
    const NewBuggyPreview& preview = g_newBuggyPreview[side];
    Place(kBuggyPlacement, PreviewLight::Normal);
    const D3DXMATRIX world = PreviewWorld(g_garageYaw, 1.0f, kBuggyPlacement.at);
    // An owned model is always tinted red and never black. Otherwise only a locked model is drawn
    // as a silhouette.
    if (preview.owned)
        DrawItemMesh(preview.model, world, 0, kOwnedTint);
    else
        DrawItemMesh(preview.model, world, preview.locked ? 1 : 0);
}

void DrawHubBuggy(const char* id, QV7_Menu_Picture*)
{
    const ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    if (!profile || !id)
        return;
    const bool middle = std::strcmp(id, "ID3DMODELMIDDLE") == 0;
    // Middle means 0, left -1 and right 1. An unrecognised id gives 2, which skips the neighbour
    // lookup and draws nothing.
    const int offset = middle                                   ? 0
                       : std::strcmp(id, "ID3DMODELLEFT") == 0  ? -1
                       : std::strcmp(id, "ID3DMODELRIGHT") == 0 ? 1
                                                                : 2;
    BuggyConfiguration* config = offset == 2 ? nullptr : OwnedNeighbour(*profile, offset);
    if (!config)
        return;
    SetCameraEye(0.0f, 600.0f, 0.0f);
    SetCameraTarget(0.0f, 100.0f, 1600.0f);
    SetPreviewLight(middle ? PreviewLight::Normal : PreviewLight::Dim);
    // This uses the buggy camera but scales the model to 0.85. The side buggies sit 10 units
    // higher than the middle one (-150 against -160).
    const D3DXMATRIX world = PreviewWorld(g_hubYaw, 0.85f, {0.0f, middle ? -160.0f : -150.0f, 1600.0f});
    RenderBuggyConfiguration(config, nullptr, middle ? 1 : 0, middle ? 0 : 1, world);
}
