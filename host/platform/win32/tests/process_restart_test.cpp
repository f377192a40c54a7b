// The restart through the Win32 platform table: the executable starts again
// with the same command line and the restarting process ends.

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>

#include "child_process.hpp"
#include "platform/platform.hpp"
#include "temp_dir.hpp"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using quillet::test_support::read_text;
using win32::test_support::ChildProcess;
using win32::test_support::own_executable_path;

// Writes this run's command line into <dir>/run-0, or run-1 once run-0 exists.
// The first run restarts itself; the second ends with 0.
int restart_role(const std::vector<std::string>& args) {
    if (args.size() != 1) return 2;
    fs::path dir = args[0];
    bool first = !fs::exists(dir / "run-0");
    fs::path record = dir / (first ? "run-0" : "run-1");
    fs::path partial = dir / "partial";
    {
        std::wstring line = GetCommandLineW();
        std::ofstream(partial, std::ios::binary).write(reinterpret_cast<const char*>(line.data()), line.size() * sizeof(wchar_t));
    }
    // Renamed into place whole: the test never reads half a record.
    fs::rename(partial, record);
    if (!first) return 0;
    auto failed = make_platform()->restart(own_executable_path(), {});
    return failed.ok() ? 4 : 3;
}

const win32::test_support::RegisterChildRole kRestart("restart", restart_role);

TEST(Win32Restart, StartsTheExecutableAgainWithTheSameCommandLine) {
    quillet::test_support::TempDir dir;
    ChildProcess first(own_executable_path(), "restart", {dir.path().string()});
    ASSERT_TRUE(first.started());
    EXPECT_EQ(first.exit_code(30000), 0u);

    // The restarted process writes its record and ends; wait for that, not for a time.
    HANDLE change = FindFirstChangeNotificationW(dir.path().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    ASSERT_NE(change, INVALID_HANDLE_VALUE);
    for (int waits = 0; !fs::exists(dir.path() / "run-1") && waits < 100; ++waits) {
        WaitForSingleObject(change, 300);
        FindNextChangeNotification(change);
    }
    FindCloseChangeNotification(change);
    ASSERT_TRUE(fs::exists(dir.path() / "run-1"));
    EXPECT_EQ(read_text(dir.path() / "run-1"), read_text(dir.path() / "run-0"));
}

}  // namespace
}  // namespace quillet
