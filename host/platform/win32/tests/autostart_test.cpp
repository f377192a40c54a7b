/*
 * Tests the Run-key autostart entry against the real current-user registry. Enabling writes the
 * quoted executable path, enabling from another copy replaces it, and disabling removes it. A
 * StartupApproved mark as Task Manager writes it can switch the entry off until enable is called
 * again.
 */
#include "platform/win32/autostart.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/system_error.hpp"

namespace quillet::win32 {
namespace {

std::optional<std::wstring> run_value() {
    wchar_t data[1024];
    DWORD size = sizeof data;
    // size is in bytes, and RRF_RT_REG_SZ refuses any other value type, so a missing or
    // differently typed entry reads as nothing.
    if (RegGetValueW(HKEY_CURRENT_USER, kRunKey, kRunValueName, RRF_RT_REG_SZ, nullptr, data, &size) != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(data);
}

void mark_startup(BYTE first) {
    // Twelve bytes whose first byte is the mark and whose other bytes are zero.
    BYTE data[12] = {first};
    ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, kStartupApprovedKey, kRunValueName, REG_BINARY, data, sizeof data), ERROR_SUCCESS);
}

bool enabled(Win32Autostart& autostart) {
    auto answer = autostart.is_enabled();
    EXPECT_TRUE(answer.ok()) << answer.error();
    return answer.ok() && answer.value();
}

// Rewrites the user's own Run entry: meant for the throwaway prefix of scripts/test-win32.
class Win32AutostartTest : public ::testing::Test {
protected:
    // Each test starts and ends with no entry.
    void SetUp() override { ASSERT_TRUE(autostart_.disable().ok()); }
    void TearDown() override { EXPECT_TRUE(autostart_.disable().ok()); }

    const std::string exe_ = "C:\\Program Files\\Quillet\\quillet.exe";
    Win32Autostart autostart_{exe_};
};

TEST_F(Win32AutostartTest, EnableWritesTheQuotedExecutableAndDisableRemovesIt) {
    EXPECT_FALSE(enabled(autostart_));
    ASSERT_TRUE(autostart_.enable().ok());
    EXPECT_EQ(run_value(), L"\"C:\\Program Files\\Quillet\\quillet.exe\"");
    EXPECT_TRUE(enabled(autostart_));

    // Another copy's entry is replaced, not added beside.
    Win32Autostart moved("D:\\Tools\\quillet.exe");
    ASSERT_TRUE(moved.enable().ok());
    EXPECT_EQ(run_value(), L"\"D:\\Tools\\quillet.exe\"");

    ASSERT_TRUE(autostart_.disable().ok());
    EXPECT_EQ(run_value(), std::nullopt);
    EXPECT_FALSE(enabled(autostart_));
    // Disabling what is not there succeeds.
    EXPECT_TRUE(autostart_.disable().ok());
}

TEST_F(Win32AutostartTest, AnEntryTurnedOffInTaskManagerIsOffUntilEnabledAgain) {
    ASSERT_TRUE(autostart_.enable().ok());
    struct Case {
        BYTE mark;
        bool on;
    };
    // Marks 0x03 and 0x07 read as off, 0x02 and 0x06 as on.
    for (const Case& c : {Case{0x03, false}, Case{0x02, true}, Case{0x07, false}, Case{0x06, true}}) {
        mark_startup(c.mark);
        EXPECT_EQ(enabled(autostart_), c.on) << "mark " << int(c.mark);
    }
    // After an off mark, enable() turns the entry on again.
    mark_startup(0x03);
    ASSERT_TRUE(autostart_.enable().ok());
    EXPECT_TRUE(enabled(autostart_));
}

}  // namespace
}  // namespace quillet::win32
