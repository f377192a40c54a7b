#pragma once
#include "core/app_paths.hpp"

namespace quillet {

// The per-user roaming (configuration) and local (logs) base folders of this OS.
UserFolders platform_user_folders();

}  // namespace quillet
