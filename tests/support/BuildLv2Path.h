#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kelm::test
{
/** Points LV2 hosts at the build's bundle for a test binary: LV2_PATH holds its folder and the
    system's LV2 specifications, and HOME a folder without an installed copy in ~/.lv2 that
    would stand in for it. */
class BuildLv2Path : public ::testing::Environment
{
public:
    BuildLv2Path (std::string bundleFolder, std::string privateHome)
        : folder (std::move (bundleFolder)), home (std::move (privateHome))
    {
    }

    void SetUp() override
    {
        setenv ("LV2_PATH", (folder + ":/usr/lib/lv2").c_str(), 1);
        setenv ("HOME", home.c_str(), 1);
    }

private:
    std::string folder, home;
};
} // namespace kelm::test
