#pragma once
// Installing a verified build: it is written beside the running executable
// under a versioned name, then renamed over the executable in one step. Any
// failure before the rename leaves the running build as it was and removes
// what was written.

#include <filesystem>
#include <string_view>

#include "common/result.hpp"
#include "platform/update_files.hpp"
#include "update_version.hpp"

namespace quillet {

struct InstallPlan {
    std::filesystem::path staged;  // "quillet-2.11.0" beside the executable
    std::filesystem::path target;  // the running executable's path
};

InstallPlan plan_install(const std::filesystem::path& executable, const Version& version);

// Fails with a message when the executable's folder is not writable (a build
// installed by the system's package manager, which brings its updates), or
// when writing or renaming fails.
Status check_install_folder(UpdateFiles& files, const std::filesystem::path& executable);
Status install_build(UpdateFiles& files, const InstallPlan& plan, std::string_view bytes);

}  // namespace quillet
