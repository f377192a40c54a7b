#pragma once
// The desktop's list of programs started at sign-in, for the current user.

#include <memory>
#include <string>

#include "common/result.hpp"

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

}  // namespace quillet
