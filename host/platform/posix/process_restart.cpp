/*
 * Copies args so that execv gets mutable char pointers with a null at the end, then replaces the
 * process image; the return is reached only when execv fails.
 */
#include "process_restart.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

namespace quillet::posix {

Status replace_process(const std::filesystem::path& executable, const std::vector<std::string>& args) {
    std::vector<std::string> copies = args;
    std::vector<char*> argv;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(executable.c_str(), argv.data());
    return Error{fmt::format("{} (os error {})", std::strerror(errno), errno)};
}

}  // namespace quillet::posix
