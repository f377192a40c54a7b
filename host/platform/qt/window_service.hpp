#pragma once
// WindowService over the app's Qt web windows. Placement is in physical
// pixels: converted to Qt's device-independent pixels through the screen
// that holds the point.

#include <QObject>

#include "platform/native_windows.hpp"
#include "platform/pointer_catch.hpp"
#include "platform/taskbar_hints.hpp"
#include "platform/window_service.hpp"
#include "windows.hpp"

namespace quillet {

class QtWindowService : public QObject, public WindowService {
    Q_OBJECT
public:
    // `hints` keeps the tool windows (the transparent ones) out of the taskbar and pager; `native`
    // places, raises, blends and hides from captures where the system's own calls do it better than Qt;
    // `pointer_catch` (null where the system needs none) catches a stroke begun before a window is shown.
    QtWindowService(WindowRegistry& registry, TaskbarHints& hints, NativeWindows& native, PointerCatch* pointer_catch);

    bool exists(std::string_view label) const override;
    Status create(const WindowDefinition& definition) override;
    void show(std::string_view label) override;
    void catch_pointer_for(std::string_view label) override;
    void release_caught_pointer() override;
    void hide(std::string_view label) override;
    void focus(std::string_view label) override;
    void bring_to_front(std::string_view label) override;
    void set_always_on_top(std::string_view label, bool on) override;
    void set_ignore_cursor_events(std::string_view label, bool ignore) override;
    void set_position(std::string_view label, PhysicalPoint position) override;
    void set_size(std::string_view label, PhysicalSize size) override;
    void place_topmost(std::string_view label, PhysicalRect rect) override;
    void raise_topmost(std::string_view label) override;
    bool set_excluded_from_capture(std::string_view label, bool excluded) override;
    void set_transparent_background(std::string_view label) override;
    void set_backdrop(std::string_view label, RasterImage image) override;
    void clear_backdrop(std::string_view label) override;
    std::optional<double> scale_factor(std::string_view label) const override;
    std::optional<PhysicalPoint> outer_position(std::string_view label) const override;
    std::optional<PhysicalSize> outer_size(std::string_view label) const override;
    std::optional<ScaledMonitor> current_monitor(std::string_view label) const override;
    std::optional<bool> is_visible(std::string_view label) const override;
    std::optional<bool> is_focused(std::string_view label) const override;
    void set_event_handler(std::function<void(std::string_view, WindowEvent)> handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WebWindow* find(std::string_view label) const;
    // Reports the window's focus and scale changes to the handler.
    void watch(WebWindow* window);
    void report(const QString& label, WindowEvent event);
    // Sets a tool window's taskbar hints again (after it was shown or its flags changed).
    void keep_hints(QWidget* window);
    // The label of the window that this window is, or that it stands over as a dialog; empty for none.
    QString owner_label(const QWindow* window) const;
    // Follows the app's focus window, to tell when a window gives the focus up by closing.
    void focus_moved(QWindow* now);

    WindowRegistry& registry_;
    TaskbarHints& hints_;
    NativeWindows& native_;
    PointerCatch* pointer_catch_;
    std::function<void(std::string_view, WindowEvent)> handler_;
    QMetaObject::Connection focus_hidden_;  // watches the app's focus window for being hidden
};

}  // namespace quillet
