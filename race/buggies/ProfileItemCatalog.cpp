// The buggy database as the profiles see it.
#include "race/buggies/ProfileItemCatalog.h"

#include "race/buggies/QV7_BuggyMeshSystem.h"

// Points at the published catalog; while it is null, every item index counts as known and every
// model index maps to item -1.
const ProfileItemCatalog* g_profileItemCatalog = nullptr;

ProfileItemCatalog ProfileItemCatalog::From(const QV7_BuggyMeshSystem& database)
{
    ProfileItemCatalog catalog;
    catalog.objectCount = database.objects.Count();
    // modelItems follows the order of database.models, so model index m maps to modelItems[m], the
    // position of that model in objects.
    for (const QV7_DataBase_MeshObject* model : database.models)
        catalog.modelItems.push_back(database.ItemIndex(model));
    catalog.firstEquipment = database.equipment.empty() ? -1 : database.ItemIndex(database.equipment.front());
    return catalog;
}

bool ProfileItemKnown(int32_t item)
{
    // With no catalog published, any index passes, including negative ones.
    return !g_profileItemCatalog || g_profileItemCatalog->Contains(item);
}

int32_t ProfileModelItem(int model)
{
    return g_profileItemCatalog ? g_profileItemCatalog->ModelItem(model) : -1;
}
