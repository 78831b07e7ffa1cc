// Buggy database objects: defaults, names and chain walks.
#include "race/buggies/QV7_DataBase_MeshObject.h"

#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "shell/QV7_Logger.h"
#include "shell/QV7_ReportException.h"

// Equipment is types 1 to 5 (the five weapons) plus 9 and 12, so turbo, engine, repair, power,
// alternator and the parts in between are left out.
bool IsEquipmentType(int32_t type)
{
    return (type >= ITEM_FLAMER && type <= ITEM_TESLA_COIL) || type == ITEM_SHIELD || type == ITEM_JAMMER;
}

bool IsAmmunitionType(int32_t type)
{
    // Both ends count, so exactly the four types 16, 17, 18 and 19 are ammunition.
    return type >= ITEM_AMMO_FIRST && type <= ITEM_AMMO_LAST;
}

ItemNamePair::ItemNamePair() : name{"*"}, description{"*"} {}

// The price starts at 1000 and the resale value at 500. attachWords starts zeroed, so FitsModel
// gives 0 on every model until the object is filled in.
QV7_DataBase_MeshObject::QV7_DataBase_MeshObject()
    : value1(1000), value2(500), value3(0), value4(0), reserved(-1), mesh(nullptr), word(0), type(0), flag(0),
      parent(nullptr), child(nullptr), attachWords{}
{
}

const ItemNamePair* QV7_DataBase_MeshObject::Names(int language) const
{
    if (names.count == 0)
        return nullptr;
    // A language outside the collection falls back to the first pair. With three pairs, language 5
    // or -1 both give names[0].
    return language >= 0 && language < names.count ? names[language] : names[0];
}

// The loader refuses cyclic chains, so both walks end.
int QV7_DataBase_MeshObject::Level() const
{
    int level = 1;
    // Each child link adds one level. An object whose child has a child of its own is at level 3.
    for (const QV7_DataBase_MeshObject* lower = child; lower; lower = lower->child)
        ++level;
    return level;
}

const QV7_DataBase_MeshObject* QV7_DataBase_MeshObject::ChainBase() const
{
    const QV7_DataBase_MeshObject* base = this;
    while (base->child)
        base = base->child;
    return base;
}

const QV7_DataBase_MeshObject* QV7_DataBase_MeshObject::AtLevel(int level) const
{
    // The walk starts from the chain's lowest object and climbs parent links. Level 1 takes no
    // steps and level 3 takes two. A null parent before the count is used up gives null, and any
    // level below 1 gives null at once.
    const QV7_DataBase_MeshObject* object = level >= 1 ? ChainBase() : nullptr;
    for (; object && level > 1; --level)
        object = object->parent;
    return object;
}

const AttachPoint* QV7_DataBase_MeshObject::AttachPointFor(int model) const
{
    return model >= 0 && model < ATTACH_MODEL_COUNT ? &attachPoints[model] : nullptr;
}

uint32_t QV7_DataBase_MeshObject::FitsModel(int model) const
{
    return model >= 0 && model < ATTACH_MODEL_COUNT ? attachWords[model] : 0;
}

void QV7_DataBase_MeshObject::Render(const D3DXMATRIX& world, int silhouette, const float* tint,
                                     int /*pass*/) const
{
    if (!mesh)
        return;
    // RunGuarded reports a fault by returning false. The method then only logs it and returns
    // normally, and nothing is drawn.
    if (!RunGuarded(
            [&]
            {
                // The world matrix is written into the mesh itself before each draw, because
                // RenderMesh reads the transform from the mesh and not from an argument.
                mesh->m_World = world;
                QV7_BuggyMeshSystem::RenderMesh(*mesh, silhouette, tint);
            }))
        QV7_Logger::Log(g_logger, "ERROR: void QV7_DataBase_MeshObject::Render()");
}

void QV7_DataBase_MeshObject::RenderPhysics(const RacerDrawState* racer, const D3DXMATRIX& world, int black,
                                            int mirrored, int spin, float spinAngle, int shadowPass) const
{
    if (!mesh)
        return;
    if (!RunGuarded(
            [&]
            {
                mesh->m_World = world;
                QV7_BuggyMeshSystem::RenderPhysicsMesh(*mesh, racer, black, mirrored, spin, spinAngle,
                                                       shadowPass);
            }))
        QV7_Logger::Log(g_logger, "ERROR: QV7_DataBase_MeshObject::RenderPhysics()");
}
