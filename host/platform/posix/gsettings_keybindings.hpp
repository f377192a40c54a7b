#pragma once
#include "platform/custom_keybindings.hpp"

namespace quillet::posix {

// GNOME's custom keyboard shortcuts through the `gsettings` tool (run with an
// argument list, no shell): the `custom-keybindings` list of
// org.gnome.settings-daemon.plugins.media-keys, and the relocatable
// …media-keys.custom-keybinding schema at each entry's path.
class GsettingsKeybindings : public CustomKeybindings {
public:
    Result<std::vector<std::string>> paths() override;
    Status set_paths(const std::vector<std::string>& paths) override;
    Status write(const CustomKeybinding& entry) override;
    Status erase(const std::string& path) override;
};

}  // namespace quillet::posix
