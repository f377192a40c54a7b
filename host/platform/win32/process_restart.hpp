#pragma once
// Starting the program again in place of this process.

#include <filesystem>

#include "common/result.hpp"

namespace quillet::win32 {

// Starts `executable` with this process's command line (GetCommandLineW) and
// ends this process with exit code 0. Returns only when the new process could
// not be started, with the system's reason.
Status restart_process(const std::filesystem::path& executable);

}  // namespace quillet::win32
