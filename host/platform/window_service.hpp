#pragma once
// The app's top-level windows by label ("overlay", "toolbar", ...), placed in
// physical desktop pixels. Every method runs on the event-loop thread; an
// operation on a label without a window does nothing, a query answers nothing.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/geometry.hpp"
#include "common/raster_image.hpp"
#include "common/result.hpp"

namespace quillet {

struct WindowDefinition {
    std::string label;
    std::string page;   // page of the UI bundle, e.g. "index.html#toolbar"
    std::string title;  // until the page names the window, when title_from_page
    double logical_width = 800;
    double logical_height = 600;
    double min_logical_width = 0;  // the smallest inner size the user can give it; 0 for none
    double min_logical_height = 0;
    bool transparent = true;  // per-pixel transparency, no decorations, no taskbar entry
    bool always_on_top = true;
    bool hide_on_close = true;  // a close request hides the window
    // false: clicks and the window manager never give it the keyboard focus, so using it leaves
    // the focus where it was (its own dialogs still take it while they are open)
    bool takes_focus = true;
    bool title_from_page = false;  // the window takes its page's title (the view words it in its language)
};

// FocusGained and FocusLost: the window, or a dialog of its own, took or lost the keyboard focus.
// FocusReleased: the window or a dialog of its own had the focus and was hidden or closed, and no
// other window of the app took it over (the window system then hands it to some other application).
// ViewRestarted: the window's page began loading afresh, or the process that ran it ended;
// whatever its view held is gone.
enum class WindowEvent { CloseRequested, FocusGained, FocusLost, FocusReleased, ScaleChanged, ViewRestarted };

class WindowService {
public:
    virtual ~WindowService() = default;

    // Whether a window with this label has been created (windows are never destroyed).
    virtual bool exists(std::string_view label) const = 0;
    // Builds the window, hidden; fails with the system's reason. An existing label is left as it is.
    virtual Status create(const WindowDefinition& definition) = 0;

    // Maps the window without giving it the keyboard focus.
    virtual void show(std::string_view label) = 0;
    // Called just before show(label) of a hidden window: a press made before the window is on the
    // screen reaches it, with the drag that follows, instead of the window beneath (see
    // PointerCatch). Nothing where the system needs no catch or refuses it.
    virtual void catch_pointer_for(std::string_view label) = 0;
    // What was caught for a window is dropped and the pointer goes free; harmless when nothing is caught.
    virtual void release_caught_pointer() = 0;
    // Unmaps the window; it keeps its place, size and state for the next show.
    virtual void hide(std::string_view label) = 0;
    // Gives the window the keyboard focus.
    virtual void focus(std::string_view label) = 0;
    // Shows the window, raises it above the other normal windows and gives it the keyboard focus.
    virtual void bring_to_front(std::string_view label) = 0;
    // Keeps the window in the topmost band; turning it on also brings it to the top of that band.
    virtual void set_always_on_top(std::string_view label, bool on) = 0;
    // Click-through: pointer input passes to whatever lies beneath.
    virtual void set_ignore_cursor_events(std::string_view label, bool ignore) = 0;
    // Moves the window's outer top-left corner to a desktop position.
    virtual void set_position(std::string_view label, PhysicalPoint position) = 0;
    // Resizes the window's inner area; sizes beyond what the window system takes are clamped.
    virtual void set_size(std::string_view label, PhysicalSize size) = 0;
    // Moves and sizes in one step and puts the window at the top of the topmost band, without activating it.
    virtual void place_topmost(std::string_view label, PhysicalRect rect) = 0;
    // Re-inserts the window at the top of the topmost band without moving, sizing or activating it.
    virtual void raise_topmost(std::string_view label) = 0;
    // Keeps the window out of screen captures while it is shown (excluded true), or lets captures see
    // it again; true when the system took the request (false where it has no such request).
    virtual bool set_excluded_from_capture(std::string_view label, bool excluded) = 0;
    // Makes the window's and its web view's background fully transparent, blended per pixel by the compositor.
    virtual void set_transparent_background(std::string_view label) = 0;
    // Paints the image behind the window's web view, one image pixel per physical pixel from the
    // window's top-left corner, until it is replaced or cleared; the view's transparent parts show it.
    virtual void set_backdrop(std::string_view label, RasterImage image) = 0;
    // Removes the backdrop: the window is transparent again wherever its view is.
    virtual void clear_backdrop(std::string_view label) = 0;

    // Physical pixels per logical pixel on the window's monitor.
    virtual std::optional<double> scale_factor(std::string_view label) const = 0;
    // Position of the window including any frame.
    virtual std::optional<PhysicalPoint> outer_position(std::string_view label) const = 0;
    // Size of the window including any frame.
    virtual std::optional<PhysicalSize> outer_size(std::string_view label) const = 0;
    // The monitor that holds most of the window, with its scale factor.
    virtual std::optional<ScaledMonitor> current_monitor(std::string_view label) const = 0;
    // Whether the window is shown.
    virtual std::optional<bool> is_visible(std::string_view label) const = 0;
    // Whether the window has the keyboard focus.
    virtual std::optional<bool> is_focused(std::string_view label) const = 0;

    // Receives the window events of every window, on the event-loop thread. Set once at start-up.
    virtual void set_event_handler(std::function<void(std::string_view label, WindowEvent event)> handler) = 0;
};

}  // namespace quillet
