#include "capture.hpp"

#include <spdlog/spdlog.h>

#include "data_url.hpp"

namespace quillet {

Status Capture::copy_screen() {
    bool toolbar_hidden = false;
    bool toolbar_excluded = false;
    loop_.run_sync([&] {
        if (windows_.exists(kToolbarLabel) && windows_.is_visible(kToolbarLabel) == true) {
            // Kept out of captures too where the system can, in case hiding is slower than the wait.
            toolbar_excluded = windows_.set_excluded_from_capture(kToolbarLabel, true);
            windows_.hide(kToolbarLabel);
            toolbar_hidden = true;
        }
    });
    if (toolbar_hidden) loop_.wait_off_loop(kToolbarHideSettle);
    auto captured = capture_monitor_under_cursor();
    if (toolbar_hidden)
        loop_.run_sync([&] {
            toolbar_.synchronise(true);
            // A refusal is logged by the backend; nothing more can be done here.
            if (toolbar_excluded) windows_.set_excluded_from_capture(kToolbarLabel, false);
        });
    return captured;
}

Status Capture::capture_monitor_under_cursor() {
    auto cursor = screens_.cursor_position();
    if (!cursor) return Error{"Failed to get cursor position"};
    auto monitor = monitor_at(screens_.monitors(), *cursor);
    if (!monitor) return Error{"No monitor found"};
    if (auto copied = screen_.copy_to_clipboard(*monitor)) return *copied;
    auto image = screen_.capture(*monitor);
    if (!image) return Error{image.error()};
    // A clipboard that refuses the image does not fail the copy: the capture itself succeeded.
    if (auto placed = clipboard_.set_image(image.value()); !placed)
        spdlog::warn("Clipboard refused the screen capture: {}", placed.error());
    return ok_status();
}

Status Capture::copy_whiteboard(std::string_view data_url) {
    auto bytes = decode_data_url(data_url);
    if (!bytes) return Error{bytes.error()};
    auto image = decoder_.decode_png(bytes.value());
    if (!image) return Error{fmt::format("Failed to decode whiteboard PNG: {}", image.error())};
    return clipboard_.set_image(image.value());
}

}  // namespace quillet
