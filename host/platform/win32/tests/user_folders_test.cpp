#include "platform/user_folders.hpp"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(Win32UserFolders, NamesTheRoamingAndLocalAppDataFolders) {
    UserFolders folders = platform_user_folders();
    ASSERT_TRUE(folders.roaming);
    ASSERT_TRUE(folders.local);
    EXPECT_TRUE(std::filesystem::is_directory(*folders.roaming));
    EXPECT_TRUE(std::filesystem::is_directory(*folders.local));
    EXPECT_EQ(folders.roaming->filename(), "Roaming");
    EXPECT_EQ(folders.local->filename(), "Local");
}

}  // namespace
}  // namespace quillet
