#pragma once
// Commands about the application itself: is_portable, is_package_managed and open_url.

#include "commands.hpp"
#include "install_kind.hpp"
#include "platform/opener.hpp"

namespace quillet {

void add_app_commands(CommandCatalogue& catalogue, Opener& opener, InstallKind install_kind);

}  // namespace quillet
