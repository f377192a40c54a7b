#pragma once
// GNOME's custom keyboard shortcuts: the list of entry paths its keyboard
// settings keep, and each entry's name, command and key binding.

#include <string>
#include <vector>

#include "common/result.hpp"

namespace quillet {

struct CustomKeybinding {
    std::string path;     // "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/<name>/"
    std::string name;     // shown in the keyboard settings
    std::string command;  // run by the desktop, split into words as a shell would
    std::string binding;  // an accelerator ("<Control><Shift>d")
    bool operator==(const CustomKeybinding&) const = default;
};

class CustomKeybindings {
public:
    virtual ~CustomKeybindings() = default;
    // Called from any thread, one call at a time: the entries' paths in order. Fails when
    // the settings cannot be read (GNOME's schemas are not installed).
    virtual Result<std::vector<std::string>> paths() = 0;
    virtual Status set_paths(const std::vector<std::string>& paths) = 0;
    // Sets the entry's name, command and binding.
    virtual Status write(const CustomKeybinding& entry) = 0;
    // Resets the entry's name, command and binding to their defaults.
    virtual Status erase(const std::string& path) = 0;
};

}  // namespace quillet
