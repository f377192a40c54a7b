#include "platform/process_restart.hpp"

#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <unistd.h>

namespace quillet {

Status replace_process(const std::filesystem::path& executable, char** argv) {
    ::execv(executable.c_str(), argv);
    return Error{fmt::format("{} (os error {})", std::strerror(errno), errno)};
}

}  // namespace quillet
