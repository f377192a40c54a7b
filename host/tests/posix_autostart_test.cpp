// The XDG autostart entry written by the POSIX autostart service.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/autostart_entry.hpp"
#include "platform/posix/autostart.hpp"
#include "temp_dir.hpp"

using namespace quillet;

namespace {

// The installed path contains a space, so the entry's Exec line must quote it.
TEST(PosixAutostartTest, WritesReadsAndRemovesTheEntry) {
    test_support::TempDir dir;
    auto folder = dir.path() / "config" / "autostart";
    PosixAutostart autostart(folder, "/opt/My Apps/quillet");
    auto entry = folder / kAutostartEntryName;

    auto before = autostart.is_enabled();
    // is_enabled returns a result holding a bool: a missing entry is a successful false, not an
    // error.
    ASSERT_TRUE(before);
    EXPECT_FALSE(before.value()) << "no entry yet";

    ASSERT_TRUE(autostart.enable());
    EXPECT_EQ(test_support::read_text(entry), autostart_entry_text("/opt/My Apps/quillet"));
    EXPECT_NE(test_support::read_text(entry).find("Exec=\"/opt/My Apps/quillet\"\n"), std::string::npos);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "no temporary file is left";
    EXPECT_TRUE(autostart.is_enabled().value());

    // A desktop that switched the entry off: enabling writes it afresh.
    std::ofstream(entry) << "[Desktop Entry]\nExec=/old/quillet\nHidden=true\n";
    // An entry with Hidden=true reads as disabled even though the file exists.
    EXPECT_FALSE(autostart.is_enabled().value());
    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(autostart.is_enabled().value());

    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_TRUE(autostart.disable()) << "removing a missing entry succeeds";
}

TEST(PosixAutostartTest, FailuresCarryTheSystemsText) {
    test_support::TempDir dir;
    auto folder = dir.path() / "autostart";
    // A folder in the entry's place makes reading fail with the system's message and writing fail
    // with text containing os error; the count of one at the end is that folder alone.
    std::filesystem::create_directories(folder / kAutostartEntryName);  // a folder where the entry belongs
    PosixAutostart autostart(folder, "/usr/bin/quillet");
    auto state = autostart.is_enabled();
    ASSERT_FALSE(state);
    EXPECT_NE(state.error().find("Is a directory"), std::string::npos) << state.error();
    auto written = autostart.enable();
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().find("os error"), std::string::npos) << written.error();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "the failed write leaves no temporary file";
}

}  // namespace
