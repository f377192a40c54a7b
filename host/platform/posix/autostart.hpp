#pragma once
// Launch at sign-in on a freedesktop desktop: the XDG autostart entry
// "com.quillet.app.desktop" in the user's autostart folder.

#include <filesystem>
#include <string>

#include "platform/autostart.hpp"
#include "core/autostart_entry.hpp"
#include "platform/posix/file_store.hpp"

namespace quillet {

class PosixAutostart final : public Autostart {
public:
    // `folder` is $XDG_CONFIG_HOME/autostart (default ~/.config/autostart); the
    // entry starts `executable`.
    PosixAutostart(std::filesystem::path folder, std::string executable)
        : entry_(std::move(folder) / kAutostartEntryName), executable_(std::move(executable)) {}

    Result<bool> is_enabled() override;
    Status enable() override;
    Status disable() override;

private:
    std::filesystem::path entry_;
    std::string executable_;
    PosixFileStore files_;
};

}  // namespace quillet
