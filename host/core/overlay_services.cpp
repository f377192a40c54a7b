/*
 * Builds the overlay's services from the platform ports and turns them into view commands. Most
 * commands decode their arguments on the caller's thread, so a bad argument fails the call before
 * anything is queued, then hand the work to the event loop with run_sync and answer null. The
 * suppression, whiteboard, shortcut and capture commands call their service directly instead. The
 * live ink and cursor decoders bound every number and length, and each check relies on wrong_type
 * ending the call, since the lines after it use the value just checked.
 */
#include "overlay_services.hpp"

#include <cmath>

#include <fmt/format.h>

#include "data_url.hpp"
#include "geometry_json.hpp"
#include "guarded.hpp"
#include "live_shapes_args.hpp"

namespace quillet {

namespace {

using Json = nlohmann::ordered_json;

// Longest colour text a trace accepts (CSS colours are short).
constexpr size_t kMaxInkColorLength = 64;
// Widest trace in logical pixels (the widest ink is 64).
constexpr double kMaxInkWidth = 256;

// Largest thinning distance a trace accepts (squared logical pixels).
constexpr double kMaxInkMinDistSq = 10000;

// Reads an optional share in [0, 1): absent gives 0, so 0.5 passes, while 1, a negative or NaN is
// reported against the key.
double smoothing_share(const Args& args, const char* key) {
    double v = args.optional_number(key).value_or(0);
    if (!std::isfinite(v) || v < 0 || v >= 1) args.wrong_type(key, fmt::format("invalid value: {}, expected at least 0 and below 1", v));
    return v;
}

// Colour and width arm the trace, neither disarms it; opacity defaults to opaque, the smoothing keys to none.
std::optional<LiveInkStyle> decode_live_ink(const Args& args) {
    auto color = args.optional_string("color");
    auto width = args.optional_number("width");
    if (!color && !width) return std::nullopt;
    if (!color || !width) throw ArgError{"invalid args for command `set_live_ink`: color and width go together"};
    if (color->empty() || color->size() > kMaxInkColorLength)
        args.wrong_type("color", fmt::format("invalid value: {} characters, expected 1 to {}", color->size(), kMaxInkColorLength));
    if (!std::isfinite(*width) || *width <= 0 || *width > kMaxInkWidth)
        args.wrong_type("width", fmt::format("invalid value: {}, expected above 0 and at most {}", *width, kMaxInkWidth));
    TraceSmoothing smoothing{smoothing_share(args, "inputStreamline"), smoothing_share(args, "strokeStreamline"),
                             args.optional_number("minDistSq").value_or(0), smoothing_share(args, "smoothing")};
    // minDistSq goes into the struct unchecked because its range differs from the shares, and is
    // checked here instead: 100 (a distance of 10 pixels) passes, 10001 fails.
    if (!std::isfinite(smoothing.min_dist_sq) || smoothing.min_dist_sq < 0 || smoothing.min_dist_sq > kMaxInkMinDistSq)
        args.wrong_type("minDistSq", fmt::format("invalid value: {}, expected 0 to {}", smoothing.min_dist_sq, kMaxInkMinDistSq));
    // Absent means opaque; zero is rejected because the lower bound is exclusive.
    double opacity = args.optional_number("opacity").value_or(1);
    if (!std::isfinite(opacity) || opacity <= 0 || opacity > 1)
        args.wrong_type("opacity", fmt::format("invalid value: {}, expected above 0 and at most 1", opacity));
    return LiveInkStyle{*color, *width, opacity, smoothing};
}

// Largest cursor picture a view may hand over (a data URL of a small PNG).
constexpr size_t kMaxCursorUrlLength = 1 << 20;
// Largest cursor in logical pixels, and the range of device pixel ratios.
constexpr double kMaxCursorExtent = 256;
// Largest cursor picture side in its own pixels: room for the largest cursor at
// a pixel ratio of two; a larger picture would only cost memory on every move.
constexpr uint32_t kMaxCursorPixels = 512;
constexpr double kMinCursorScale = 0.25;
constexpr double kMaxCursorScale = 8;

// Dereferences the number without checking that it is there, so the caller must first make sure
// the key is present, as decode_live_cursor does.
double bounded(const Args& args, const char* key, double lo, double hi) {
    double v = *args.optional_number(key);
    if (!std::isfinite(v) || v < lo || v > hi) args.wrong_type(key, fmt::format("invalid value: {}, expected {} to {}", v, lo, hi));
    return v;
}

// A picture with its hotspot and scale hands the cursor over; none of them takes it back.
std::optional<LiveCursor> decode_live_cursor(const Args& args) {
    auto url = args.optional_string("dataUrl");
    // Any single key, not only dataUrl, leads to the full check below, so a lone scale key throws
    // rather than being ignored.
    bool any = url || args.optional_number("hotX") || args.optional_number("hotY") || args.optional_number("scale");
    if (!any) return std::nullopt;
    if (!url || !args.optional_number("hotX") || !args.optional_number("hotY") || !args.optional_number("scale"))
        throw ArgError{"invalid args for command `set_live_cursor`: dataUrl, hotX, hotY and scale go together"};
    // The cap of 1 << 20 (1,048,576 characters) is applied before decoding, so an oversized text
    // is refused without any base64 work.
    if (url->size() > kMaxCursorUrlLength)
        args.wrong_type("dataUrl", fmt::format("invalid value: {} characters, expected at most {}", url->size(), kMaxCursorUrlLength));
    // Everything after the first comma is read as base64; the media type before it is not
    // examined, and png_size below is what refuses other pictures.
    auto comma = url->find(',');
    if (comma == std::string::npos) args.wrong_type("dataUrl", "invalid value: not a data URL");
    auto png = decode_base64(std::string_view(*url).substr(comma + 1));
    if (!png) args.wrong_type("dataUrl", "invalid value: " + png.error());
    auto size = png_size(png.value());
    if (!size) args.wrong_type("dataUrl", "invalid value: not a PNG picture");
    // Each side must be 1 to 512 pixels: a 256 x 256 picture passes, one 513 wide fails, and a
    // zero side is refused too.
    if (size->width == 0 || size->height == 0 || size->width > kMaxCursorPixels || size->height > kMaxCursorPixels)
        args.wrong_type("dataUrl", fmt::format("invalid value: a picture of {} x {} pixels, expected 1 to {} a side", size->width,
                                               size->height, kMaxCursorPixels));
    // The hot spot is bounded to 0 to 256 logical pixels and the scale to 0.25 to 8, with each
    // error reported against its own key.
    return LiveCursor{std::move(png.value()), bounded(args, "hotX", 0, kMaxCursorExtent), bounded(args, "hotY", 0, kMaxCursorExtent),
                      bounded(args, "scale", kMinCursorScale, kMaxCursorScale)};
}

}  // namespace

// Members are built in declaration order, each taking references to those before it. The
// initialisers read the parameter ports, not ports_, because ports_ is declared last and is not
// yet set here.
OverlayServices::OverlayServices(AppState& state, PlatformPorts ports, ConfigStore& store)
    : confinement(ports.clip),
      overlay(ports.windows, ports.screens, ports.events, ports.loop),
      toolbar(ports.windows, ports.screens, overlay, state, ports.events, ports.loop),
      fallback(state, ports.windows, overlay, toolbar, ports.screen, ports.compositor, ports.events, ports.loop),
      modes(state, ports.windows, overlay, toolbar, confinement, fallback, ports.events, ports.loop),
      gnome(ports.keybindings, state, ports.executable),
      shortcuts(state, ports.hotkeys, modes, ports.events, store, gnome),
      capture(ports.windows, ports.screens, toolbar, ports.screen, ports.clipboard, ports.decoder, ports.loop),
      state_(state),
      ports_(ports) {}

void OverlayServices::start() {
    ports_.windows.set_event_handler([this](std::string_view label, WindowEvent event) {
        run_guarded("window event", [&] {
            // Each window event reaches the modes before the shortcuts, both inside a single
            // guarded call.
            modes.on_window_event(label, event);
            shortcuts.on_window_event(label, event);
        });
    });
    overlay.place_on_cursor_monitor();
    fallback.start();
    shortcuts.watch_route();
    shortcuts.register_all();
}

// Of the saved general settings, only the GNOME shortcuts switch is passed on.
void OverlayServices::general_saved(const GeneralConfig& general) { shortcuts.desktop_switch_saved(general.gnome_shortcuts); }

void OverlayServices::toolbar_visibility_changed(ToolbarVisibility visibility) {
    // The visibility is reduced to a flag before the hop to the loop. The mode is read on the
    // loop, and a hidden overlay leaves the toolbar as it is.
    bool always = visibility == ToolbarVisibility::Always;
    ports_.loop.run_sync([&] {
        if (state_.overlay_mode() != OverlayMode::Hidden) toolbar.synchronise(always);
    });
}

void OverlayServices::add_commands(CommandCatalogue& catalogue) {
    auto& loop = ports_.loop;
    // A command whose work runs on the event loop and answers null.
    auto on_loop = [&catalogue, &loop](std::string name, auto work) {
        catalogue.add(std::move(name), [&loop, work](const CommandCall& call) -> Result<Json> {
            auto run = work(call.args);  // decodes the arguments here, so a bad one fails the call
            // The null answer relies on run_sync having run the closure before it returns; the
            // commands below that read a local right after run_sync rely on the same.
            loop.run_sync(run);
            return Json(nullptr);
        });
    };

    on_loop("exit_drawing", [this](const Args&) { return [this] { modes.exit_drawing(); }; });
    on_loop("enter_penetration_mode", [this](const Args&) { return [this] { modes.enter_penetration(); }; });
    on_loop("exit_penetration_mode", [this](const Args&) { return [this] { modes.exit_penetration(); }; });
    on_loop("toggle_penetration_mode", [this](const Args&) { return [this] { modes.toggle_penetration(); }; });
    on_loop("set_overlay_ignore_cursor_events", [this](const Args& args) {
        bool ignore = args.required_bool("ignore");
        return [this, ignore] { modes.set_overlay_ignore_cursor_events(ignore); };
    });
    on_loop("set_toolbar_visible", [this](const Args& args) {
        bool visible = args.required_bool("visible");
        return [this, visible] { toolbar.synchronise(visible); };
    });
    on_loop("set_toolbar_popup", [this](const Args& args) {
        // Only visible is required; x, y and height pass through as optional numbers, unchecked
        // here.
        PopupRequest request{args.required_bool("visible"), args.optional_number("x"), args.optional_number("y"),
                             args.optional_number("height")};
        return [this, request] { toolbar.popup(request); };
    });
    on_loop("raise_toolbar", [this](const Args&) { return [this] { toolbar.raise_above_overlay(); }; });
    on_loop("set_toolbar_window_geometry", [this](const Args& args) {
        ViewPlacement placement{args.optional_number("x"), args.optional_number("y"), args.optional_number("width"),
                                args.optional_number("height")};
        return [this, placement] { toolbar.place_from_view(placement); };
    });
    // Answers null when the toolbar has no geometry. Otherwise it returns an object whose keys
    // keep the order x, y, width, height, scale, since Json is the ordered variant.
    catalogue.add("get_toolbar_window_geometry", [this, &loop](const CommandCall&) -> Result<Json> {
        std::optional<ToolbarGeometry> geometry;
        loop.run_sync([&] { geometry = toolbar.geometry(); });
        if (!geometry) return Json(nullptr);
        return Json{{"x", geometry->position.x},
                    {"y", geometry->position.y},
                    {"width", geometry->size.width},
                    {"height", geometry->size.height},
                    {"scale", geometry->scale}};
    });

    catalogue.add("set_live_ink", [this, &loop](const CommandCall& call) -> Result<Json> {
        // A result of nothing, from a call without colour and width, is passed to the ink as is,
        // keyed by the calling view.
        auto style = decode_live_ink(call.args);
        loop.run_sync([this, &call, &style] { ports_.ink.set_style(call.caller, style); });
        return Json(nullptr);
    });
    catalogue.add("set_live_cursor", [this, &loop](const CommandCall& call) -> Result<Json> {
        auto cursor = decode_live_cursor(call.args);
        loop.run_sync([this, &call, &cursor] { ports_.ink.set_cursor(call.caller, cursor); });
        return Json(nullptr);
    });
    catalogue.add("set_live_shapes", [this, &loop](const CommandCall& call) -> Result<Json> {
        auto shapes = decode_live_shapes(call.args);
        loop.run_sync([this, &call, &shapes] { ports_.ink.set_shapes(call.caller, std::move(shapes)); });
        return Json(nullptr);
    });
    catalogue.add("clear_live_shapes", [this, &loop](const CommandCall& call) -> Result<Json> {
        // Both clear commands take no arguments and pass only the calling view to the ink.
        loop.run_sync([this, &call] { ports_.ink.clear_shapes(call.caller); });
        return Json(nullptr);
    });
    catalogue.add("clear_live_ink", [this, &loop](const CommandCall& call) -> Result<Json> {
        loop.run_sync([this, &call] { ports_.ink.clear_finished(call.caller); });
        return Json(nullptr);
    });

    catalogue.add("suppress_penetration", [this](const CommandCall& call) -> Result<Json> {
        // An absent durationMs gives 800 ms. The modes are called here off the event loop, which
        // the modes permit for suppress and set_whiteboard.
        auto duration = call.args.optional_u64("durationMs").value_or(kDefaultSuppression.count());
        modes.suppress(duration);
        return Json(nullptr);
    });
    catalogue.add("set_whiteboard_mode", [this](const CommandCall& call) -> Result<Json> {
        modes.set_whiteboard(call.args.required_bool("active"));
        return Json(nullptr);
    });

    catalogue.add("get_overlay_monitor_logical_bounds", [this, &loop](const CommandCall&) -> Result<Json> {
        std::optional<LogicalBounds> bounds;
        loop.run_sync([&] { bounds = overlay.monitor_logical_bounds(); });
        // The optional goes to monitor_bounds_json unchanged, so that function answers the case
        // where the overlay's monitor is unknown.
        return monitor_bounds_json(bounds);
    });
    catalogue.add("get_overlay_pointer_position", [this, &loop](const CommandCall&) -> Result<Json> {
        std::optional<PointerPosition> position;
        loop.run_sync([&] { position = overlay.pointer_position(); });
        // Null when the cursor, its monitor or the overlay's scale cannot be read.
        return position ? pointer_json(*position) : Json(nullptr);
    });

    catalogue.add("save_shortcuts", [this](const CommandCall& call) -> Result<Json> {
        auto decoded = decode_shortcuts(call.args.required("shortcuts"));
        // A set that fails to decode returns its error and nothing is saved. Otherwise the answer
        // pairs the save's ok flag with one entry per problem, an empty array when there are none.
        if (!decoded) return Error{decoded.error()};
        auto saved = shortcuts.save(decoded.value());
        Json failed = Json::array();
        for (const auto& problem : saved.failed) failed.push_back(shortcut_problem_json(problem));
        return Json{{"ok", saved.ok}, {"failed", failed}};
    });

    catalogue.add("get_shortcut_route", [this](const CommandCall&) -> Result<Json> { return shortcuts.route_json(); });

    catalogue.add("suspend_global_shortcuts", [this](const CommandCall& call) -> Result<Json> {
        shortcuts.suspend(call.caller);
        return Json(nullptr);
    });
    catalogue.add("resume_global_shortcuts", [this](const CommandCall&) -> Result<Json> {
        // resume is called without a caller, so which view lifts the suspension is not checked
        // here.
        shortcuts.resume();
        return Json(nullptr);
    });

    // Slow: where the desktop portal takes the picture, it may first ask the user.
    catalogue.add_slow("copy_screen", [this](const CommandCall&) -> Result<Json> {
        auto copied = capture.copy_screen();
        if (!copied) return Error{copied.error()};
        return Json(nullptr);
    });
    catalogue.add("copy_whiteboard", [this](const CommandCall& call) -> Result<Json> {
        // The whiteboard picture arrives as a required text and goes to capture unchecked; its
        // error text becomes the command's error.
        auto copied = capture.copy_whiteboard(call.args.required_string("dataUrl"));
        if (!copied) return Error{copied.error()};
        return Json(nullptr);
    });
}

}  // namespace quillet
