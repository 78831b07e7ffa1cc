// How the demo buggies answer the steering keys, measured as a player meets
// them: the player's driver reads a keyboard (the keys held each frame) and
// drives a demo buggy under ODE in the physics group's own frame, one frame
// every 1000 / fps ms of the race's clock. For every racing model, on flat
// ground and across a 12-degree slope, it prints what the buggy does from
// rest (Up + Left, taps each way, standing with no key held), the heading
// change one second after a tap of 0.1, 0.2 and 0.5 s at 30 and 60 km/h, the
// turn radius at full lock by speed with the sideways slip and the time the
// nose takes to run straight once the key is let go, and the drift of a
// buggy running straight with no key. Beside them, the figures of a
// well-liked arcade kart racer.
//
//   bench_handling [fps]                 every table, 60 frames a second
//                                        unless given
//   QV7_HANDLING_ONLY=rest,taps,lock,straight,pace
//                                        only those tables
//   bench_handling trace MODEL SLOPE KMH SECONDS [fps]
//                                        one tap of Left, frame by frame
//
// The drivers carry the top engine (a fully upgraded engine, as a
// championship is raced) and a turbo that never runs dry; the Up key is held
// below the speed and let go above it, as a driver holds a speed, and above
// 50 km/h, which the engine alone does not reach, the turbo key with it. The
// pace table gives the base and the top engine's speeds without turbo.
//
// Units: the HUD shows groundSpeed x 24.5 as km/h, groundSpeed being the
// chassis' |vx| + |vz| in physics units per physics second, and a physics
// step of 0.05 s runs every 11 ms of the race's clock: one physics unit per
// physics second is 24.5 km/h, and a physics unit is 24.5 / 3.6 x 0.011 /
// 0.05 = 1.497 m (a render unit 7.5 mm, a buggy of 1400 model units 1.9 m).
// Speeds here are the chassis' horizontal speed, which is what the HUD shows
// while the buggy runs along an axis.
#include "platform/io/BinaryReader.h"
#include "platform/io/BinaryWriter.h"
#include "race/buggies/BuggyPhysicsDefinition.h"
#include "race/drivers/QV7_BuggyDrivers.h"
#include "race/drivers/QV7_PlayerController.h"
#include "race/physics/QV7_Buggy.h"
#include "race/physics/QV7_PhysicsGroup.h"
#include "shell/GameSettings.h"
#include "shell/QV7_Globals.h"
#include "tools/demo/DemoBuggies.h"
#include "tools/writers/BuggyDatabaseWriter.h"
#include "tools/writers/LandscapeMapWriter.h"
#include "world/LandscapeMapFile.h"
#include "world/QV7_Landscape.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace
{
constexpr float kDegrees = 180.0f / 3.14159265f;
constexpr float kPhysicsSecondsPerSecond =
    float(QV7_PhysicsGroup::kOdeStep) * 1000.0f / QV7_PhysicsGroup::kStepMs;
constexpr float kKmhPerOdeSpeed = 24.5f;
constexpr float kMetresPerOdeUnit = kKmhPerOdeSpeed / 3.6f / kPhysicsSecondsPerSecond;
constexpr float kSlopeDegrees = 12.0f;
// The base engine and a fully upgraded one (five levels of 1.8).
constexpr float kBaseEngine = 10.0f;
constexpr float kTopEngine = 19.0f;
constexpr float kTurboAboveKmh = 50.0f;
// Where the buggies start: the middle of the island, the nose along -x,
// across the slope, which rises toward +z: Left turns downhill.
constexpr float kStartX = 32768.0f, kStartZ = 32768.0f;

float g_frameMs = 1000.0f / 60.0f;
std::set<InputCode> g_keys;

int KeyDown(InputCode code)
{
    return int(g_keys.count(code));
}

int NoAxis(InputCode)
{
    return 0;
}

InputCode KeyFor(KeyAction action)
{
    return GameSettings().Keys[action][0];
}

float Seconds(int frames)
{
    return float(frames) * g_frameMs * 0.001f;
}

int Frames(float seconds)
{
    return int(std::lround(seconds * 1000.0f / g_frameMs));
}

// The island's height field: flat at 0, or a plane rising toward +z,
// written by our map writer and read by the race's map loader.
class Island
{
  public:
    explicit Island(float slopeDegrees) : m_Rise(std::tan(slopeDegrees / kDegrees))
    {
        LandscapeMapDescription map = MakeFlatLandscapeMap();
        for (int z = 0; z < LandscapeMapDescription::kSide; ++z)
            for (int x = 0; x < LandscapeMapDescription::kSide; ++x)
                map.Height(x, z) = Height(float(z) * 64.0f);
        char pattern[] = "/tmp/qv7-handling-XXXXXX";
        if (!mkdtemp(pattern))
            return;
        const std::string dir = std::string(pattern) + "/";
        if (WriteLandscapeMap(dir + "Map1.map", map))
            LoadLandscapeMap(m_Land, dir, 1, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    float Height(float z) const { return (z - kStartZ) * m_Rise; }
    QV7_Landscape& Land() { return m_Land; }

  private:
    float m_Rise;
    QV7_Landscape m_Land;
};

std::unique_ptr<BuggyPhysicsDefinition> DemoModel(int model)
{
    BinaryWriter writer;
    WritePhysicsDefinition(writer, MakeDemoBuggyModel(model).physics);
    BinaryReader file(writer.Bytes());
    auto definition = std::make_unique<BuggyPhysicsDefinition>();
    definition->Read(file);
    return definition;
}

// One demo buggy on the island, settled on its wheels, with the player's
// driver at its keys.
class Rig
{
  public:
    Rig(int model, const Island& island, float enginePower = kTopEngine)
    {
        m_Group.buildRacer = [](QV7_PhysicsGroup&, QV7_Buggy&, int) {};
        m_Group.drive = [](QV7_Buggy& buggy)
        {
            if (QV7_PlayerController* driver = PlayerControllerOf(buggy))
                driver->DriveFrame(g_frameMs);
        };
        m_Group.CreateWorld(0);
        m_Group.frameCounter = 100;
        m_Group.AddBuggy(0);
        m_Racer = m_Group.racers.items[0];
        m_Definition = DemoModel(model);
        QV7_Buggy::BuildFromDefinition(*m_Definition, nullptr, *m_Racer);
        AttachPlayerController(*m_Racer, {}, false);
        m_Driver = PlayerControllerOf(*m_Racer);
        m_Driver->enginePower = enginePower;
        m_Driver->turbo = m_Driver->turboMax = 1.0e9f;
        m_Driver->keyDown = &KeyDown;
        m_Driver->codeState = &NoAxis;
        m_Driver->readSession = [] { return DriveSession(); };
        m_Driver->findRespawnPoint = [](const QV7_Buggy&, RespawnPoint*) { return false; };
        g_keys.clear();
        m_Racer->PlaceAt(kStartX, island.Height(kStartZ) + 40.0f, kStartZ, -QV7_Buggy::kQuarterTurn);
        RunFor(1.5f); // settles, held by the placement
        m_Heading = 0.0f;
        m_LastNose = Nose();
    }
    ~Rig() { g_keys.clear(); }

    void Hold(KeyAction action) { g_keys.insert(KeyFor(action)); }
    void Release(KeyAction action) { g_keys.erase(KeyFor(action)); }
    void ReleaseAll() { g_keys.clear(); }
    // With a cruise speed the Up key is held below it and let go above it.
    void Cruise(float kmh) { m_CruiseKmh = kmh; }

    void Frame()
    {
        if (m_CruiseKmh > 0.0f)
        {
            const bool below = SpeedKmh() < m_CruiseKmh;
            if (below)
                Hold(KEY_Accelerate);
            else
                Release(KEY_Accelerate);
            if (below && m_CruiseKmh > kTurboAboveKmh)
                Hold(KEY_Turbo);
            else
                Release(KEY_Turbo);
        }
        m_Group.StepFrame(g_frameMs);
        const D3DXVECTOR3 nose = Nose();
        m_Heading += std::atan2(m_LastNose.x * nose.z - m_LastNose.z * nose.x,
                                m_LastNose.x * nose.x + m_LastNose.z * nose.z);
        m_LastNose = nose;
    }
    void RunFor(float seconds)
    {
        for (int i = Frames(seconds); i > 0; --i)
            Frame();
    }
    // Cruising at the speed until the buggy has held it for a second; false
    // when it never gets there.
    bool ReachSpeed(float kmh)
    {
        Cruise(kmh);
        int steady = 0;
        for (int frame = 0; frame < Frames(20.0f); ++frame)
        {
            Frame();
            steady = std::fabs(SpeedKmh() - kmh) < 2.0f ? steady + 1 : 0;
            if (Seconds(steady) > 1.0f)
                return true;
        }
        return false;
    }

    // Degrees turned since the buggy settled, left positive.
    float HeadingDegrees() const { return m_Heading * kDegrees; }
    float SpeedKmh() const
    {
        const dReal* v = dBodyGetLinearVel(m_Racer->ChassisBody());
        return float(std::hypot(v[0], v[2])) * kKmhPerOdeSpeed;
    }
    float SpeedMetres() const { return SpeedKmh() / 3.6f; }
    // Degrees a second of the race's clock, left positive.
    float YawRate() const
    {
        return -float(dBodyGetAngularVel(m_Racer->ChassisBody())[1]) * kPhysicsSecondsPerSecond * kDegrees;
    }
    // The angle between the nose and the way the chassis moves, degrees.
    float SlipDegrees() const
    {
        const dReal* v = dBodyGetLinearVel(m_Racer->ChassisBody());
        const D3DXVECTOR3 nose = Nose();
        const float across = float(v[0]) * nose.z - float(v[2]) * nose.x;
        const float along = float(v[0]) * nose.x + float(v[2]) * nose.z;
        if (std::hypot(across, along) < 1e-4f)
            return 0.0f;
        return std::atan2(std::fabs(across), std::fabs(along)) * kDegrees;
    }
    // Metres, from the island's origin.
    D3DXVECTOR3 Position() const
    {
        const dReal* p = dBodyGetPosition(m_Racer->ChassisBody());
        return D3DXVECTOR3(float(p[0]), float(p[1]), float(p[2])) * kMetresPerOdeUnit;
    }
    const QV7_PlayerController& Driver() const { return *m_Driver; }
    // The first steered wheel's angle on its joint.
    float WheelAngle() const { return float(dJointGetHinge2Angle1(m_Racer->steeredJoints[0])); }

  private:
    D3DXVECTOR3 Nose() const
    {
        dVector3 nose;
        dBodyVectorToWorld(m_Racer->ChassisBody(), -1, 0, 0, nose);
        const float length = std::max(float(std::hypot(nose[0], nose[2])), 1e-6f);
        return D3DXVECTOR3(float(nose[0]) / length, 0.0f, float(nose[2]) / length);
    }

    QV7_PhysicsGroup m_Group;
    std::unique_ptr<BuggyPhysicsDefinition> m_Definition;
    QV7_Buggy* m_Racer = nullptr;
    QV7_PlayerController* m_Driver = nullptr;
    float m_CruiseKmh = 0.0f;
    float m_Heading = 0.0f;
    D3DXVECTOR3 m_LastNose{-1.0f, 0.0f, 0.0f};
};

// A tap of a steering key at a speed: degrees turned while it was held and
// one second after it was let go.
struct Tap
{
    float held = NAN;
    float after = NAN;
};

Tap TapKey(int model, const Island& island, KeyAction key, float kmh, float seconds)
{
    Rig rig(model, island);
    if (!rig.ReachSpeed(kmh))
        return {};
    const float start = rig.HeadingDegrees();
    rig.Hold(key);
    rig.RunFor(seconds);
    rig.Release(key);
    Tap tap;
    tap.held = rig.HeadingDegrees() - start;
    rig.RunFor(1.0f);
    tap.after = rig.HeadingDegrees() - start;
    return tap;
}

// Left held at a speed until the turn is steady: its radius and the slip of
// the path off the nose; then the key let go: how long until the nose runs
// straight (under 5 degrees a second for half a second) and how far it
// turned meanwhile.
struct FullLock
{
    float speed = NAN;  // m/s in the turn
    float radius = NAN; // m
    float slip = NAN;   // degrees
    float straightAfter = NAN;
    float turnedAfter = NAN;
};

FullLock HoldLeft(int model, const Island& island, float kmh)
{
    Rig rig(model, island);
    FullLock lock;
    if (!rig.ReachSpeed(kmh))
        return lock;
    rig.Hold(KEY_SteerLeft);
    rig.RunFor(2.5f);
    float speed = 0.0f, yaw = 0.0f, slip = 0.0f;
    const int frames = Frames(1.0f);
    for (int i = 0; i < frames; ++i)
    {
        rig.Frame();
        speed += rig.SpeedMetres();
        yaw += rig.YawRate();
        slip += rig.SlipDegrees();
    }
    lock.speed = speed / float(frames);
    lock.radius = lock.speed / std::max(std::fabs(yaw / float(frames)) / kDegrees, 1e-6f);
    lock.slip = slip / float(frames);
    rig.Release(KEY_SteerLeft);
    const float released = rig.HeadingDegrees();
    int straight = 0;
    for (int frame = 1; frame <= Frames(5.0f); ++frame)
    {
        rig.Frame();
        straight = std::fabs(rig.YawRate()) < 5.0f ? straight + 1 : 0;
        if (Seconds(straight) >= 0.5f)
        {
            lock.straightAfter = Seconds(frame - straight);
            lock.turnedAfter = rig.HeadingDegrees() - released;
            break;
        }
    }
    return lock;
}

// Running at a speed with no steering key for two seconds: the mean angle
// between the nose and the path, how far the nose turned, and how far the
// buggy went off its line (toward -z: downhill on the slope).
struct Straight
{
    float crab = NAN;
    float turned = NAN;
    float drifted = NAN;
};

Straight RunStraight(int model, const Island& island, float kmh)
{
    Rig rig(model, island);
    Straight straight;
    if (!rig.ReachSpeed(kmh))
        return straight;
    const float start = rig.HeadingDegrees();
    const float startZ = rig.Position().z;
    float crab = 0.0f;
    const int frames = Frames(2.0f);
    for (int i = 0; i < frames; ++i)
    {
        rig.Frame();
        crab += rig.SlipDegrees();
    }
    straight.crab = crab / float(frames);
    straight.turned = rig.HeadingDegrees() - start;
    straight.drifted = startZ - rig.Position().z;
    return straight;
}

// From rest: Up + Left for half a second from the placement's hold and
// after a hand-brake stop (the least and the last heading: Left must never
// turn it right); a tap each way at rest, then five seconds with no key;
// five seconds with no key after a hand-brake stop (degrees turned, km/h).
struct FromRest
{
    float upLeftLeast = NAN;
    float upLeft = NAN;
    float afterBrakeLeast = NAN;
    float afterBrake = NAN;
    float tapsThenRest = NAN;
    float standTurned = NAN;
    float standKmh = NAN;
};

void StopWithHandBrake(Rig& rig)
{
    rig.Hold(KEY_Accelerate);
    rig.RunFor(0.6f);
    rig.ReleaseAll();
    rig.Hold(KEY_HandBrake);
    rig.RunFor(1.5f);
    rig.ReleaseAll();
}

void UpLeft(Rig& rig, float* least, float* last)
{
    const float start = rig.HeadingDegrees();
    rig.Hold(KEY_Accelerate);
    rig.Hold(KEY_SteerLeft);
    *least = 0.0f;
    for (int i = Frames(0.5f); i > 0; --i)
    {
        rig.Frame();
        *least = std::min(*least, rig.HeadingDegrees() - start);
    }
    *last = rig.HeadingDegrees() - start;
}

FromRest StartFromRest(int model, const Island& island)
{
    FromRest rest;
    {
        Rig rig(model, island);
        UpLeft(rig, &rest.upLeftLeast, &rest.upLeft);
    }
    {
        Rig rig(model, island);
        StopWithHandBrake(rig);
        UpLeft(rig, &rest.afterBrakeLeast, &rest.afterBrake);
    }
    {
        Rig rig(model, island);
        rig.Hold(KEY_SteerLeft);
        rig.RunFor(0.2f);
        rig.ReleaseAll();
        rig.Hold(KEY_SteerRight);
        rig.RunFor(0.2f);
        rig.ReleaseAll();
        rig.RunFor(5.0f);
        rest.tapsThenRest = rig.HeadingDegrees();
    }
    {
        Rig rig(model, island);
        StopWithHandBrake(rig);
        const float start = rig.HeadingDegrees();
        rig.RunFor(5.0f);
        rest.standTurned = rig.HeadingDegrees() - start;
        rest.standKmh = rig.SpeedKmh();
    }
    return rest;
}

void PrintFromRest(const std::string& ground, const Island& island)
{
    std::printf(
        "\nFrom rest, %s (degrees, left positive). Up + Left 0.5 s from the placement's hold and "
        "after a hand-brake stop: least and last heading; a 0.2 s tap each way, then 5 s with no key; "
        "5 s with no key after a hand-brake stop: turned, km/h\n",
        ground.c_str());
    std::printf("model | up+left      | after brake  | taps, rest | standing\n");
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        const FromRest rest = StartFromRest(model, island);
        std::printf("%-5d | %5.1f %6.1f | %5.1f %6.1f | %10.1f | %6.1f %5.1f\n", model, rest.upLeftLeast,
                    rest.upLeft, rest.afterBrakeLeast, rest.afterBrake, rest.tapsThenRest, rest.standTurned,
                    rest.standKmh);
        std::fflush(stdout);
    }
}

void PrintTaps(const std::string& ground, const Island& island, KeyAction key, const char* keyName)
{
    std::printf("\nTaps of %s, %s: degrees turned while held / one second after the release\n", keyName,
                ground.c_str());
    std::printf("model");
    for (float kmh : {30.0f, 60.0f})
        for (float tap : {0.1f, 0.2f, 0.5f})
            std::printf(" | %2.0f km/h %.1f s", kmh, tap);
    std::printf("\n");
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        std::printf("%-5d", model);
        for (float kmh : {30.0f, 60.0f})
            for (float tap : {0.1f, 0.2f, 0.5f})
            {
                const Tap result = TapKey(model, island, key, kmh, tap);
                std::printf(" | %5.1f / %5.1f", result.held, result.after);
            }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void PrintFullLock(const std::string& ground, const Island& island)
{
    std::printf(
        "\nFull lock (Left held 2.5 s, then measured for 1 s), %s: speed m/s, radius m, slip degrees; "
        "after the release: s to straight, degrees turned meanwhile. Reference radius: 4 m at 5 m/s, "
        "8 m at 12 m/s; back to straight in 0.1 s\n",
        ground.c_str());
    const float speeds[] = {18.0f, 30.0f, 43.0f, 60.0f};
    std::printf("model");
    for (float kmh : speeds)
        std::printf(" | Up below %2.0f km/h        ", kmh);
    std::printf("\n");
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        std::printf("%-5d", model);
        for (float kmh : speeds)
        {
            const FullLock lock = HoldLeft(model, island, kmh);
            std::printf(" | %4.1f %4.1f %4.1f %4.2f %5.1f", lock.speed, lock.radius, lock.slip,
                        lock.straightAfter, lock.turnedAfter);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void PrintStraight(const std::string& ground, const Island& island)
{
    std::printf(
        "\nStraight with no steering key for 2 s, %s: mean degrees between nose and path, degrees the "
        "nose turned, m off the line toward -z\n",
        ground.c_str());
    std::printf("model | 30 km/h            | 60 km/h\n");
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        std::printf("%-5d", model);
        for (float kmh : {30.0f, 60.0f})
        {
            const Straight run = RunStraight(model, island, kmh);
            std::printf(" | %4.1f %6.1f %5.2f", run.crab, run.turned, run.drifted);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

// Up held from the placement's hold: seconds to 30 km/h and the speed after
// 3, 6 and 10 s, with the base engine and the top one.
void PrintPace(const std::string& ground, const Island& island)
{
    std::printf("\nUp held from rest, %s: s to 30 km/h, km/h after 3, 6 and 10 s; base engine | top engine\n",
                ground.c_str());
    for (int model = 0; model < demo::kDemoModelCount; ++model)
    {
        std::printf("%-5d", model);
        for (float engine : {kBaseEngine, kTopEngine})
        {
            Rig rig(model, island, engine);
            rig.Hold(KEY_Accelerate);
            float to30 = NAN, at[3] = {NAN, NAN, NAN};
            const float marks[3] = {3.0f, 6.0f, 10.0f};
            for (int frame = 1; Seconds(frame) <= 10.0f + 1e-3f; ++frame)
            {
                rig.Frame();
                if (std::isnan(to30) && rig.SpeedKmh() >= 30.0f)
                    to30 = Seconds(frame);
                for (int i = 0; i < 3; ++i)
                    if (std::isnan(at[i]) && Seconds(frame) >= marks[i] - 1e-3f)
                        at[i] = rig.SpeedKmh();
            }
            std::printf(" | %5.2f %5.1f %5.1f %5.1f", to30, at[0], at[1], at[2]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

void Trace(int model, const Island& island, float kmh, float seconds)
{
    Rig rig(model, island);
    if (!rig.ReachSpeed(kmh))
        std::printf("(%.0f km/h not reached)\n", kmh);
    const float start = rig.HeadingDegrees();
    rig.Hold(KEY_SteerLeft);
    std::printf("    ms  steer  wheel  yaw deg/s  heading  m/s  slip  up\n");
    for (int frame = 1; Seconds(frame) <= seconds + 2.0f; ++frame)
    {
        if (Seconds(frame) > seconds)
            rig.Release(KEY_SteerLeft);
        rig.Frame();
        std::printf("%6.0f %6.3f %6.3f %10.1f %8.1f %4.1f %5.1f %3d\n", Seconds(frame) * 1000.0f,
                    rig.Driver().steerAngle, rig.WheelAngle(), rig.YawRate(),
                    rig.HeadingDegrees() - start, rig.SpeedMetres(), rig.SlipDegrees(),
                    rig.Driver().driveInput);
    }
}

float FramesPerSecond(const char* text)
{
    return std::max(1.0f, float(std::atof(text)));
}
} // namespace

int main(int argc, char** argv)
{
    if (argc >= 6 && std::strcmp(argv[1], "trace") == 0)
    {
        if (argc > 6)
            g_frameMs = 1000.0f / FramesPerSecond(argv[6]);
        Island island(float(std::atof(argv[3])));
        g_landscape = &island.Land();
        Trace(std::atoi(argv[2]), island, float(std::atof(argv[4])), float(std::atof(argv[5])));
        g_landscape = nullptr;
        return 0;
    }
    if (argc > 1)
        g_frameMs = 1000.0f / FramesPerSecond(argv[1]);
    std::printf("Handling of the demo buggies at %.0f frames a second; a metre is %.3f physics units\n",
                1000.0f / g_frameMs, 1.0f / kMetresPerOdeUnit);
    std::printf("Reference (arcade kart racer): turn radius 4 m at 5 m/s, 8 m at 12 m/s, 14 m at 20 m/s; "
                "full steering in 0.45 s, back to straight in 0.1 s\n");
    const char* only = std::getenv("QV7_HANDLING_ONLY");
    const std::string tables = only ? only : "rest,taps,lock,straight,pace";
    auto wanted = [&](const char* table) { return tables.find(table) != std::string::npos; };
    for (float slope : {0.0f, kSlopeDegrees})
    {
        Island island(slope);
        g_landscape = &island.Land();
        const std::string ground = slope == 0.0f ? "flat ground" : "across a 12-degree slope (Left downhill)";
        if (wanted("rest"))
            PrintFromRest(ground, island);
        if (wanted("taps"))
        {
            PrintTaps(ground, island, KEY_SteerLeft, "Left");
            if (slope != 0.0f)
                PrintTaps(ground, island, KEY_SteerRight, "Right (uphill)");
        }
        if (wanted("lock"))
            PrintFullLock(ground, island);
        if (wanted("straight"))
            PrintStraight(ground, island);
        if (wanted("pace"))
            PrintPace(ground, island);
        g_landscape = nullptr;
    }
    return 0;
}
