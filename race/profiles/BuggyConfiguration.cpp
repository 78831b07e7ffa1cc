// Buggy configurations: where each part sits on the model, which parts show,
// the garage's stats and the parts a model comes with. Everything is read
// from the loaded buggy database; without one a configuration is left alone.
#include "race/profiles/BuggyConfiguration.h"

#include "race/buggies/QV7_BuggyMeshSystem.h"
#include "race/profiles/QV7_Profiles.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"

namespace
{
// Columns line up with kDefaultLevels. For example, model 3 uses row {2, 3, 2, 2}: engine level 2,
// repair level 3, power level 2 and alternator level 2.
constexpr int kDefaultTypes[4] = {ITEM_ENGINE, ITEM_REPAIR, ITEM_POWER, ITEM_ALTERNATOR};
// The level of each default part type, by model index 1 to 9.
constexpr int kDefaultLevels[9][4] = {{1, 2, 1, 1}, {2, 1, 1, 1}, {2, 3, 2, 2}, {3, 2, 2, 2}, {3, 4, 3, 3},
                                      {4, 3, 3, 3}, {4, 5, 4, 4}, {5, 4, 4, 4}, {5, 5, 5, 5}};
// This model also comes with its own strength part and plain part.
constexpr int kModelWithExtras = 5;

// The model index selects an entry of an item's attachPoints, so only 0 to ATTACH_MODEL_COUNT - 1
// may be used; -1, meaning no model, is refused.
bool HasAttachPoint(int model)
{
    return model >= 0 && model < ATTACH_MODEL_COUNT;
}

// Turbo, repair and power parts are never drawn on the buggy, but ComputeStats still counts them.
bool HiddenOnBuggy(const QV7_DataBase_MeshObject& item)
{
    return !item.mesh || item.type == ITEM_TURBO || item.type == ITEM_REPAIR || item.type == ITEM_POWER;
}

// Owned repair kits, shields and jammers are kept but never drawn.
bool HiddenWhenOwned(const QV7_DataBase_MeshObject& item)
{
    return !item.mesh || item.type == ITEM_REPAIR || item.type == ITEM_SHIELD || item.type == ITEM_JAMMER;
}

// The last object of a type in file order; with fitModel >= 0 only one that fits that model.
const QV7_DataBase_MeshObject* LastOfType(const QV7_BuggyMeshSystem& db, int32_t type, int fitModel = -1)
{
    const QV7_DataBase_MeshObject* last = nullptr;
    // Each match overwrites the previous one, so the match latest in file order wins; with no
    // match the result stays null.
    for (int i = 0; i < db.objects.Count(); ++i)
    {
        const QV7_DataBase_MeshObject* object = db.objects[i];
        if (object->type == type && (fitModel < 0 || object->FitsModel(fitModel) == 1))
            last = object;
    }
    return last;
}

// Level k of the chain of base; a chain too short gives its top, logged.
const QV7_DataBase_MeshObject* LevelOrTop(const QV7_DataBase_MeshObject* base, int level)
{
    const QV7_DataBase_MeshObject* found = base->AtLevel(level);
    if (found)
        return found;
    const QV7_DataBase_MeshObject* top = base;
    // AtLevel found nothing, so the code climbs the parent links to the highest level the chain
    // has.
    while (top->parent)
        top = top->parent;
    QV7_Logger::Log(g_logger,
                    "WARNING: The upgrade chain of type %d has %d levels, level %d wanted; using the top.",
                    int(base->type), top->Level(), level);
    return top;
}

void AppendPart(QV7_Collection<MountedPart>& parts, const QV7_BuggyMeshSystem& db,
                const QV7_DataBase_MeshObject* item)
{
    // Only the item index is stored; the mount and visibility stay unset until MountParts runs.
    parts.Add()->item = db.ItemIndex(item);
}

// Entries whose index the database does not resolve are skipped. For example, engines at levels 2
// and 3 give 5.
int32_t SumOfLevels(const QV7_BuggyMeshSystem& db, const QV7_Collection<MountedPart>& parts, int32_t type)
{
    int32_t sum = 0;
    for (int i = 0; i < parts.Count(); ++i)
    {
        const QV7_DataBase_MeshObject* item = db.Item(parts[i]->item);
        if (item && item->type == type)
            sum += item->Level();
    }
    return sum;
}

// Every entry starts hidden. An entry that cannot be placed keeps its old mount and, when fit is
// given, clears it, so one misfit is enough to report 0.
void MountOwnedItems(const QV7_BuggyMeshSystem& db, int model, QV7_Collection<MountedPart>& owned,
                     int32_t* fit)
{
    for (int i = 0; i < owned.Count(); ++i)
    {
        MountedPart& entry = *owned[i];
        entry.visible = 0;
        const QV7_DataBase_MeshObject* item = db.Item(entry.item);
        if (!item || !HasAttachPoint(model) || item->FitsModel(model) != 1)
        {
            if (fit)
                *fit = 0;
            continue;
        }
        entry.visible = HiddenWhenOwned(*item) ? 0 : 1;
        entry.mount = MountMatrix(item->attachPoints[model]);
    }
}
} // namespace

QV7_BuggyMeshSystem* BuggyConfiguration::Database()
{
    return g_buggyMeshSystem;
}

// D3DX uses row vectors, so writing the position into the fourth row applies the translation after
// the rotation.
D3DXMATRIX MountMatrix(const AttachPoint& point)
{
    D3DXQUATERNION rotation;
    D3DXQuaternionRotationYawPitchRoll(&rotation, point.rotation[0], point.rotation[1], point.rotation[2]);
    D3DXMATRIX mount;
    D3DXMatrixRotationQuaternion(&mount, &rotation);
    mount._41 = point.position[0];
    mount._42 = point.position[1];
    mount._43 = point.position[2];
    return mount;
}

int BuggyConfiguration::ModelIndex() const
{
    const QV7_BuggyMeshSystem* db = Database();
    return db ? db->ModelIndex(db->Item(model)) : -1;
}

void BuggyConfiguration::MountParts(BuggyConfiguration* config)
{
    const QV7_BuggyMeshSystem* db = Database();
    if (!config || !db)
        return;
    const int m = config->ModelIndex();
    for (int i = 0; i < config->parts.Count(); ++i)
    {
        MountedPart& part = *config->parts[i];
        const QV7_DataBase_MeshObject* item = db->Item(part.item);
        // A model past the ten with placements (or none) has nowhere to put a part.
        if (!item || !HasAttachPoint(m))
        {
            part.visible = 0;
            // Reset to identity so a part that cannot be placed does not keep a mount from an
            // earlier model.
            D3DXMatrixIdentity(&part.mount);
            continue;
        }
        part.visible = HiddenOnBuggy(*item) ? 0 : 1;
        part.mount = MountMatrix(item->attachPoints[m]);
    }
    // An opponent's weapons are its own; only the player's buggies place the profile's equipment.
    if (config->ownerParts)
    {
        // Opponents report no fit flag, hence nullptr.
        MountOwnedItems(*db, m, *config->ownerParts, nullptr);
        config->ComputeStats(*db, m);
        return;
    }
    ProfileRecord* profile = g_profiles ? g_profiles->currentProfile : nullptr;
    if (!profile)
        return;
    // Set back to 1 first, so only a misfit found in this mount clears it.
    profile->ownedItemsFit = 1;
    MountOwnedItems(*db, m, profile->ownedItems, &profile->ownedItemsFit);
    config->ComputeStats(*db, m);
}

void BuggyConfiguration::ComputeStats(const QV7_BuggyMeshSystem& db, int m)
{
    const QV7_DataBase_MeshObject* modelObject = db.Item(model);
    value = 0;
    // The value counts only when the model object's value4 is nonzero; it is then the model's
    // value2 plus every resolved part's value2.
    if (modelObject && modelObject->value4 != 0)
    {
        value = int32_t(modelObject->value2);
        for (int i = 0; i < parts.Count(); ++i)
            if (const QV7_DataBase_MeshObject* item = db.Item(parts[i]->item))
                value += int32_t(item->value2);
    }
    // For example, model 3 gives 130; an absent model (-1) or model 0 gives 100.
    strength = 100 + 10 * (m > 0 ? m : 0);
    energy = 0;
    repair = 0;
    for (int i = 0; i < parts.Count(); ++i)
    {
        const QV7_DataBase_MeshObject* item = db.Item(parts[i]->item);
        if (!item)
            continue;
        // Each strength part adds 2 and each repair part adds its level minus 1, but energy is
        // assigned, so the last power part in the list decides it.
        if (item->type == ITEM_STRENGTH)
            strength += 2;
        else if (item->type == ITEM_POWER)
            energy = 20 * item->Level();
        else if (item->type == ITEM_REPAIR)
            repair += item->Level() - 1;
    }
    const int32_t engine = SumOfLevels(db, parts, ITEM_ENGINE);
    const int32_t plain = SumOfLevels(db, parts, ITEM_PART);
    // For example, engine levels summing to 2 with plain parts summing to 1 give 65 + 30 + 1 = 96.
    maxSpeed = 65 + 15 * engine + plain;
    acceleration = 10 + 5 * engine + plain + SumOfLevels(db, parts, ITEM_EXHAUST);
    alternator = 2 * SumOfLevels(db, parts, ITEM_ALTERNATOR);
}

void BuggyConfiguration::EquipDefaultParts(BuggyConfiguration* config)
{
    const QV7_BuggyMeshSystem* db = Database();
    if (!config || !db)
        return;
    const int m = config->ModelIndex();
    // kDefaultLevels has rows only for models 1 to 9, and row m - 1 is read.
    if (m < 1 || m > 9)
        return;
    for (int column = 0; column < 4; ++column)
    {
        const QV7_DataBase_MeshObject* last = LastOfType(*db, kDefaultTypes[column]);
        if (!last)
        {
            QV7_Logger::Log(g_logger, "WARNING: The buggy database has no part of type %d to equip.",
                            kDefaultTypes[column]);
            continue;
        }
        // The level is taken from the chain of the last object of this type. A chain shorter than
        // the table asks for gives its top level.
        AppendPart(config->parts, *db, LevelOrTop(last->ChainBase(), kDefaultLevels[m - 1][column]));
    }
    if (m != kModelWithExtras)
        return;
    // These two extras must fit the model and are added at their chain's lowest level. A type with
    // no fitting object is skipped silently.
    for (int32_t type : {ITEM_STRENGTH, ITEM_PART})
        if (const QV7_DataBase_MeshObject* own = LastOfType(*db, type, m))
            AppendPart(config->parts, *db, own->ChainBase());
}
