#pragma once
// The single-instance guard's objects on POSIX: a lock file and a local socket
// in one folder private to the user.

#include <filesystem>
#include <memory>
#include <vector>

#include "platform/instance_system.hpp"

namespace quillet::posix {

// Nothing is made until the lock is first claimed, in the first of `folders` that is, or can be made, private.
std::unique_ptr<InstanceSystem> make_instance_system(const std::vector<std::filesystem::path>& folders);

}  // namespace quillet::posix
