#pragma once
// Commands about the application itself: is_portable and open_url.

#include "commands.hpp"
#include "platform/opener.hpp"

namespace quillet {

void add_app_commands(CommandCatalogue& catalogue, Opener& opener, bool portable);

}  // namespace quillet
