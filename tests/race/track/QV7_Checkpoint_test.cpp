// The checkpoint system: a file our writer made reads back as written (links,
// finish, marker matrices, effect copies, meshes), broken files are refused
// with a clear line and nothing kept, the passing test counts checkpoints,
// laps and best laps and flags wrong checkpoints, and the drawing bobs the
// markers and lights the player's next checkpoint.
#include "race/track/QV7_Checkpoint.h"

#include "engine/QV7_Camera.h"
#include "engine/QV7_DebugConsole.h"
#include "platform/io/BinaryReader.h"
#include "race/drivers/QV7_AIController.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "shell/QV7_Globals.h"
#include "tests/engine/EngineTestSupport.h"
#include "tools/demo/DemoCheckpoints.h"
#include "tools/writers/CheckpointFileWriter.h"
#include "world/MeshObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{
using Bytes = std::vector<uint8_t>;

// Finish 0 at the origin, 1 at x 2000, 2 at x 4000 with a second marker at z
// 3000; the chain runs 0, 1, 2, 0 (link1 runs the other way).
CheckpointFileDescription Chain()
{
    // Each entry lists its markers as x, y, z, yaw, then its link1 index, then its next index.
    // Entry 0 has link1 2 and next 1, which matches the arrays checked in
    // ReadsBackWhatTheWriterWrote.
    CheckpointFileDescription d;
    // With radius 100 the passing tests reach 100 + 300 = 400 units from a marker.
    d.passRadius = 100.0f;
    d.checkpoints = {{{{0, 10, 0, 0.5f}}, 2, 1},
                     {{{2000, 20, 0, 1.0f}}, 0, 2},
                     {{{4000, 30, 0, 0.0f}, {4000, 30, 3000, -1.0f}}, 1, 0}};
    d.finish = 0;
    return d;
}

Bytes File(const CheckpointFileDescription& d)
{
    // Tests go through the writer, so Read sees the same bytes a file on disk would hold.
    return BuildCheckpointFile(d).Bytes();
}

void ReadInto(QV7_Checkpoint& system, const Bytes& bytes)
{
    // Read works on bytes in memory under the name "Map1.chk" with no texture list. Only
    // AMissingFileIsLoggedAndThrows goes through Load and a real path.
    BinaryReader file(bytes);
    system.Read(file, "Map1.chk", nullptr);
}

class CheckpointTest : public enginetest::EngineFixture
{
  protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        windows->m_Settings.Debug = 1; // log lines are written in debug mode only
        Start();
    }
    // A substring search over every logged line, so a test can match part of a line without its
    // prefix.
    bool LoggedPart(const std::string& part) const
    {
        for (const std::string& line : enginetest::Log())
            if (line.find(part) != std::string::npos)
                return true;
        return false;
    }
};

TEST_F(CheckpointTest, ReadsBackWhatTheWriterWrote)
{
    QV7_Checkpoint system;
    // Constructing a system publishes it as g_checkpoints, before anything is read.
    EXPECT_EQ(g_checkpoints, &system);
    ReadInto(system, File(Chain()));
    ASSERT_EQ(system.checkpoints.Count(), 3);
    EXPECT_EQ(system.passRadius, 100.0f);
    // The finish index 0 from the file is resolved to the record pointer itself.
    EXPECT_EQ(system.finish, system.checkpoints[0]);
    const int next[3] = {1, 2, 0}, link1[3] = {2, 0, 1};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(system.IndexOf(system.checkpoints[i]->next), next[i]);
        EXPECT_EQ(system.IndexOf(system.checkpoints[i]->link1), link1[i]);
    }
    const CheckpointRecord& third = *system.checkpoints[2];
    ASSERT_EQ(third.markers.size(), 2u);
    EXPECT_EQ(third.markers[1].z, 3000.0f);
    EXPECT_EQ(third.markers[1].yaw, -1.0f);
    ASSERT_EQ(third.markerMatrices.size(), 2u);
    // Every marker starts not visible; Render's view test sets the flags, as
    // EachVisibleMarkerDrawsBothSubsetsAndTheFinishItsOwnMesh shows.
    EXPECT_EQ(third.markerVisible, std::vector<uint8_t>({0, 0}));
    // Scaled 0.45, turned a quarter beyond the yaw, lifted 500 over the point.
    const D3DXMATRIX& m = third.markerMatrices[0];
    EXPECT_NEAR(m._41, 4000.0f, 1e-3f);
    // 530 is the marker's y of 30 plus the 500 lift.
    EXPECT_NEAR(m._42, 530.0f, 1e-3f);
    EXPECT_NEAR(m._43, 0.0f, 1e-3f);
    // With only a turn about the vertical, the x/z length of the first row is the scale, whatever
    // the yaw.
    EXPECT_NEAR(std::hypot(m._11, m._13), 0.45f, 1e-5f);
    // yaw 0 + a quarter turn: local x points to world -z.
    EXPECT_NEAR(m._13, -0.45f, 1e-5f);
    // No meshes: each missing one is logged and the load goes on.
    EXPECT_TRUE(LoggedPart("ERROR: Checkpoints Mesh 1 not existing, map file corupt."));
    EXPECT_TRUE(LoggedPart("ERROR: Checkpoints Mesh 2 not existing, map file corupt."));
    EXPECT_TRUE(LoggedPart("INFO: Checkpoints Loaded"));
    EXPECT_EQ(system.meshes.Count(), 0);
}

// Two copies per marker in marker order, 265 either side across its yaw,
// starting black and without the override.
TEST_F(CheckpointTest, EffectCopiesSitEitherSideOfEachMarker)
{
    QV7_Checkpoint system;
    ReadInto(system, File(Chain()));
    const auto& copies = system.EffectCopies();
    // There are four markers (1 + 1 + 2), at two copies each, which makes 8.
    ASSERT_EQ(copies.size(), 8u);
    // Marker 3 overall (checkpoint 2's second, yaw -1): entries 6 and 7.
    const float c = std::cos(-1.0f), s = std::sin(-1.0f);
    // Copy 6 is the minus side, x - 265 cos(yaw) and z + 265 sin(yaw). Copy 7 is the plus side,
    // and both keep the marker's height of 30 until Render moves them.
    EXPECT_NEAR(copies[6].position.x, 4000.0f - 265.0f * c, 1e-2f);
    EXPECT_NEAR(copies[6].position.z, 3000.0f + 265.0f * s, 1e-2f);
    EXPECT_NEAR(copies[7].position.x, 4000.0f + 265.0f * c, 1e-2f);
    EXPECT_NEAR(copies[7].position.y, 30.0f, 1e-4f);
    for (const CheckpointEffectCopy& copy : copies)
    {
        EXPECT_EQ(copy.colourOverride, 0);
        EXPECT_EQ(copy.colour, 0xFF000000u);
    }
}

TEST_F(CheckpointTest, DemoMeshesReadIntoTheirTwoEntriesWithTwoSubsetsEach)
{
    CheckpointFileDescription d = Chain();
    d.markerMesh = demo::DemoCheckpointMesh();
    d.finishMesh = demo::DemoFinishMesh();
    QV7_Checkpoint system;
    ReadInto(system, File(d));
    // Entry 0 holds the marker mesh and entry 1 the finish mesh, each with two subsets.
    ASSERT_EQ(system.meshes.Count(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(system.meshes[i]->m_SubsetCount, 2u);
        EXPECT_NE(system.meshes[i]->m_VertexBuffer, nullptr);
    }
    EXPECT_TRUE(LoggedPart("Info: Loading Checkpoint Object Mesh ID 0"));
    EXPECT_TRUE(LoggedPart("Info: Mesh Object: Loading Done"));
    // Only the finish mesh: it still is entry 1.
    d.markerMesh.reset();
    ReadInto(system, File(d));
    ASSERT_EQ(system.meshes.Count(), 2);
    EXPECT_EQ(system.meshes[0]->m_VertexBuffer, nullptr);
    EXPECT_NE(system.meshes[1]->m_VertexBuffer, nullptr);
}

TEST_F(CheckpointTest, BrokenFilesAreRefusedWithTheirLineAndNothingKept)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        Bytes bytes;
        const char* line;
    };
    std::vector<Case> cases;
    // Builds a valid Chain file after one edit to its description, so each case breaks exactly one
    // thing.
    auto edited = [](void (*edit)(CheckpointFileDescription&))
    {
        CheckpointFileDescription d = Chain();
        edit(d);
        return File(d);
    };
    cases.push_back({"empty file", {}, "checkpoint count is missing"});
    // All four bytes set read as a negative count; the next case's bytes give a count far beyond
    // the zero bytes that follow. All three cases give the same line.
    cases.push_back({"negative count", {0xff, 0xff, 0xff, 0xff}, "checkpoint count is missing"});
    cases.push_back({"count past the end", {0x00, 0x00, 0x01, 0x00}, "checkpoint count is missing"});
    Bytes markerCount = File(Chain());
    // Overwrites the four bytes after the checkpoint count, which hold checkpoint 0's marker
    // count, with 0x7f7f7f7f.
    std::memset(markerCount.data() + 4, 0x7f, 4);
    cases.push_back({"marker count past the end", markerCount, "checkpoint 0's marker count is wrong"});
    cases.push_back({"next out of range",
                     edited([](CheckpointFileDescription& d) { d.checkpoints[1].next = 3; }),
                     "checkpoint 1 links to 0 and 3 of 3"});
    cases.push_back({"next none", edited([](CheckpointFileDescription& d) { d.checkpoints[2].next = -1; }),
                     "checkpoint 2 links to 1 and -1 of 3"});
    cases.push_back({"link1 out of range",
                     edited([](CheckpointFileDescription& d) { d.checkpoints[0].link1 = -2; }),
                     "checkpoint 0 links to -2 and 1 of 3"});
    cases.push_back({"finish out of range", edited([](CheckpointFileDescription& d) { d.finish = 3; }),
                     "the finish index 3 is not one of its checkpoints"});
    cases.push_back({"finish none", edited([](CheckpointFileDescription& d) { d.finish = -1; }),
                     "ERROR: Checkpoints finish not existing, map file corupt."});
    cases.push_back({"empty list", edited([](CheckpointFileDescription& d) { d.checkpoints.clear(); }),
                     "ERROR: Checkpoints finish not existing, map file corupt."});
    cases.push_back({"finish without markers",
                     edited([](CheckpointFileDescription& d) { d.checkpoints[0].markers.clear(); }),
                     "the finish has no marker"});
    CheckpointFileDescription nanMarker = Chain();
    nanMarker.checkpoints[1].markers[0].y = nan;
    cases.push_back({"marker not a number", File(nanMarker), "a marker holds a value that is not a number"});
    CheckpointFileDescription nanRadius = Chain();
    nanRadius.passRadius = nan;
    cases.push_back({"radius not a number", File(nanRadius), "the pass radius is not a number"});
    Bytes noRadius = File(Chain());
    noRadius.resize(noRadius.size() - 2);
    cases.push_back({"cut before the radius", noRadius, "it ends before the mesh ids and the pass radius"});
    CheckpointFileDescription withMesh = Chain();
    withMesh.markerMesh = demo::DemoCheckpointMesh();
    Bytes cutMesh = File(withMesh);
    // Cutting 50 bytes ends the file inside the marker mesh. The only line checked is the mesh
    // loading line logged before the failure.
    cutMesh.resize(cutMesh.size() - 50);
    cases.push_back({"cut inside the mesh", cutMesh, "Info: Loading Checkpoint Object Mesh ID 0"});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        enginetest::Log().clear();
        QV7_Checkpoint system;
        // Each case first loads a good Chain into the same system. The checks below therefore show
        // that a failed Read also drops the earlier load, not just that nothing new was added.
        ReadInto(system, File(Chain()));
        EXPECT_THROW(ReadInto(system, c.bytes), CDException);
        EXPECT_TRUE(LoggedPart(c.line)) << c.line;
        EXPECT_EQ(system.checkpoints.Count(), 0);
        EXPECT_EQ(system.meshes.Count(), 0);
        EXPECT_EQ(system.finish, nullptr);
        EXPECT_TRUE(system.EffectCopies().empty());
        StartGridPose pose;
        // With no finish there is no start pose to give.
        EXPECT_FALSE(system.FindStartPose(&pose));
    }
}

TEST_F(CheckpointTest, AMissingFileIsLoggedAndThrows)
{
    QV7_Checkpoint system;
    // The failing path appears in full in the logged line.
    EXPECT_THROW(system.Load("/nonexistent/Map9.chk", nullptr), CDException);
    EXPECT_TRUE(LoggedPart("ERROR: Checkpoints File /nonexistent/Map9.chk can't be opened."));
}

TEST_F(CheckpointTest, TheStartPoseIsTheFinishsFirstMarker)
{
    QV7_Checkpoint system;
    CheckpointFileDescription d = Chain();
    // The finish is moved to checkpoint 2, so the pose cannot come from checkpoint 0 by chance.
    d.finish = 2;
    ReadInto(system, File(d));
    StartGridPose pose;
    // The static call is made without naming the system, so it goes by the system published at
    // construction.
    ASSERT_TRUE(QV7_Checkpoint::FindLoadedStartPose(&pose));
    EXPECT_EQ(pose.checkpoint, system.checkpoints[2]);
    // The pose is the finish's first marker: position (4000, 30, 0) and yaw 0. The second marker,
    // at z 3000, is not used.
    EXPECT_EQ(pose.position, D3DXVECTOR3(4000, 30, 0));
    EXPECT_EQ(pose.yaw, 0.0f);
}

// ---- passing ----

class PassingTest : public CheckpointTest
{
  protected:
    void SetUp() override
    {
        CheckpointTest::SetUp();
        ReadInto(system, File(Chain()));
        // Both racers start with the finish as their current checkpoint, so checkpoint 1 is the
        // first correct one to pass.
        for (int k = 0; k < 2; ++k)
        {
            QV7_Buggy* racer = racers.Append(new QV7_Buggy());
            racer->currentCheckpoint = system.finish;
        }
        // Racer 1 is computer-driven with an AI controller, which is what lets a wrong checkpoint
        // ask it to respawn.
        racers[1]->controllerKind = QV7_Buggy::CONTROLLER_COMPUTER;
        racers[1]->driver = new QV7_AIController();
    }
    // Moves racer k to p and runs one frame's test.
    void At(int k, float x, float y, float z)
    {
        racers[k]->position = D3DXVECTOR3(x, y, z);
        // TestPassing runs over the whole collection; only racer k is moved.
        system.TestPassing(racers);
    }
    CheckpointRecord* Checkpoint(int i) { return system.checkpoints[i]; }
    QV7_Checkpoint system;
    QV7_Collection<QV7_Buggy> racers;
};

TEST_F(PassingTest, TheReachIsThePassRadiusPlus300)
{
    // Exactly 400 from the marker, 100 + 300, still passes. In the next step, 400.01 beyond
    // checkpoint 2's marker does not pass it.
    At(0, 2000.0f, 20.0f + 400.0f, 0.0f); // exactly 400 above the marker
    EXPECT_EQ(racers[0]->currentCheckpoint, Checkpoint(1));
    EXPECT_EQ(racers[0]->checkpointsPassed, 1);
    At(0, 4000.0f + 400.01f, 30.0f, 0.0f);
    EXPECT_EQ(racers[0]->currentCheckpoint, Checkpoint(1));
}

TEST_F(PassingTest, LapsAndBestLapsCountAtTheFinishOnly)
{
    struct Lap
    {
        float time;
        float best;
    };
    // First lap sets the best; slower leaves it; equal leaves it; faster replaces it.
    const Lap laps[] = {{5000.0f, 5000.0f}, {6000.0f, 5000.0f}, {5000.0f, 5000.0f}, {4000.0f, 4000.0f}};
    QV7_Buggy& racer = *racers[0];
    // A nonzero start shows that passing checkpoint 1 resets the time to 0.
    racer.sinceCheckpointMs = 77.0f;
    int lap = 1;
    for (const Lap& l : laps)
    {
        // Each lap passes checkpoints 1, 2 and the finish, three passes, so four laps give 12.
        At(0, 2000, 20, 0);
        EXPECT_EQ(racer.sinceCheckpointMs, 0.0f);
        At(0, 4000, 30, 0);
        EXPECT_EQ(racer.lapCounter, lap);
        // The lap time is set just before crossing the finish, where it is weighed against bestLap
        // and then reset.
        racer.currentLapTime = l.time;
        At(0, 0, 10, 0);
        EXPECT_EQ(racer.lapCounter, ++lap);
        EXPECT_EQ(racer.bestLap, l.best);
        EXPECT_EQ(racer.currentLapTime, 0.0f);
    }
    EXPECT_EQ(racer.checkpointsPassed, 12);
    // Only racer 0 passed the finish, and its sincePassed restarts at 0 on that pass.
    EXPECT_EQ(system.finish->passedByPlayer, 1);
    EXPECT_EQ(system.finish->sincePassed, 0.0f);
}

TEST_F(PassingTest, AWrongCheckpointIsFlaggedAndChangesNothingElse)
{
    // The player skips checkpoint 1: only the flag.
    At(0, 4000, 30, 0);
    // Checkpoint 2 is in reach but is not the finish's next, so only the flag changes.
    EXPECT_EQ(racers[0]->wrongCheckpoint, 1);
    EXPECT_EQ(racers[0]->currentCheckpoint, system.finish);
    EXPECT_EQ(racers[0]->checkpointsPassed, 0);
    EXPECT_EQ(racers[0]->lapCounter, 1);
    // Racer 0 has no player controller, so the flag is set without one.
    EXPECT_EQ(PlayerControllerOf(*racers[0]), nullptr);
    // A computer driver is also asked to respawn.
    At(1, 4000, 30, 0);
    EXPECT_EQ(racers[1]->wrongCheckpoint, 1);
    EXPECT_EQ(ComputerControllerOf(*racers[1])->respawnRequested, 1);
    // The current checkpoint again: nothing at all.
    racers[1]->wrongCheckpoint = 0;
    ComputerControllerOf(*racers[1])->respawnRequested = 0;
    // (0, 10, 0) is the finish's marker, and the finish is racer 1's current checkpoint.
    At(1, 0, 10, 0);
    EXPECT_EQ(racers[1]->wrongCheckpoint, 0);
    EXPECT_EQ(ComputerControllerOf(*racers[1])->respawnRequested, 0);
    EXPECT_EQ(racers[1]->lapCounter, 1);
}

TEST_F(PassingTest, TheSecondMarkerSetsTheAlternativeFlagAndAFirstMarkerClearsIt)
{
    At(0, 2000, 20, 0);
    // Passing checkpoint 2 by its second marker, at z 3000, counts like the first marker and also
    // sets the alternative flag.
    At(0, 4000, 30, 3000);
    EXPECT_EQ(racers[0]->currentCheckpoint, Checkpoint(2));
    EXPECT_EQ(racers[0]->alternativeMarker, 1);
    // The finish reached by its first marker clears the flag and still counts the lap.
    At(0, 0, 10, 0);
    EXPECT_EQ(racers[0]->alternativeMarker, 0);
    EXPECT_EQ(racers[0]->lapCounter, 2);
}

TEST_F(PassingTest, CheckpointsInReachInListOrderAreAllPassedInOneFrame)
{
    // A pass radius reaching from x 1000 to both 0 .. 2000 markers: 1 then 2 in one frame.
    CheckpointFileDescription d = Chain();
    // The reach becomes 2100. From (3000, 20, 0), checkpoints 1 and 2 are both about 1000 away,
    // while the finish is 3000 away, so no lap is counted.
    d.passRadius = 1800.0f;
    ReadInto(system, File(d));
    for (QV7_Buggy* racer : racers)
        racer->currentCheckpoint = system.finish;
    At(0, 3000, 20, 0);
    EXPECT_EQ(racers[0]->currentCheckpoint, Checkpoint(2));
    EXPECT_EQ(racers[0]->checkpointsPassed, 2);
}

TEST_F(PassingTest, EveryTestLeavesTheDistanceToTheNextCheckpointsFirstMarker)
{
    At(0, 500, 10, 0);
    // Before the pass, the next checkpoint is 1 at (2000, 20, 0), an offset of (1500, 10, 0).
    // After the pass it is checkpoint 2 at (4000, 30, 0), an offset of (2000, 10, 0).
    EXPECT_NEAR(racers[0]->distanceToNext, std::hypot(1500.0f, 10.0f), 1e-2f);
    At(0, 2000, 20, 0);
    EXPECT_NEAR(racers[0]->distanceToNext, std::hypot(2000.0f, 10.0f), 1e-2f);
}

// ---- drawing ----

TEST_F(PassingTest, TheNextCheckpointOfThePlayerIsLitAndTheCopiesBob)
{
    // One passing test runs before drawing; Render then lights the copies of the player's next
    // checkpoint.
    system.TestPassing(racers);
    system.Render(0.0f);
    const auto& copies = system.EffectCopies();
    // The player's racer (first of the collection) is at the finish: checkpoint 1 is next.
    EXPECT_EQ(copies[2].colourOverride, 1);
    EXPECT_EQ(copies[2].colour, QV7_Checkpoint::kNextColour);
    EXPECT_EQ(copies[3].colourOverride, 1);
    EXPECT_EQ(copies[0].colourOverride, 0);
    EXPECT_EQ(copies[4].colourOverride, 0);
    // Checkpoint i bobs with sin(i + phase) x 20 over its marker, 500 up.
    system.Render(250.0f); // phase 1
    EXPECT_NEAR(system.phase, 1.0f, 1e-5f);
    // Copy 2 is checkpoint 1: sin(1 + 1) x 20 + 20 + 500 ≈ 538.19. Copy 5 is checkpoint 2: sin(2 +
    // 1) x 20 + 530 ≈ 532.82.
    EXPECT_NEAR(copies[2].position.y, std::sin(2.0f) * 20.0f + 520.0f, 1e-3f);
    EXPECT_NEAR(copies[5].position.y, std::sin(3.0f) * 20.0f + 530.0f, 1e-3f);
    // sincePassed grows by each Render's time: 0, then 250.
    EXPECT_EQ(Checkpoint(1)->sincePassed, 250.0f);
    // Hidden: nothing changes, nothing is drawn.
    const std::vector<CheckpointEffectCopy> before = copies;
    system.hidden = 1;
    gfx::null::ClearCalls();
    system.Render(100.0f);
    EXPECT_EQ(gfx::null::CountCalls("DrawIndexedPrimitive("), 0u);
    EXPECT_EQ(copies[2].position, before[2].position);
}

TEST_F(PassingTest, EachVisibleMarkerDrawsBothSubsetsAndTheFinishItsOwnMesh)
{
    CheckpointFileDescription d = Chain();
    d.markerMesh = demo::DemoCheckpointMesh();
    d.finishMesh = demo::DemoFinishMesh();
    ReadInto(system, File(d));
    // Looking down the chain from behind the finish: everything in view.
    g_camera->SetEye(-3000.0f, 2000.0f, 0.0f);
    g_camera->SetTarget(2000.0f, 0.0f, 0.0f);
    g_camera->UpdateFrustum();
    gfx::null::ClearCalls();
    system.Render(0.0f);
    for (const CheckpointRecord* c : system.checkpoints)
        for (uint8_t visible : c->markerVisible)
            EXPECT_EQ(visible, 1);
    // Three markers besides the finish, two subsets each; the finish's two.
    EXPECT_EQ(gfx::null::CountCalls("DrawIndexedPrimitive("), 3u * 2u + 2u);
    // Turned away: nothing but the test.
    g_camera->SetTarget(-9000.0f, 2000.0f, 0.0f);
    g_camera->UpdateFrustum();
    gfx::null::ClearCalls();
    system.Render(0.0f);
    EXPECT_EQ(gfx::null::CountCalls("DrawIndexedPrimitive("), 0u);
}

TEST_F(PassingTest, TheDebugViewPrintsPassesAndDrawsAGateBoxPerMarker)
{
    QV7_DebugConsole console;
    console.Init();
    // The console is published only for the two passes and unpublished before it goes out of
    // scope.
    g_debugConsole = &console;
    system.debug = 1;
    // Racer 1 passes checkpoint 1 and is then moved to the finish while checkpoint 2 is its next.
    At(1, 2000, 20, 0);
    At(1, 0, 10, 0);
    g_debugConsole = nullptr;
    // The last three lines above the console's prompt.
    std::vector<std::string> printed;
    for (int line = QV7_DebugConsole::kInputLine - 3; line < QV7_DebugConsole::kInputLine; ++line)
        printed.emplace_back(console.m_Lines[line]);
    EXPECT_EQ(printed, std::vector<std::string>({"INFO: A.I.: Buggy 1 Checkpoint 1 Passed",
                                                 "INFO: A.I.: Buggy 1 Checkpoint 0 Passed",
                                                 "INFO: Wrong Checkpoint"}));
    // The debug view draws each marker's pass gate as a red wire box of eight
    // edges, four round the bottom at the marker and four round the top 500
    // higher, as wide as the pass radius plus 200 either side and 20 deep.
    gfx::null::Settings().keepUserDraws = true;
    g_device->BeginScene();
    system.debug = 0;
    gfx::null::ClearCalls();
    system.Render(0.0f);
    // With debug off, Render makes no line draws.
    EXPECT_TRUE(gfx::null::UserDraws().empty());
    system.debug = 1;
    gfx::null::ClearCalls();
    system.Render(0.0f);
    g_device->EndScene();
    // Each recorded draw must be exactly two of these vertices: one line of position, colour and
    // u, v.
    struct LineVertex
    {
        D3DXVECTOR3 position;
        D3DCOLOR colour;
        float u, v;
    };
    std::vector<std::pair<LineVertex, LineVertex>> lines;
    for (const gfx::null::UserDraw& draw : gfx::null::UserDraws())
    {
        ASSERT_EQ(draw.type, D3DPT_LINELIST);
        ASSERT_EQ(draw.vertices.size(), 2 * sizeof(LineVertex));
        std::pair<LineVertex, LineVertex> line;
        std::memcpy(&line.first, draw.vertices.data(), sizeof(LineVertex));
        std::memcpy(&line.second, draw.vertices.data() + sizeof(LineVertex), sizeof(LineVertex));
        lines.push_back(line);
    }
    size_t markers = 0;
    for (const CheckpointRecord* checkpoint : system.checkpoints)
        markers += checkpoint->markers.size();
    // Four markers at eight edges each give 32 lines.
    ASSERT_EQ(lines.size(), 8 * markers);
    const CheckpointMarker& first = system.checkpoints[0]->markers[0];
    // 2 x (100 + 200) = 600 across the gate.
    const float width = 2.0f * (system.passRadius + 200.0f);
    auto length = [](const std::pair<LineVertex, LineVertex>& l)
    {
        const D3DXVECTOR3 d = l.second.position - l.first.position;
        return D3DXVec3Length(&d);
    };
    EXPECT_NEAR(length(lines[0]), width, 0.01f) << "across the gate";
    EXPECT_NEAR(length(lines[1]), 20.0f, 0.01f) << "through the gate";
    // The first marker's eight edges: edges 0 to 3 at its height, edges 4 to 7 500 above it, all
    // red.
    for (int edge = 0; edge < 8; ++edge)
    {
        SCOPED_TRACE(edge);
        const float y = first.y + (edge < 4 ? 0.0f : 500.0f);
        EXPECT_FLOAT_EQ(lines[size_t(edge)].first.position.y, y);
        EXPECT_FLOAT_EQ(lines[size_t(edge)].second.position.y, y);
        EXPECT_EQ(lines[size_t(edge)].first.colour, 0xFFFF0000u);
    }
    gfx::null::Settings().keepUserDraws = false;
}
} // namespace
