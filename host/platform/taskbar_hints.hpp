#pragma once
// Keeps the overlay and the toolbar out of the desktop's taskbar and pager:
// screen-sharing and video tools then do not offer them as windows of their own.

#include <cstdint>

namespace quillet {

class TaskbarHints {
public:
    virtual ~TaskbarHints() = default;
    // Called on the event-loop thread with a native window: right after it is
    // made (before it is first shown), when it is shown and after each change
    // of its window flags. Adds what is missing of the hints; asks the window
    // manager again when it dropped them from a shown window. Never fails.
    virtual void keep_off_taskbar(std::uintptr_t native_window) = 0;
};

}  // namespace quillet
