#pragma once
// The XDG autostart entry that starts Quillet at sign-in: its file name and
// text, and whether an entry found on disk is in force.

#include <string>
#include <string_view>

namespace quillet {

inline constexpr const char* kAutostartEntryName = "com.quillet.app.desktop";

// One argument of an Exec line: in double quotes, with '"', '`', '$' and '\'
// escaped by a backslash and '%' doubled, then the string escapes of the
// desktop file (backslash, newline, tab, carriage return) applied on top.
std::string desktop_exec_argument(std::string_view argument);

// The whole entry for an executable, ending with a newline.
std::string autostart_entry_text(std::string_view executable);

// False when the entry's [Desktop Entry] group says Hidden=true or
// X-GNOME-Autostart-enabled=false (how desktops switch an entry off); true otherwise.
bool autostart_entry_in_force(std::string_view text);

}  // namespace quillet
