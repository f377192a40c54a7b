#pragma once
// Starting the program again in place of this process.

#include <filesystem>
#include <string>
#include <vector>

#include "common/result.hpp"

namespace quillet::posix {

// Replaces this process's image with `executable`, given `args` as its argument
// vector. Returns only on failure, with the system's reason.
Status replace_process(const std::filesystem::path& executable, const std::vector<std::string>& args);

}  // namespace quillet::posix
