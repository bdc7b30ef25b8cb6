// Test entry point: the log writes to no file (tests capture it through its hook), and the
// user data folder points into a private temporary folder so no test touches the real home.
#include "engine/core/Log.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    std::string home =
        (std::filesystem::temp_directory_path() / ("llftest-home-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    LLF::Log::GetInstance().SetFolder(u"");
    ::testing::InitGoogleTest(&argc, argv);
    int rc = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return rc;
}
