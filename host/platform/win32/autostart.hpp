#pragma once
#include <string>

#include "platform/autostart.hpp"

namespace quillet::win32 {

// Under HKEY_CURRENT_USER: the per-user list of programs started at sign-in,
// and where Explorer (Task Manager's start-up page) marks entries the user
// turned off without removing them.
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kStartupApprovedKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr wchar_t kRunValueName[] = L"Quillet";

// Launch at sign-in through the per-user Run entry "Quillet", holding the
// quoted executable path. An entry the user turned off in Task Manager counts
// as not on the list; enabling turns it on again.
class Win32Autostart final : public Autostart {
public:
    explicit Win32Autostart(std::string executable) : executable_(std::move(executable)) {}

    Result<bool> is_enabled() override;
    Status enable() override;
    Status disable() override;

private:
    std::string executable_;
};

}  // namespace quillet::win32
