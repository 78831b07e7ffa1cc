// The demo data written once into a scratch folder, for a test suite whose
// tests all load it: written in SetUpTestSuite, removed in TearDownTestSuite.
#pragma once

#include "tools/demo/DemoData.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace demotest
{
inline void RemoveFolder(const std::string& folder)
{
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

// The folder (ending in '/') under /tmp named after the suite; empty when
// it or the demo in it could not be written.
inline std::string WriteDemoDataFolder(const std::string& name)
{
    std::string pattern = "/tmp/qv7-" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    const std::string folder = pattern + "/";
    if (!WriteDemoData(folder))
    {
        RemoveFolder(folder);
        return {};
    }
    return folder;
}
} // namespace demotest
