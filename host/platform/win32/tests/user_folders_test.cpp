/*
 * Checks the Win32 platform's user folders and executable folder against the running system.
 */
#include "platform/platform.hpp"

#include <windows.h>

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(Win32UserFolders, NamesTheRoamingAndLocalAppDataFolders) {
    UserFolders folders = make_platform()->user_folders();
    ASSERT_TRUE(folders.roaming);
    ASSERT_TRUE(folders.local);
    EXPECT_TRUE(std::filesystem::is_directory(*folders.roaming));
    EXPECT_TRUE(std::filesystem::is_directory(*folders.local));
    // Only the last path component is compared, because the rest depends on the user profile.
    EXPECT_EQ(folders.roaming->filename(), "Roaming");
    EXPECT_EQ(folders.local->filename(), "Local");
}

TEST(Win32UserFolders, NamesTheFolderOfTheRunningExecutable) {
    wchar_t path[1024];
    DWORD n = GetModuleFileNameW(nullptr, path, 1024);
    auto dir = make_platform()->executable_dir();
    ASSERT_TRUE(dir);
    EXPECT_TRUE(std::filesystem::exists(*dir / std::filesystem::path(std::wstring(path, n)).filename()));
    // equivalent compares file identity, so links that executable_dir has resolved still match the
    // raw module path.
    EXPECT_TRUE(std::filesystem::equivalent(*dir, std::filesystem::path(std::wstring(path, n)).parent_path()));
}

}  // namespace
}  // namespace quillet
