#pragma once
// A private Xlib connection to the display, used under its lock, with X
// errors caught instead of ending the process.

#include <mutex>

// Xlib's own header is left to the .cpp files: its macros (Status, KeyPress, ...) clash with ours and Qt's.
struct _XDisplay;

namespace quillet::x11 {

class XDisplay {
public:
    XDisplay();  // opens $DISPLAY; get() is null when that fails
    ~XDisplay();
    XDisplay(const XDisplay&) = delete;
    XDisplay& operator=(const XDisplay&) = delete;

    _XDisplay* get() const { return display_; }
    unsigned long root() const { return root_; }
    std::mutex& mutex() { return mutex_; }

    // Waits until the server has handled every request so far and returns the
    // code of the first X error they caused since the last call (0: none).
    int sync_and_take_error();

private:
    _XDisplay* display_ = nullptr;
    unsigned long root_ = 0;
    std::mutex mutex_;
};

}  // namespace quillet::x11
