#pragma once
// copy_screen and copy_whiteboard: the monitor under the cursor, or the
// overlay view's whiteboard image, onto the clipboard.

#include <string_view>

#include "platform/clipboard.hpp"
#include "platform/image_decoder.hpp"
#include "platform/screen_capture.hpp"
#include "toolbar_window.hpp"

namespace quillet {

inline constexpr std::chrono::milliseconds kToolbarHideSettle{64};

// Runs in command handlers, off the event-loop thread; window work is handed to the loop.
class Capture {
public:
    Capture(WindowService& windows, Screens& screens, ToolbarWindow& toolbar, ScreenCapture& screen, Clipboard& clipboard,
            ImageDecoder& decoder, EventLoop& loop)
        : windows_(windows), screens_(screens), toolbar_(toolbar), screen_(screen), clipboard_(clipboard), decoder_(decoder), loop_(loop) {}

    // A visible toolbar is hidden for the capture (64 ms to leave the screen) and shown again afterwards.
    Status copy_screen();
    Status copy_whiteboard(std::string_view data_url);

private:
    Status capture_monitor_under_cursor();

    WindowService& windows_;
    Screens& screens_;
    ToolbarWindow& toolbar_;
    ScreenCapture& screen_;
    Clipboard& clipboard_;
    ImageDecoder& decoder_;
    EventLoop& loop_;
};

}  // namespace quillet
