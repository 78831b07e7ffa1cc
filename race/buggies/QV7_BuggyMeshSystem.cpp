// Loading DatA.dat. The loader checks what the game later follows without a
// second look: every count against the bytes left, every name against its
// buffer, every item type, and every parent link (it must name another
// object of the file, and no chain may loop, or walking a chain never ends).
#include "race/buggies/QV7_BuggyMeshSystem.h"

#include "engine/QV7_TextureList.h"
#include "gui/LoadingScreen.h"
#include "platform/io/BinaryReader.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "world/MeshObjectReader.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Names count, four values, mesh flag, word, ten mounts, type, flag, parent, an empty definition.
constexpr size_t kMinObjectSize = 4 + 16 + 4 + 4 + 10 * 28 + 12 + 48;
// The least bytes the name-count check allows for each name pair, as kMinObjectSize, 4 + 16 + 4 +
// 4 + 280 + 12 + 48 = 368 bytes, is for each object.
constexpr size_t kMinNamePairSize = 2 * 5;
// Vertex format value given to every mesh block this database reads.
constexpr DWORD kBuggyFvf = 274;

// Never returns: logs the problem, naming the object when object is 0 or more, then throws through
// ThrowBrokenString, which Read catches to empty the database before passing it on.
[[noreturn]] void Refuse(int object, const char* format, ...) __attribute__((format(printf, 2, 3)));

void Refuse(int object, const char* format, ...)
{
    // vsnprintf cuts the message to fit these 200 bytes, terminator included.
    char problem[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(problem, sizeof problem, format, args);
    va_end(args);
    if (object < 0)
        QV7_Logger::Log(g_logger, "ERROR: Buggy Mesh System: DatA.dat %s", problem);
    else
        QV7_Logger::Log(g_logger, "ERROR: Buggy Mesh System: DatA.dat object %d %s", object, problem);
    ThrowBrokenString("QV7_BuggyMeshSystem", 264);
}

void ReadVector(BinaryReader& file, float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = file.ReadFloat();
}

// Inserts at the end, then one pass of neighbour swaps from the end keeps
// the list sorted by type, equal types in file order.
void AppendSorted(std::vector<QV7_DataBase_MeshObject*>& list, QV7_DataBase_MeshObject* object)
{
    list.push_back(object);
    // Example: the list holds types 3, 5 and a type 4 arrives; it swaps past the 5 and stops at
    // the 3, giving 3, 4, 5. A second type 5 would not swap, so it stays after the first.
    for (size_t i = list.size() - 1; i > 0 && list[i - 1]->type > list[i]->type; --i)
        std::swap(list[i - 1], list[i]);
}
} // namespace

MeshReaderIdentity BuggyMeshReader()
{
    return {"Info: Buggy Mesh System: Mesh Loading Start", "ERROR: Buggy Mesh System: Cloning error mesh",
            "QV7_BuggyMeshSystem", 197, ""};
}

QV7_BuggyMeshSystem::QV7_BuggyMeshSystem() : vertexFormat(kBuggyFvf)
{
    static const float kBias[16] = {0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -0.5f, 0.0f, 0.0f,
                                    0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 0.5f,  0.0f, 1.0f};
    // Both entries start with the same matrix; the reflection word of a subset picks one of them
    // when drawing.
    for (D3DXMATRIX& bias : biasMatrices)
        bias = D3DXMATRIX(kBias);
}

QV7_BuggyMeshSystem* g_buggyMeshSystem = nullptr;

QV7_BuggyMeshSystem::~QV7_BuggyMeshSystem()
{
    // The global is reset only when it points at this database, so destroying some other instance
    // leaves it in place.
    if (g_buggyMeshSystem == this)
        g_buggyMeshSystem = nullptr;
    Clear();
}

void QV7_BuggyMeshSystem::Clear()
{
    // The pointer lists go first because they point into objects, which the collection then
    // deletes.
    models.clear();
    equipment.clear();
    extras.clear();
    objects.Clear();
    meshes.Clear();
}

QV7_DataBase_MeshObject* QV7_BuggyMeshSystem::Item(int index) const
{
    return index >= 0 && index < objects.count ? objects[index] : nullptr;
}

QV7_DataBase_MeshObject* QV7_BuggyMeshSystem::Model(int index) const
{
    return index >= 0 && size_t(index) < models.size() ? models[index] : nullptr;
}

// Linear search of models by pointer; null or any object that is not a model gives -1.
int QV7_BuggyMeshSystem::ModelIndex(const QV7_DataBase_MeshObject* object) const
{
    for (size_t i = 0; i < models.size(); ++i)
        if (models[i] == object)
            return int(i);
    return -1;
}

void QV7_BuggyMeshSystem::Load(const std::string& path, const QV7_TextureList* buggyTextures,
                               IDirect3DDevice9* device)
{
    // Cleared before the open, so a failed open leaves an empty database rather than the previous
    // contents.
    Clear();
    BinaryReader file;
    if (!file.OpenFile(path))
    {
        QV7_Logger::Log(g_logger, "ERROR: Buggy Mesh System: cannot open %s, no buggies", path.c_str());
        return;
    }
    Read(file, buggyTextures, device);
}

void QV7_BuggyMeshSystem::Read(BinaryReader& file, const QV7_TextureList* buggyTextures,
                               IDirect3DDevice9* device)
{
    // Cleared again here for callers that come straight to Read with a file in memory.
    Clear();
    try
    {
        if (file.Remaining() < 4)
            Refuse(-1, "is cut short before the object count");
        // Peeked before ReadCount so the log line shows the count exactly as the file stores it.
        const int32_t announced = file.PeekInt32();
        const int count = file.ReadCount(kMinObjectSize);
        if (file.Failed())
            Refuse(-1, "object count %d is larger than the file", announced);
        std::vector<int32_t> parents;
        for (int i = 0; i < count; ++i)
        {
            ReadObject(file, i, buggyTextures, device, parents);
            // Loading screen progress: with 10 objects, object 5 draws 20.0 / 10 * 5 + 30 = 40
            // percent. With a count of 0 the loop body never runs, so the division is never
            // reached.
            if (g_textureList)
                DrawLoadingScreen(g_textureList, int(20.0 / count * i) + 30, 255.0f, 0);
        }
        // Parents are linked only after every object exists, because a parent may come later in
        // the file than its child.
        LinkChains(parents);
    }
    catch (...)
    {
        // Emptied before rethrowing so that no partly read object or list entry survives a broken
        // file.
        Clear();
        throw;
    }
}

BuggyMesh* QV7_BuggyMeshSystem::ReadMesh(BinaryReader& file, const QV7_TextureList* buggyTextures,
                                         IDirect3DDevice9* device)
{
    // The mesh joins meshes before its block is read, so if the read throws, the Clear in Read
    // removes it too.
    BuggyMesh* mesh = meshes.Add();
    ReadMeshObjectBlock(file, *mesh, vertexFormat, device, buggyTextures, BuggyMeshReader());
    mesh->UpdateMatrix();
    // Subset centres are computed once here; the shadow pass reads them through SubsetCentre when
    // it notes a caster.
    mesh->ComputeSubsetCentres();
    QV7_Logger::Log(g_logger, "Info: Buggy Mesh System: Mesh Loading Done");
    return mesh;
}

void QV7_BuggyMeshSystem::ReadObject(BinaryReader& file, int index, const QV7_TextureList* buggyTextures,
                                     IDirect3DDevice9* device, std::vector<int32_t>& parents)
{
    // Added first, so objects.count - 1 is the index of this object while its names are read.
    QV7_DataBase_MeshObject& object = *objects.Add();
    ReadNames(file, object);
    object.value1 = file.ReadUInt32();
    object.value2 = file.ReadUInt32();
    object.value3 = file.ReadUInt32();
    object.value4 = file.ReadUInt32();
    const uint32_t hasMesh = file.ReadUInt32();
    // Checked before hasMesh decides whether a mesh block follows, so a cut-short file is refused
    // instead of read on.
    if (file.Failed())
        Refuse(index, "is cut short in its values");
    if (hasMesh)
        object.mesh = ReadMesh(file, buggyTextures, device);
    ReadPlacement(file, object);
    const int32_t parent = file.ReadInt32();
    if (file.Failed())
        Refuse(index, "is cut short in its placement");
    // The type is tested only after the failure check, so the value tested is one the file
    // actually held.
    if (object.type < 0 || object.type >= ITEM_TYPE_COUNT)
        Refuse(index, "has unknown item type %d", object.type);
    // -1 means no parent; an index past the end of the file can only be checked in LinkChains,
    // once the object count is known.
    if (parent < -1 || parent == index)
        Refuse(index, "names %d as its parent", parent);
    parents.push_back(parent);
    object.physics.Read(file);
    PlaceInLists(object);
}

void QV7_BuggyMeshSystem::ReadNames(BinaryReader& file, QV7_DataBase_MeshObject& object)
{
    const int index = objects.count - 1;
    if (file.Remaining() < 4)
        Refuse(index, "is cut short before its names");
    const int32_t announced = file.PeekInt32();
    const int count = file.ReadCount(kMinNamePairSize);
    if (file.Failed())
        Refuse(index, "name count %d is larger than the file", announced);
    for (int i = 0; i < count; ++i)
    {
        ItemNamePair* pair = object.names.Add();
        // Each string is read into its fixed buffer with the buffer size as its limit.
        ReadString(pair->name, sizeof pair->name, file);
        ReadString(pair->description, sizeof pair->description, file);
    }
}

void QV7_BuggyMeshSystem::ReadPlacement(BinaryReader& file, QV7_DataBase_MeshObject& object)
{
    object.word = file.ReadUInt32();
    for (int k = 0; k < ATTACH_MODEL_COUNT; ++k)
    {
        ReadVector(file, object.attachPoints[k].position);
        ReadVector(file, object.attachPoints[k].rotation);
        object.attachWords[k] = file.ReadUInt32();
    }
    object.type = file.ReadInt32();
    object.flag = file.ReadUInt32();
}

void QV7_BuggyMeshSystem::PlaceInLists(QV7_DataBase_MeshObject& object)
{
    // Objects of other types stay reachable only through objects. An equipment type with a nonzero
    // flag goes on to the ammunition test rather than into equipment.
    if (object.type == ITEM_BUGGY_MODEL)
        models.push_back(&object);
    else if (IsEquipmentType(object.type) && object.flag == 0)
        AppendSorted(equipment, &object);
    else if (IsAmmunitionType(object.type))
        AppendSorted(extras, &object);
}

// Parent indices were range-checked against -1 and the object itself; here
// against the whole file, and each chain is walked once to find a loop.
void QV7_BuggyMeshSystem::LinkChains(const std::vector<int32_t>& parents)
{
    const int count = objects.count;
    // This must come before the walk below, which indexes state with parent values.
    for (int i = 0; i < count; ++i)
        if (parents[i] >= count)
            Refuse(i, "names %d as its parent, but the file has %d objects", parents[i], count);
    enum : char
    {
        UNSEEN,
        ON_PATH,
        DONE
    };
    std::vector<char> state(size_t(count), UNSEEN);
    for (int start = 0; start < count; ++start)
    {
        int i = start;
        // Marks the current walk ON_PATH until it reaches -1 or an object an earlier walk has
        // already marked.
        for (; i >= 0 && state[i] == UNSEEN; i = parents[i])
            state[i] = ON_PATH;
        // Stopping on an ON_PATH object means the walk came back to itself. Example: parents {1,
        // 2, 0}: from 0 it marks 0, 1 and 2, then reaches 0 again and object 0 is refused.
        if (i >= 0 && state[i] == ON_PATH)
            Refuse(i, "is its own ancestor: its upgrade chain loops");
        // The second walk turns this path DONE, so later walks stop on it. Each object is marked
        // at most twice, which keeps the whole check linear. Example: parents {-1, 0, 0}: from 1
        // the walk stops at 0, which is already DONE.
        for (i = start; i >= 0 && state[i] == ON_PATH; i = parents[i])
            state[i] = DONE;
    }
    for (int i = 0; i < count; ++i)
        if (parents[i] >= 0)
        {
            objects[i]->parent = objects[parents[i]];
            // When several objects name the same parent, the parent's child is the last of them in
            // file order.
            objects[parents[i]]->child = objects[i];
        }
}
