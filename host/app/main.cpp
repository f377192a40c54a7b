// Quillet: a transparent layer over one monitor to draw on while presenting.

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <spdlog/spdlog.h>

#include "application.hpp"
#include "common/path_text.hpp"
#include "core/launch_verbs.hpp"
#include "core/logging.hpp"
#include "core/session_choice.hpp"
#include "core/single_instance.hpp"
#include "platform/platform.hpp"
#include "platform/qt/asset_scheme.hpp"
#include "platform/qt/render_path.hpp"
#include "qt_messages.hpp"

namespace {

std::optional<std::filesystem::path> portable_dir_once(const std::filesystem::path& exe_dir) {
    static const auto cached = quillet::detect_portable_dir(exe_dir);
    return cached;
}

// Chromium flags for the views, added to any the user set:
// - the overlay and toolbar stay hidden until the drawing hotkey, yet must
//   react at once when shown: keep Chromium from throttling hidden views' timers;
// - every view is a page of the one app origin: one renderer process serves
//   them all instead of one each (about 75 MiB less once the toolbar exists).
void add_engine_flags() {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    for (const char* flag : {"--disable-background-timer-throttling", "--disable-renderer-backgrounding", "--process-per-site"}) {
        if (!flags.contains(flag)) flags += QByteArray(" ") + flag;
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

int fail(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    quillet::shutdown_logging();
    return 1;
}

// The session's variables as the session choice reads them.
quillet::SessionEnvironment session_environment() {
    auto read = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    };
    return {read("WAYLAND_DISPLAY"), read("XDG_SESSION_TYPE"), read("DISPLAY"), read("QT_QPA_PLATFORM")};
}

// Runs Quillet until it ends; sets `restart` when a view asked to start it again.
int run(int argc, char* argv[], quillet::Platform& platform, const quillet::DataLocations& locations,
        std::unique_ptr<quillet::QuitSignals> quit_signals, quillet::SingleInstanceGuard& guard,
        std::unique_ptr<quillet::InstanceSystem>& instance_system, std::optional<quillet::LaunchVerb> verb,
        std::optional<std::filesystem::path>& restart) {
    QApplication app(argc, argv);
    const auto render_path = quillet::choose_render_path(quillet::gather_render_path_facts(platform.gpu_device_present()));
    quillet::apply_render_path(render_path.path);
    app.setQuitOnLastWindowClosed(false);
    app.setWindowIcon(QIcon(":/icons/quillet.svg"));

    if (auto webview = locations.webview_dir()) {
        std::error_code ignored;
        std::filesystem::create_directories(*webview, ignored);
    }

    auto quillet = std::make_unique<quillet::Application>(platform, locations, render_path, std::move(quit_signals), guard);
    if (auto started = quillet->start(); !started) return fail(started.error());
    if (verb) quillet->run_verb(*verb);
    int code = app.exec();
    if (!quillet->finish_commands()) {
        // A command is stuck in a system call: leave everything it may use alone and end here.
        spdlog::warn("A command did not end; exiting without tearing down");
        quillet::shutdown_logging();
        std::_Exit(code);
    }
    restart = quillet->restart_target();
    quillet.reset();
    // Its socket notifiers go while the application object still exists; the lock goes with it.
    instance_system.reset();
    return code;
}

// What a later launch hands to the running Quillet: where it was started, the program and its verb.
std::string launch_request(const std::string& program, std::optional<quillet::LaunchVerb> verb) {
    std::error_code ec;
    auto dir = std::filesystem::current_path(ec);
    return quillet::instance_request_text(ec ? std::string() : quillet::path_text(dir), quillet::launch_request_args(program, verb));
}

}  // namespace

int main(int argc, char* argv[]) {
    // The command line first: help and misuse end here, before anything starts or is contacted.
    const std::string program = argc > 0 ? argv[0] : "quillet";
    const auto command = quillet::parse_launch_args(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
    if (command.kind == quillet::LaunchCommand::Kind::Help) {
        std::fputs(quillet::launch_usage().c_str(), stdout);
        return 0;
    }
    if (command.kind == quillet::LaunchCommand::Kind::Version) {
        std::printf("quillet %s\n", QUILLET_VERSION);
        return 0;
    }
    if (command.kind == quillet::LaunchCommand::Kind::Misuse) {
        std::fprintf(stderr, "quillet: %s\n\n%s", command.problem.c_str(), quillet::launch_usage().c_str());
        return 2;
    }

    auto platform = quillet::make_platform();
    // Before anything that takes time: a quit signal during start-up ends Quillet cleanly too.
    auto quit_signals = platform->catch_quit_signals();
    if (!quit_signals) return fail("Critical system error while waiting for Ctrl-C: " + quit_signals.error());
    quillet::DataLocations locations;
    if (auto exe_dir = platform->executable_dir()) locations.portable_dir = portable_dir_once(*exe_dir);
    locations.folders = platform->user_folders();
    if (!locations.config_dir()) return fail("failed to get config dir");
    auto log_dir = quillet::Application::start_logging(locations);
    if (!log_dir) return fail(log_dir.error());

    // One Quillet per user: a later launch hands its request to the running
    // one and ends here, before the toolkit, a window or the web engine starts.
    auto instance_system = platform->make_instance_system(log_dir.value().parent_path());
    quillet::SingleInstanceGuard guard(*instance_system);
    if (guard.start(launch_request(program, command.verb)) != quillet::InstanceState::Primary) {
        quillet::shutdown_logging();
        return 0;
    }

    // On a Wayland session the toolkit must take XWayland before it starts, or fail here without a window.
    const auto session = quillet::choose_session(session_environment());
    if (session.path == quillet::SessionPath::NoXDisplay) {
        spdlog::error("{}", session.message);
        return fail(session.message);
    }
    if (session.platform) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(*session.platform));
    if (!session.message.empty()) spdlog::info("{}", session.message);

    quillet::register_asset_scheme();
    add_engine_flags();
    quillet::route_qt_messages();
    QApplication::setApplicationName("Quillet");
    QApplication::setOrganizationDomain("quillet.app");
    QApplication::setApplicationVersion(QUILLET_VERSION);
    // Every pointer sample the window system delivers goes on to the views:
    // merged motion events would turn quick circles into polygons.
    QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
    // A restart keeps the toolkit's options (Qt takes its own out of argv); the verb is acted on once.
    std::vector<std::string> args{program};
    args.insert(args.end(), command.toolkit_args.begin(), command.toolkit_args.end());

    std::optional<std::filesystem::path> restart;
    int code = run(argc, argv, *platform, locations, std::move(quit_signals).value(), guard, instance_system, command.verb, restart);
    quillet::shutdown_logging();
    if (restart) {
        // Everything is torn down (windows, the instance lock, the web engine and its children,
        // the application object, the log written out): the executable starts again in this process's place.
        auto restarted = platform->restart(*restart, args);
        std::fprintf(stderr, "Failed to restart Quillet: %s\n", restarted.error().c_str());
        return 1;
    }
    return code;
}
