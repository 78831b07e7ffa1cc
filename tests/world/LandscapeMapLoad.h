// A landscape filled as a race fills it: the map written by our writer into
// a scratch folder of its own and read by the race's map loader (no shading
// picture: the loader goes on without one).
#pragma once

#include "shell/QV7_Globals.h"
#include "tools/writers/LandscapeMapWriter.h"
#include "world/LandscapeMapFile.h"
#include "world/QV7_Landscape.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace landscapetest
{
// False when the map could not be written or the loader refused it.
inline bool LoadMap(QV7_Landscape& land, const LandscapeMapDescription& map)
{
    char pattern[] = "/tmp/qv7-map-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    const std::string dir = std::string(pattern) + "/";
    bool loaded = WriteLandscapeMap(dir + "Map1.map", map);
    try
    {
        if (loaded)
            LoadLandscapeMap(land, dir, 1, nullptr);
    }
    catch (const CDException&)
    {
        loaded = false;
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return loaded;
}
} // namespace landscapetest
