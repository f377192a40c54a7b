/*
 * Mutating calls go through find, which traces first and then changes the window only if its label
 * is known. A call on a missing window therefore still shows in the trace but changes nothing.
 * Queries go through query instead; it traces nothing and answers empty for unknown windows or
 * ones with queries_fail set. Scale and monitor are worked out from the window's centre against
 * the monitor list of the FakeScreens shared with the test, so moving or resizing a window can
 * change its monitor.
 */
#pragma once
// Test double for WindowService: keeps each window's state as the setters
// left it, derives its monitor and scale from FakeScreens, and writes every
// call to the trace ("show overlay", "place_topmost overlay 0,0 1920x1079").

#include <map>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "fake_screens.hpp"
#include "platform/window_service.hpp"
#include "trace.hpp"

namespace quillet {

struct FakeWindow {
    WindowDefinition definition;
    bool visible = false;
    bool focused = false;
    bool topmost = false;
    bool ignore_cursor = false;
    std::optional<PhysicalPoint> position;
    std::optional<PhysicalSize> size;
    std::optional<double> scale;           // overrides the monitor's scale
    bool queries_fail = false;             // every geometry and state query answers nothing
    int transparent_background = 0;        // how often it was applied
    std::optional<PhysicalSize> backdrop;  // size of the image painted behind the view
    bool excluded_from_capture = false;
};

class FakeWindows : public WindowService {
public:
    FakeWindows(FakeScreens& screens, Trace& trace) : screens_(screens), trace_(trace) {}

    std::map<std::string, FakeWindow, std::less<>> windows;
    std::optional<std::string> create_error;  // the next creations fail with this
    bool capture_exclusion = true;            // whether the system takes capture-exclusion requests
    std::function<void(std::string_view, WindowEvent)> handler;
    std::optional<std::string> pointer_caught_for;  // the window a pointer catch is on for

    // Precondition: the label names an existing window.
    FakeWindow& at(std::string_view label) { return windows.find(label)->second; }
    // Simulates the window system's events.
    void fire(std::string_view label, WindowEvent event) { handler(label, event); }

    bool exists(std::string_view label) const override { return windows.contains(label); }
    Status create(const WindowDefinition& definition) override {
        // Traced before the error check, so a failed creation still shows in the trace.
        trace_.add("create " + definition.label);
        if (create_error) return Error{*create_error};
        // Creating an existing label still succeeds but leaves its state unchanged.
        if (!exists(definition.label)) {
            FakeWindow w;
            w.definition = definition;
            // The logical size is taken as physical, as if at scale 1. For example, 800x600
            // logical becomes an 800x600 window at 0,0.
            w.size = PhysicalSize{static_cast<uint32_t>(definition.logical_width), static_cast<uint32_t>(definition.logical_height)};
            w.position = PhysicalPoint{0, 0};
            windows[definition.label] = w;
        }
        return ok_status();
    }
    void show(std::string_view label) override {
        if (auto* w = find("show", label)) w->visible = true;
    }
    void catch_pointer_for(std::string_view label) override {
        if (find("catch_pointer_for", label)) pointer_caught_for = std::string(label);
    }
    void release_caught_pointer() override {
        trace_.add("release_caught_pointer");
        pointer_caught_for.reset();
    }
    void hide(std::string_view label) override {
        if (auto* w = find("hide", label)) {
            // Hiding also drops focus.
            w->visible = false;
            w->focused = false;
        }
    }
    void focus(std::string_view label) override {
        if (!find("focus", label)) return;
        // Focus is exclusive: every other window loses it.
        for (auto& [name, w] : windows) w.focused = name == label;
    }
    void bring_to_front(std::string_view label) override {
        if (!find("bring_to_front", label)) return;
        for (auto& [name, w] : windows) w.focused = name == label;
        // Unlike focus, this also shows the window. `at` is safe to use here because find has just
        // confirmed the label.
        at(label).visible = true;
    }
    void set_always_on_top(std::string_view label, bool on) override {
        if (auto* w = find("set_always_on_top", label, fmt::format("{}", on))) w->topmost = on;
    }
    void set_ignore_cursor_events(std::string_view label, bool ignore) override {
        if (auto* w = find("set_ignore_cursor_events", label, fmt::format("{}", ignore))) w->ignore_cursor = ignore;
    }
    void set_position(std::string_view label, PhysicalPoint p) override {
        if (auto* w = find("set_position", label, fmt::format("{},{}", p.x, p.y))) w->position = p;
    }
    void set_size(std::string_view label, PhysicalSize s) override {
        if (auto* w = find("set_size", label, fmt::format("{}x{}", s.width, s.height))) w->size = s;
    }
    // One call sets position, size and topmost together.
    void place_topmost(std::string_view label, PhysicalRect r) override {
        if (auto* w = find("place_topmost", label, fmt::format("{},{} {}x{}", r.x, r.y, r.width, r.height))) {
            w->position = PhysicalPoint{r.x, r.y};
            w->size = PhysicalSize{r.width, r.height};
            w->topmost = true;
        }
    }
    // Only traces; no stacking order is modelled.
    void raise_topmost(std::string_view label) override { find("raise_topmost", label); }
    bool set_excluded_from_capture(std::string_view label, bool excluded) override {
        auto* w = find("set_excluded_from_capture", label, fmt::format("{}", excluded));
        // Traced even when refused. It returns false for an unknown window or when
        // capture_exclusion is off, and the flag keeps its value.
        if (!w || !capture_exclusion) return false;
        w->excluded_from_capture = excluded;
        return true;
    }
    void set_transparent_background(std::string_view label) override {
        if (auto* w = find("set_transparent_background", label)) ++w->transparent_background;
    }
    // Only the image's size is kept.
    void set_backdrop(std::string_view label, RasterImage image) override {
        if (auto* w = find("set_backdrop", label, fmt::format("{}x{}", image.width, image.height)))
            w->backdrop = PhysicalSize{image.width, image.height};
    }
    void clear_backdrop(std::string_view label) override {
        if (auto* w = find("clear_backdrop", label)) w->backdrop.reset();
    }

    std::optional<double> scale_factor(std::string_view label) const override {
        auto* w = query(label);
        if (!w) return std::nullopt;
        // A per-window scale wins. Otherwise the window takes the scale of the monitor under its
        // centre, or 1.0 when the centre is on no monitor.
        if (w->scale) return w->scale;
        auto m = monitor_of(*w);
        return m ? m->scale : 1.0;
    }
    std::optional<PhysicalPoint> outer_position(std::string_view label) const override {
        auto* w = query(label);
        return w ? w->position : std::nullopt;
    }
    std::optional<PhysicalSize> outer_size(std::string_view label) const override {
        auto* w = query(label);
        return w ? w->size : std::nullopt;
    }
    std::optional<ScaledMonitor> current_monitor(std::string_view label) const override {
        auto* w = query(label);
        if (!w) return std::nullopt;
        auto m = monitor_of(*w);
        // Unlike scale_factor there is no fallback, so a window whose centre lies off every
        // monitor answers nothing.
        if (!m) return std::nullopt;
        return ScaledMonitor{m->rect, m->scale};
    }
    std::optional<bool> is_visible(std::string_view label) const override {
        auto* w = query(label);
        return w ? std::optional<bool>(w->visible) : std::nullopt;
    }
    std::optional<bool> is_focused(std::string_view label) const override {
        auto* w = query(label);
        return w ? std::optional<bool>(w->focused) : std::nullopt;
    }
    void set_event_handler(std::function<void(std::string_view, WindowEvent)> h) override { handler = std::move(h); }

private:
    // Writes "call label", or "call label args", before the lookup.
    FakeWindow* find(std::string_view call, std::string_view label, std::string_view args = {}) {
        trace_.add(args.empty() ? fmt::format("{} {}", call, label) : fmt::format("{} {} {}", call, label, args));
        auto it = windows.find(label);
        return it == windows.end() ? nullptr : &it->second;
    }
    const FakeWindow* query(std::string_view label) const {
        auto it = windows.find(label);
        // A window with queries_fail set is treated as absent, so every query answers empty.
        if (it == windows.end() || it->second.queries_fail) return nullptr;
        return &it->second;
    }
    // The monitor holding the window's centre.
    std::optional<FakeMonitor> monitor_of(const FakeWindow& w) const {
        if (!w.position || !w.size) return std::nullopt;
        // The 64-bit sum avoids overflow. Halving rounds down: at 0,0 with size 1920x1079 the
        // centre is 960,539.
        int64_t cx = int64_t{w.position->x} + w.size->width / 2;
        int64_t cy = int64_t{w.position->y} + w.size->height / 2;
        // Edges are half-open, left and top inside, right and bottom outside, so a centre on a
        // shared edge belongs to the monitor to the right or below. The first match in list order
        // wins.
        for (const auto& m : screens_.monitor_list)
            if (cx >= m.rect.x && cx < right_edge(m.rect) && cy >= m.rect.y && cy < bottom_edge(m.rect)) return m;
        return std::nullopt;
    }

    // Held by reference, so the FakeScreens must outlive this object.
    FakeScreens& screens_;
    Trace& trace_;
};

}  // namespace quillet
