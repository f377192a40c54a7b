/*
 * Builds a staging path beside the running executable, checks that the executable's folder can be
 * written, and installs a build by writing it to the staging path and then renaming it over the
 * executable. Updater runs check_install_folder before it calls install_build. When the write or
 * the rename fails, the staged file is removed and the failure message is returned.
 */
#include "update_install.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/path_text.hpp"
#include "common/printable_text.hpp"

namespace quillet {

InstallPlan plan_install(const std::filesystem::path& executable, const Version& version) {
    // The executable's own name with the version appended ("quillet-2.11.0" beside "quillet"), kept a path throughout.
    auto staged = executable;
    staged += "-";
    staged += version_text(version);
    return InstallPlan{staged, executable};
}

Status check_install_folder(UpdateFiles& files, const std::filesystem::path& executable) {
    auto dir = executable.parent_path();
    if (!files.writable_dir(dir))
        return Error{
            fmt::format("Quillet's folder {} is not writable: this copy is updated by the system's package manager", path_text(dir))};
    return ok_status();
}

Status install_build(UpdateFiles& files, const InstallPlan& plan, std::string_view bytes) {
    // Removes the staged file and returns `what`. A failure to remove is only logged, so the
    // caller always sees the write or rename error and not the cleanup error.
    auto undo = [&](const std::string& what) -> Status {
        if (auto removed = files.remove(plan.staged); !removed)
            spdlog::warn("Failed to remove the unfinished update {}: {}", printable_text(path_text(plan.staged)), removed.error());
        return Error{what};
    };
    if (auto written = files.write_executable(plan.staged, bytes); !written)
        return undo(fmt::format("could not write the new build to {}: {}", path_text(plan.staged), written.error()));
    // A failed rename also removes the staged copy, so no versioned file is left beside the
    // untouched executable.
    if (auto renamed = files.rename_over(plan.staged, plan.target); !renamed)
        return undo(fmt::format("could not put the new build in place of {}: {}", path_text(plan.target), renamed.error()));
    return ok_status();
}

}  // namespace quillet
