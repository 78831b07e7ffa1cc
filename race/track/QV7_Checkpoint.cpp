// Reading Map%d.chk, the passing test with its lap counting, and the drawing
// of the markers.
#include "race/track/QV7_Checkpoint.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "engine/QV7_Engine.h"
#include "engine/QV7_FrameManager.h"
#include "engine/QV7_Scene.h"
#include "engine/QV7_Screen2D.h"
#include "platform/io/BinaryReader.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_DriveController.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "shell/QV7_Globals.h"
#include "shell/QV7_Logger.h"
#include "world/LandscapeHelpers.h"
#include "world/MeshObject.h"
#include "world/MeshObjectReader.h"

#include <cmath>
#include <cstdio>

// Loads the checkpoint file into records, resolving each record's two links and the finish, then
// reads up to two marker meshes. It tests every racer against every marker each frame. Read clears
// first and clears again if anything throws, so a failed load leaves no partial list. Effect
// copies are placed only after a full read. The constructor registers the object as g_checkpoints
// and the destructor unregisters it. TestPassing sets the player's racer that drawing later uses,
// and it moves each racer's current checkpoint only along a next link.
QV7_Checkpoint* g_checkpoints = nullptr;

namespace
{
// The module name is handed to the throw helpers along with the source line.
const char* const kModule = ".\\QV7_Checkpoint";
// An empty checkpoint: its marker count and two links.
constexpr size_t kMinCheckpointBytes = 12;
// Four floats (x, y, z, yaw) per marker. This is the least a marker takes when counting, and the
// step back to a bad marker's first byte.
constexpr size_t kMarkerBytes = 16;

// Logs the path, the reason, the byte offset and the file size, then throws. Code after a call
// runs only on good data.
[[noreturn]] void Broken(const std::string& path, const BinaryReader& file, size_t at,
                         const std::string& what, int line)
{
    QV7_Logger::Log(g_logger, "ERROR: Checkpoints File %s is broken: %s (at byte %zu of %zu).", path.c_str(),
                    what.c_str(), at, file.Size());
    ThrowBrokenString(kModule, line);
}

// Rejects NaN or infinity in any of the four values.
bool Finite(const CheckpointMarker& m)
{
    return std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z) && std::isfinite(m.yaw);
}

// A pure turn about the vertical axis, built from a quaternion with zero pitch and roll.
D3DXMATRIX YawMatrix(float yaw)
{
    D3DXQUATERNION turn;
    D3DXQuaternionRotationYawPitchRoll(&turn, yaw, 0.0f, 0.0f);
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &turn);
    return rotation;
}

// Scaled, turned a quarter further than the marker's yaw, lifted over its point.
D3DXMATRIX MarkerMatrix(const CheckpointMarker& m)
{
    D3DXMATRIX scaling, matrix;
    D3DXMatrixScaling(&scaling, QV7_Checkpoint::kMarkerScale, QV7_Checkpoint::kMarkerScale,
                      QV7_Checkpoint::kMarkerScale);
    // The translation row is written straight over. Scaling times rotation carries no translation,
    // so nothing else is lost. For example, a marker at y 100 gets a matrix at y 600.
    const D3DXMATRIX rotation = YawMatrix(m.yaw + 1.5707964f);
    D3DXMatrixMultiply(&matrix, &scaling, &rotation);
    matrix._41 = m.x;
    matrix._42 = m.y + QV7_Checkpoint::kMarkerLift;
    matrix._43 = m.z;
    return matrix;
}

// A straight-line distance in all three axes, height included.
float Distance(const D3DXVECTOR3& p, const CheckpointMarker& m)
{
    const float dx = p.x - m.x, dy = p.y - m.y, dz = p.z - m.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

MeshReaderIdentity CheckpointMeshReader(int index)
{
    return {"Info: Loading Checkpoint Object Mesh ID " + std::to_string(index),
            "ERROR: Checkpoint Mesh System: Cloning error mesh", "QV7_Checkpoint", 162,
            index == 0 ? "Info: Mesh Object Loading Done" : "Info: Mesh Object: Loading Done"};
}

// An index the file gives: one of the count's records, or -1 where allowed.
bool IndexFits(int32_t index, int32_t count, bool noneAllowed)
{
    // With count 5, indexes 0 to 4 fit and 5 never does. An index of -1 fits only when
    // noneAllowed.
    return (index >= 0 && index < count) || (noneAllowed && index == -1);
}
} // namespace

// The newest object constructed becomes the global, replacing any earlier one.
QV7_Checkpoint::QV7_Checkpoint()
{
    g_checkpoints = this;
}

QV7_Checkpoint::~QV7_Checkpoint()
{
    // The global is cleared only if it still points here, so deleting an older object leaves a
    // newer one registered.
    if (g_checkpoints == this)
        g_checkpoints = nullptr;
    Clear();
}

// finish is reset along with the records, since it points into them.
void QV7_Checkpoint::Clear()
{
    meshes.Clear();
    checkpoints.Clear();
    finish = nullptr;
    markerEffectCopies.clear();
}

// ---- loading ----

void QV7_Checkpoint::Load(const std::string& path, const QV7_TextureList* textures)
{
    QV7_Logger::Log(g_logger, "INFO: Loading Checkpoints");
    BinaryReader file;
    if (!file.OpenFile(path))
    {
        QV7_Logger::Log(g_logger, "ERROR: Checkpoints File %s can't be opened.", path.c_str());
        ThrowDataError(kModule, __LINE__);
    }
    Read(file, path, textures);
}

void QV7_Checkpoint::Read(BinaryReader& file, const std::string& path, const QV7_TextureList* textures)
{
    // Clearing first makes a second Read replace rather than append.
    Clear();
    try
    {
        ReadCheckpoints(file, path);
        const size_t at = file.Position();
        // The two mesh ids come before the radius, so the radius sits 8 bytes past "at".
        const int32_t meshIds[2] = {file.ReadInt32(), file.ReadInt32()};
        passRadius = file.ReadFloat();
        // A single failure check covers all three reads.
        if (file.Failed())
            Broken(path, file, at, "it ends before the mesh ids and the pass radius", __LINE__);
        if (!std::isfinite(passRadius))
            Broken(path, file, at + 8, "the pass radius is not a number", __LINE__);
        // Mesh 0 is handled before mesh 1. An id of -1 is only logged; any other id means a mesh
        // block follows in the file.
        for (int index = 0; index < 2; ++index)
        {
            if (meshIds[index] == -1)
                QV7_Logger::Log(g_logger, "ERROR: Checkpoints Mesh %d not existing, map file corupt.",
                                index + 1);
            else
                ReadMesh(file, index, textures);
        }
    }
    catch (...)
    {
        // No half-read list or finish survives a throw; the exception continues to the caller.
        Clear();
        throw;
    }
    PlaceEffectCopies();
    QV7_Logger::Log(g_logger, "INFO: Checkpoints Loaded");
}

void QV7_Checkpoint::ReadCheckpoints(BinaryReader& file, const std::string& path)
{
    size_t at = file.Position();
    // Each checkpoint needs at least its 12 bytes, so the count is checked against the bytes left.
    const int32_t count = file.ReadCount(kMinCheckpointBytes);
    if (file.Failed())
        Broken(path, file, at, "its checkpoint count is missing, negative or more than its bytes hold",
               __LINE__);
    // Links are kept as raw indexes at first, because later records do not exist yet. The second
    // loop resolves them.
    std::vector<int32_t> links;
    for (int32_t i = 0; i < count; ++i)
    {
        // The record is added before its markers are read, so a throw leaves it to Read's catch to
        // clear.
        CheckpointRecord* record = checkpoints.Add();
        at = file.Position();
        const int32_t markers = file.ReadCount(kMarkerBytes);
        if (file.Failed())
            Broken(path, file, at, "checkpoint " + std::to_string(i) + "'s marker count is wrong", __LINE__);
        for (int32_t j = 0; j < markers; ++j)
        {
            CheckpointMarker m;
            m.x = file.ReadFloat(), m.y = file.ReadFloat(), m.z = file.ReadFloat(), m.yaw = file.ReadFloat();
            if (!Finite(m))
                Broken(path, file, file.Position() - kMarkerBytes,
                       "a marker holds a value that is not a number", __LINE__);
            record->markers.push_back(m);
            record->markerMatrices.push_back(MarkerMatrix(m));
            // The three vectors grow together, so index j names the same marker in each.
            record->markerVisible.push_back(0);
        }
        at = file.Position();
        links.push_back(file.ReadInt32());
        links.push_back(file.ReadInt32());
        if (file.Failed())
            Broken(path, file, at, "it ends inside checkpoint " + std::to_string(i), __LINE__);
    }
    for (int32_t i = 0; i < count; ++i)
    {
        // Checkpoint i's links sit at 2i and 2i+1 in reading order.
        const int32_t link1 = links[size_t(2 * i)], next = links[size_t(2 * i + 1)];
        // The second link is what the race follows; the first may be absent.
        if (!IndexFits(link1, count, true) || !IndexFits(next, count, false))
            Broken(path, file, 0,
                   "checkpoint " + std::to_string(i) + " links to " + std::to_string(link1) + " and " +
                       std::to_string(next) + " of " + std::to_string(count),
                   __LINE__);
        checkpoints[i]->link1 = link1 == -1 ? nullptr : checkpoints[link1];
        checkpoints[i]->next = checkpoints[next];
    }
    at = file.Position();
    const int32_t finishIndex = file.ReadInt32();
    if (file.Failed())
        Broken(path, file, at, "it ends before the finish index", __LINE__);
    // A missing finish or an empty list is a data error, not a broken-file report.
    if (finishIndex == -1 || count == 0)
    {
        // Without a finish there is no start grid and no lap is ever counted.
        QV7_Logger::Log(g_logger, "ERROR: Checkpoints finish not existing, map file corupt.");
        ThrowDataError(kModule, __LINE__);
    }
    if (!IndexFits(finishIndex, count, false))
        Broken(path, file, at,
               "the finish index " + std::to_string(finishIndex) + " is not one of its checkpoints",
               __LINE__);
    finish = checkpoints[finishIndex];
    // FindStartPose reads the finish's first marker, so at least one must exist.
    if (finish->markers.empty())
        Broken(path, file, at, "the finish has no marker to start the grid at", __LINE__);
}

void QV7_Checkpoint::ReadMesh(BinaryReader& file, int index, const QV7_TextureList* textures)
{
    // Mesh 1 may come without mesh 0; keep each in its own entry.
    while (meshes.Count() < index)
        meshes.Append(new MeshObject());
    MeshObject* mesh = meshes.Append(new MeshObject());
    ReadMeshObjectBlock(file, *mesh, vertexFormat, g_device, textures, CheckpointMeshReader(index));
    // Placement is rebuilt after each mesh read, always from entry 0.
    UpdateMeshPlacement();
}

void QV7_Checkpoint::UpdateMeshPlacement()
{
    if (meshes.Count() > 0)
        BuildPlacementMatrix(*meshes[0]);
}

// Two copies of the marker effect per marker, either side of it across its yaw.
void QV7_Checkpoint::PlaceEffectCopies()
{
    // The order is checkpoint, marker, left copy, then right copy, which is the order
    // UpdateEffectCopies walks. Three checkpoints with two markers each give 12 copies.
    markerEffectCopies.clear();
    for (const CheckpointRecord* checkpoint : checkpoints)
        for (const CheckpointMarker& m : checkpoint->markers)
        {
            const D3DXMATRIX turn = YawMatrix(m.yaw);
            for (float side : {-kEffectSide, kEffectSide})
            {
                // The offset lies on the marker's local x axis. At yaw 0, the copies sit at x
                // minus 265 and x plus 265, at the marker's ground height.
                const D3DXVECTOR3 offset(side, 0.0f, 0.0f);
                D3DXVECTOR3 turned;
                D3DXVec3TransformCoord(&turned, &offset, &turn);
                CheckpointEffectCopy copy;
                copy.position = D3DXVECTOR3(m.x, m.y, m.z) + turned;
                markerEffectCopies.push_back(copy);
            }
        }
}

bool QV7_Checkpoint::FindStartPose(StartGridPose* pose) const
{
    if (!finish || finish->markers.empty())
        return false;
    const CheckpointMarker& m = finish->markers[0];
    pose->checkpoint = finish;
    pose->position = D3DXVECTOR3(m.x, m.y, m.z);
    pose->yaw = m.yaw;
    return true;
}

bool QV7_Checkpoint::FindLoadedStartPose(StartGridPose* pose)
{
    return g_checkpoints && g_checkpoints->FindStartPose(pose);
}

// ---- passing ----

void QV7_Checkpoint::Print(const char* format, int a, int b) const
{
    // Output is only printed with debug on and a console present. Text beyond 127 characters is
    // cut by snprintf.
    if (!debug || !g_debugConsole)
        return;
    char text[128];
    std::snprintf(text, sizeof text, format, a, b);
    g_debugConsole->PrintText(text);
}

void QV7_Checkpoint::TestPassing(QV7_Collection<QV7_Buggy>& racers)
{
    // Racer 0 is taken as the player's. With no racers, no player is kept for drawing.
    playerRacer = racers.count > 0 ? racers.items[0] : nullptr;
    // Every marker of every checkpoint is tried against every racer, in that nesting.
    for (int i = 0; i < checkpoints.count; ++i)
    {
        CheckpointRecord& checkpoint = *checkpoints.items[i];
        for (size_t j = 0; j < checkpoint.markers.size(); ++j)
            for (int k = 0; k < racers.count; ++k)
                TestMarker(checkpoint, i, checkpoint.markers[j], int(j), *racers.items[k], k);
    }
}

void QV7_Checkpoint::TestMarker(CheckpointRecord& checkpoint, int i, const CheckpointMarker& marker, int j,
                                QV7_Buggy& racer, int k)
{
    // The reach is passRadius plus 300. With a radius of 200, a racer within 500 of any marker is
    // at it. The racer's current checkpoint is skipped, so lingering near it does nothing.
    if (Distance(racer.position, marker) <= passRadius + kPassMargin &&
        racer.currentCheckpoint != &checkpoint)
    {
        Print("INFO: A.I.: Buggy %d Checkpoint %d Passed", k, i);
        // A pass counts only when this checkpoint is the current one's next. A racer with no
        // current checkpoint is treated as at a wrong one.
        if (racer.currentCheckpoint && racer.currentCheckpoint->next == &checkpoint)
        {
            racer.currentCheckpoint = &checkpoint;
            racer.sinceCheckpointMs = 0.0f;
            racer.checkpointsPassed += 1;
            if (&checkpoint == finish)
            {
                racer.lapCounter += 1;
                // A best lap of 0 means none yet, so the first finished lap always becomes the
                // best.
                if (racer.bestLap > racer.currentLapTime || racer.bestLap == 0.0f)
                    racer.bestLap = racer.currentLapTime;
                racer.currentLapTime = 0.0f;
            }
            // 0 means the checkpoint's first marker; every other marker gives 1.
            racer.alternativeMarker = j == 0 ? 0 : 1;
            checkpoint.sincePassed = 0.0f;
            checkpoint.passedByPlayer = k == 0 ? 1 : 0;
        }
        else
        {
            // The wrong flag is only ever set here; clearing it is left to the racer's other code.
            racer.wrongCheckpoint = 1;
            Print("INFO: Wrong Checkpoint", 0, 0);
            // Asked through the fields every driver shares: the checkpoints need neither driver class.
            if (racer.controllerKind == QV7_Buggy::CONTROLLER_COMPUTER)
                if (QV7_DriveController* driver = racer.Controller())
                    driver->respawnRequested = 1;
        }
    }
    // The distance to the current checkpoint's next first marker is refreshed on every call,
    // passed or not.
    const CheckpointRecord* current = racer.currentCheckpoint;
    if (current && current->next && !current->next->markers.empty())
        racer.distanceToNext = Distance(racer.position, current->next->markers[0]);
}
