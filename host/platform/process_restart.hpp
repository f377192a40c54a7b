#pragma once
// Starting the program again in place of this process.

#include <filesystem>

#include "common/result.hpp"

namespace quillet {

// Called on the main thread after everything has been torn down: replaces this
// process's image with `executable`, given the same arguments. Returns only on
// failure, with the system's reason.
Status replace_process(const std::filesystem::path& executable, char** argv);

}  // namespace quillet
