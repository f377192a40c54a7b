// The POSIX file moves of an install, on a real folder.

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

#include "core/update_install.hpp"
#include "platform/posix/update_files.hpp"
#include "temp_dir.hpp"

namespace quillet {
namespace {

// Reads the whole file as bytes so that exact contents can be compared.
std::string read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PosixUpdateFiles, InstallsBesideAndSwitchesOverInOneRename) {
    test_support::TempDir dir;
    auto exe = dir.path() / "quillet";
    { std::ofstream(exe) << "old"; }
    PosixUpdateFiles files;
    EXPECT_TRUE(files.writable_dir(dir.path()));
    // A leftover from an earlier interrupted install is replaced, not appended to.
    { std::ofstream(dir.path() / "quillet-2.11.0") << "leftover from an interrupted install, longer than the build"; }
    auto plan = plan_install(exe, parse_version("2.11.0").value());
    // The staged copy sits in the executable's own folder, named by the executable and the
    // version, so the final switch is a rename within one folder.
    EXPECT_EQ(plan.staged, dir.path() / "quillet-2.11.0");
    // The leftover is longer than "new", so a write that did not truncate would keep its tail and
    // the executable would not read "new".
    ASSERT_TRUE(install_build(files, plan, "new").ok());
    EXPECT_EQ(read(exe), "new");
    EXPECT_FALSE(std::filesystem::exists(plan.staged));
    struct stat st {};
    ASSERT_EQ(::stat(exe.c_str(), &st), 0);
    // Only the permission bits are compared: the installed file ends up rwxr-xr-x.
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST(PosixUpdateFiles, AFailedSwitchOverLeavesTheRunningBuild) {
    test_support::TempDir dir;
    auto exe = dir.path() / "quillet";
    // A folder in the executable's place cannot be renamed over by a file.
    std::filesystem::create_directory(exe);
    { std::ofstream(exe / "inside") << "old"; }
    PosixUpdateFiles files;
    auto plan = plan_install(exe, parse_version("2.11.0").value());
    auto installed = install_build(files, plan, "new");
    ASSERT_FALSE(installed.ok());
    // The error wraps the operating system's message and error number from the failed rename.
    EXPECT_EQ(installed.error(), "could not put the new build in place of " + exe.string() + ": Is a directory (os error 21)");
    EXPECT_EQ(read(exe / "inside"), "old");
    // The staged copy is removed even though the rename failed.
    EXPECT_FALSE(std::filesystem::exists(plan.staged));
}

TEST(PosixUpdateFiles, OnlyAnExistingFolderCountsAsWritable) {
    test_support::TempDir dir;
    { std::ofstream(dir.path() / "file") << "x"; }
    PosixUpdateFiles files;
    EXPECT_FALSE(files.writable_dir(dir.path() / "missing"));
    EXPECT_FALSE(files.writable_dir(dir.path() / "file"));
    // Removing a path that does not exist reports success.
    EXPECT_TRUE(files.remove(dir.path() / "missing").ok());
}

}  // namespace
}  // namespace quillet
