// The update's file moves through the Win32 platform table, on real files.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "platform/platform.hpp"
#include "temp_dir.hpp"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using test_support::read_text;
using test_support::TempDir;

// Binary mode writes the text byte for byte, with no newline translation.
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Each test gets a fresh temporary folder, a target name and a staged name beside it, and the
// platform's update-file implementation.
class Win32UpdateFilesTest : public ::testing::Test {
protected:
    TempDir dir;
    fs::path target = dir.path() / "quillet.exe";
    fs::path staged = dir.path() / "quillet.exe.new";
    std::unique_ptr<UpdateFiles> files = make_platform()->make_update_files();
};

TEST_F(Win32UpdateFilesTest, InstallsBesideAndSwitchesOverInOneMove) {
    write(target, "old build");
    // A longer leftover from an earlier attempt is replaced, not overwritten in part.
    write(staged, "a leftover much longer than the new build");
    // The nine-byte string holds an embedded NUL, which checks that the whole view is written
    // rather than only the part before the first zero byte.
    ASSERT_TRUE(files->write_executable(staged, std::string("new\0build", 9)).ok());
    EXPECT_EQ(read_text(staged), std::string("new\0build", 9));
    EXPECT_EQ(read_text(target), "old build");

    // The target still holds the old build here, so this checks that rename_over replaces an
    // existing file and that the source name is gone afterwards.
    auto moved = files->rename_over(staged, target);
    ASSERT_TRUE(moved.ok()) << moved.error();
    EXPECT_EQ(read_text(target), std::string("new\0build", 9));
    EXPECT_FALSE(fs::exists(staged));
}

TEST_F(Win32UpdateFilesTest, AFailedSwitchOverLeavesTheRunningBuild) {
    write(target, "old build");
    ASSERT_TRUE(files->write_executable(staged, "new build").ok());
    // Another process holds the target open without letting it be replaced.
    HANDLE held = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The handle was opened with no sharing, so the move can neither replace nor delete the target
    // while it is open.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    auto moved = files->rename_over(staged, target);
    // The handle is closed before the assertions, so a failing assertion cannot leave the test
    // with the file still open.
    CloseHandle(held);
    ASSERT_FALSE(moved.ok());
    // The error carries the system code in the form "(os error N)", and both files must be left
    // unchanged.
    EXPECT_NE(moved.error().find("(os error "), std::string::npos) << moved.error();
    EXPECT_EQ(read_text(target), "old build");
    EXPECT_EQ(read_text(staged), "new build");
}

TEST_F(Win32UpdateFilesTest, OnlyAnExistingFolderCountsAsWritable) {
    write(target, "old build");
    EXPECT_TRUE(files->writable_dir(dir.path()));
    EXPECT_FALSE(files->writable_dir(dir.path() / "missing"));
    EXPECT_FALSE(files->writable_dir(target));
    // The probe leaves nothing behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST_F(Win32UpdateFilesTest, RemovingAMissingFileIsNoError) {
    write(staged, "leftover");
    ASSERT_TRUE(files->remove(staged).ok());
    EXPECT_FALSE(fs::exists(staged));
    EXPECT_TRUE(files->remove(staged).ok());
    // A missing parent folder also counts as missing, not as an error.
    EXPECT_TRUE(files->remove(dir.path() / "missing" / "quillet.exe.new").ok());
}

TEST_F(Win32UpdateFilesTest, WriteFailuresCarryTheSystemsText) {
    auto written = files->write_executable(dir.path() / "missing" / "quillet.exe.new", "new build");
    ASSERT_FALSE(written.ok());
    EXPECT_NE(written.error().find("(os error 3)"), std::string::npos) << written.error();
}

}  // namespace
}  // namespace quillet
