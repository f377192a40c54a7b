#pragma once
// The overlay services over the fake platform: one 1920 x 1080 primary
// monitor at (0, 0) with the cursor on it, an overlay window, and a
// config.json in a temporary folder.

#include <gtest/gtest.h>

#include "core/overlay_services.hpp"
#include "geometry_printers.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_capture.hpp"
#include "platform/fake/fake_compositor_watch.hpp"
#include "platform/fake/fake_cursor_clip.hpp"
#include "platform/fake/fake_event_loop.hpp"
#include "platform/fake/fake_hotkeys.hpp"
#include "platform/fake/fake_live_ink.hpp"
#include "platform/fake/fake_screens.hpp"
#include "platform/fake/fake_windows.hpp"
#include "platform/fake/tracing_events.hpp"
#include "os_file_store.hpp"
#include "temp_dir.hpp"

namespace quillet::test_support {

class OverlayFixture : public ::testing::Test {
protected:
    // view_started: the overlay view has started listening (else drawing toggles wait for it).
    explicit OverlayFixture(bool view_started = true) {
        screens.monitor_list = {{{0, 0, 1920, 1080}, true, 1.0}};
        screens.cursor = PhysicalPoint{960, 540};
        EXPECT_TRUE(windows.create({"overlay", "index.html", "Quillet", 800, 600}).ok());
        services.start();
        if (view_started) services.modes.overlay_view_started();
        trace.clear();
    }

    // A second monitor to the left of the primary, with the cursor on it.
    void cursor_on_left_monitor() {
        screens.monitor_list.push_back({{-1280, 0, 1280, 1024}, false, 1.0});
        screens.cursor = PhysicalPoint{-600, 500};
    }

    void set_config(const std::function<void(AppConfig&)>& change) {
        state.with_config([&](AppConfig& c) { change(c); });
    }

    std::vector<std::string> event_names() const {
        std::vector<std::string> names;
        for (const auto& e : events.events()) names.push_back(e.event + " " + e.payload.dump());
        return names;
    }

    FakeWindow& overlay() { return windows.at("overlay"); }
    FakeWindow& toolbar() { return windows.at("toolbar"); }
    // The toolbar window exists and its view has sized it to its panel, so showing it shows it at once.
    void toolbar_view_drawn() {
        services.toolbar.ensure();
        services.toolbar.place_from_view({std::nullopt, std::nullopt, 320.0, 234.0});
    }

    TempDir dir;
    LogCapture logs;
    Trace trace;
    AppState state;
    FakeScreens screens;
    FakeWindows windows{screens, trace};
    FakeCursorClip clip{trace};
    FakeHotkeys hotkeys;
    FakeScreenCapture screen{trace};
    FakeCompositorWatch compositor{trace};
    FakeClipboard clipboard{trace};
    FakeImageDecoder decoder;
    FakeEventLoop loop{trace};
    TracingEvents events{trace};
    FakeLiveInk ink{trace};
    std::unique_ptr<FileStore> file_store = test_support::make_os_file_store();
    FileStore& files = *file_store;
    ConfigStore config_store{dir.path() / "config.json", files};
    OverlayServices services{
        state, PlatformPorts{windows, screens, clip, hotkeys, screen, compositor, clipboard, decoder, loop, events, ink}, config_store};
    OverlayModes& modes = services.modes;
};

}  // namespace quillet::test_support
