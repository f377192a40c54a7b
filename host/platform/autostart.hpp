#pragma once
// The desktop's list of programs started at sign-in, for the current user.

#include <memory>
#include <string>

#include "common/result.hpp"
#include "user_folders.hpp"

namespace quillet {

class Autostart {
public:
    virtual ~Autostart() = default;
    // Called from any thread: whether Quillet is on the list; an error with the system's text when it cannot tell.
    virtual Result<bool> is_enabled() = 0;
    // Called from any thread: puts the running executable on the list (replacing an older entry) in one step.
    virtual Status enable() = 0;
    // Called from any thread: takes Quillet off the list; succeeds when it was not on it.
    virtual Status disable() = 0;
};

// Called once at start-up in an installed (not portable) copy: this OS's
// list, starting `executable`; null when the user's folders are unknown.
std::unique_ptr<Autostart> make_autostart(const UserFolders& folders, const std::string& executable);

}  // namespace quillet
