// The demo's races and opponents. The championship runs over the three
// islands in turn; the tutorials reuse them, one entry for each lesson the
// tutorial script has (the list position is the lesson: entry 3 is the one
// raced against three opponents). The entries are written out here by hand,
// as the writers do not link the race; DemoMapsDatabase_test ties their
// number and order to the script's lessons. Sort numbers place the tutorials
// before the championship in the shared lists and are negative on purpose:
// the game sorts them signed.
#include "tools/demo/DemoMapsDatabase.h"

#include "tools/demo/DemoIslands.h"
#include "tools/demo/DemoMapThumbnails.h"
#include "tools/demo/DemoPointer.h"
#include "tools/writers/MeshObjectWriter.h"
#include "world/MapsDatabaseLayout.h"

#include <future>

namespace
{
using namespace demo;

// Indexed by island number minus one, because island numbers run from 1 to kIslandCount; island 2
// gives "Lagoon Ring".
const char* const kIslandNames[kIslandCount] = {"Hill Island", "Lagoon Ring", "Canyon Isle"};

// The four pictures a map entry names: the island's thumbnail, loading page and mini-map, plus the
// marker every island shares. Island 2 gives 4002, 4102, 4202 and 4300.
std::vector<uint32_t> IslandPictures(int island)
{
    return {kIslandThumbnailId + uint32_t(island), kIslandLoadingId + uint32_t(island),
            kIslandMiniMapId + uint32_t(island), kMiniMapMarkerId};
}

MapRecord Championship(int island, int32_t sortNumber, const std::string& description)
{
    // The second argument is 0 here and 1 in Tutorial, and that is the only field that tells the
    // two kinds of entry apart.
    return MakeMapRecord(kIslandNames[island - 1], 0, sortNumber, uint32_t(island), {description},
                         IslandPictures(island));
}

MapRecord Tutorial(int number, int island, const std::string& title, const std::string& description)
{
    // The sort number comes from -60 + 10 * number, so tutorial 1 sorts at -50 and tutorial 4 at
    // -20. All of them stay below the championship's 10, 20 and 30. The title reads, for example,
    // "Tutorial 2 - Targets".
    return MakeMapRecord("Tutorial " + std::to_string(number) + " - " + title, 1, -60 + 10 * number,
                         uint32_t(island), {description}, IslandPictures(island));
}

// One opponent. Its colour, written as 0xRRGGBB, is used only to draw the pilot's portrait in
// DemoMapsPictures.
struct DemoPilot
{
    const char* name;
    uint32_t colour;
    const char* description;
};

// A pilot's index is fixed by this order: pilot i gets portrait ID kPilotPortraitId + i in
// DemoPilots, DemoMapsPictures and DemoMapsPictureIds alike.
const DemoPilot kPilots[] = {
    {"Rex Calder", 0xD03A2A,
     "Former dune-buggy champion of the southern reefs. Drives flat out and never lifts before a jump."},
    {"Mona Vasquez", 0x2A7AD0,
     "A mechanic turned racer who knows every bolt of her buggy. Patient, precise and hard to pass."},
    {"Ivo Brandt", 0x3AA04A, "Took up racing to pay for his boat. Loves the canyon and hates the water."},
    {"Suki Tanaka", 0xE0A020,
     "The youngest driver on the islands. Fearless with rockets, careless with her brakes."},
    {"Old Jonah", 0x8A5AC0,
     "Has raced these islands since the first buggies rolled off the boats. Slow to start, never gives up."},
};
} // namespace

MapsDatabaseFileRecord DemoMapsDatabase()
{
    MapsDatabaseFileRecord file;
    // The tutorials follow the championship here, and their order among themselves must match the
    // script's lessons. The third tutorial still runs on island 3, and the fourth goes back to
    // island 1.
    file.maps = {
        Championship(1, 10,
                     "Round one: a quick loop round the big hill and along the beach. Watch the soft sand "
                     "in the bay, it eats your speed."),
        Championship(2, 20,
                     "Round two: the track follows the ring of hills round the lagoon, with a jump over "
                     "the channel to the open sea."),
        Championship(3, 30,
                     "Round three: a long run down the canyon and back over the plateau. Narrow, fast "
                     "and unforgiving."),
        Tutorial(1, 1, "First Drive", "Learn to steer, brake, respawn and drive a whole lap."),
        Tutorial(2, 2, "Targets", "Shoot the targets where the road points before the time runs out."),
        Tutorial(3, 3, "Shield, Jammer and Turbo",
                 "Use your shield, jammer and turbo, then take on your first opponent."),
        Tutorial(4, 1, "Racing", "Two laps against three opponents. Finish first to pass."),
    };
    // The HUD pointer mesh is serialised into its own buffer and stored as raw bytes, with the
    // flag marking that those bytes are present.
    BinaryWriter pointer;
    WriteMeshObjectBlock(pointer, DemoPointerMesh());
    file.pointerMeshFlag = kPointerMeshFollows;
    file.pointerMesh = pointer.Bytes();
    return file;
}

// Old Jonah, at index 4, gets portrait 4504.
std::vector<PilotRecord> DemoPilots()
{
    std::vector<PilotRecord> pilots;
    for (size_t i = 0; i < std::size(kPilots); ++i)
        pilots.push_back(
            MakePilotRecord(kPilotPortraitId + uint32_t(i), kPilots[i].name, {kPilots[i].description}));
    return pilots;
}

// Each view goes to its own thread through std::launch::async. get() then collects the views in
// island order, so the output order stays fixed whichever thread finishes first. An exception
// thrown while building a view is rethrown by get().
std::vector<TextureContainerRecord> DemoMapsPictures()
{
    std::vector<TextureContainerRecord> pictures;
    // The islands are independent: look at them side by side.
    std::vector<std::future<demo::IslandTopView>> views;
    for (int island = 1; island <= kIslandCount; ++island)
        views.push_back(std::async(std::launch::async, demo::BuildIslandTopView, island));
    for (int island = 1; island <= kIslandCount; ++island)
    {
        const std::string& name = kIslandNames[island - 1];
        // One view feeds three pictures: the 256 thumbnail, the 512 loading page and the 128
        // mini-map.
        const demo::IslandTopView view = views[size_t(island - 1)].get();
        pictures.push_back(
            {int32_t(kIslandThumbnailId) + island, DemoIslandThumbnail(view, island, name, 256)});
        pictures.push_back(
            {int32_t(kIslandLoadingId) + island, DemoIslandThumbnail(view, island, name, 512)});
        pictures.push_back({int32_t(kIslandMiniMapId) + island, DemoIslandMiniMap(view, island, 128)});
    }
    pictures.push_back({int32_t(kMiniMapMarkerId), DemoMiniMapMarker(16)});
    // DemoPointerPicture supplies its own ID, and DemoMapsPictureIds adds kPointerPictureId at
    // this same position.
    pictures.push_back(DemoPointerPicture());
    for (size_t i = 0; i < std::size(kPilots); ++i)
        pictures.push_back({int32_t(kPilotPortraitId + i), DemoPilotPortrait(kPilots[i].colour, 128)});
    return pictures;
}

// Must list IDs in exactly the order DemoMapsPictures appends its pictures: three per island, then
// the marker, the pointer and the portraits.
std::vector<int32_t> DemoMapsPictureIds()
{
    std::vector<int32_t> ids;
    for (int island = 1; island <= kIslandCount; ++island)
        for (uint32_t base : {kIslandThumbnailId, kIslandLoadingId, kIslandMiniMapId})
            ids.push_back(int32_t(base) + island);
    ids.push_back(int32_t(kMiniMapMarkerId));
    ids.push_back(int32_t(kPointerPictureId));
    for (size_t i = 0; i < std::size(kPilots); ++i)
        ids.push_back(int32_t(kPilotPortraitId + i));
    return ids;
}

// These are 4101 to 4103, one for each island.
std::vector<int32_t> DemoMapsLoadingPictureIds()
{
    std::vector<int32_t> ids;
    for (int island = 1; island <= kIslandCount; ++island)
        ids.push_back(int32_t(kIslandLoadingId) + island);
    return ids;
}

bool WriteDemoMapsDatabase(const std::string& dataDir)
{
    // && short-circuits, so if the maps database fails to write, Aip.dat is not attempted.
    return WriteMapsDatabase(dataDir + "Maps_srt.qvx", DemoMapsDatabase()) &&
           WritePilotsFile(dataDir + "Aip.dat", DemoPilots());
}
