/*
 * Builds and runs the desktop host. start() constructs the config store, window registry, OS
 * services, overlay, theme, settings, tray, diagnostics, updater and autostart in dependency
 * order, registers their commands, creates the overlay window, then runs setup(), which loads the
 * config and starts the services. Views reach the host through the handlers from
 * bridge_handlers(): dispatch runs catalogue commands on the two thread pools, and relay forwards
 * checked events to the windows. The call order is start_logging() before construction, start()
 * before run_verb(), and finish_commands() only after the event loop has returned.
 */
#include "application.hpp"

#include <QCoreApplication>
#include <QUrl>
#include <cstdlib>
#include <spdlog/spdlog.h>

#include "common/path_text.hpp"
#include "common/printable_text.hpp"
#include "core/app_commands.hpp"
#include "core/config_store.hpp"
#include "core/diagnostics_record.hpp"
#include "core/guarded.hpp"
#include "core/json_depth.hpp"
#include "core/logging.hpp"
#include "core/single_instance_request.hpp"
#include "core/tray_language.hpp"
#include "core/view_events.hpp"

namespace quillet {

namespace {

// Unset gives nullopt, but a variable set to an empty value gives an empty string, so callers that
// need a value also check empty().
std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

// How long commands still running after the event loop returned may take to
// notice that it has gone (their window work is then refused at once).
constexpr int kCommandWindDownMs = 1000;
// Slow commands that may wait at once (update checks, dialogs, the browser);
// more of them queue, while the quick commands keep their own threads.
constexpr int kSlowCommandThreads = 4;

}  // namespace

// executable_ comes from QCoreApplication::applicationFilePath(), so the QApplication must already
// exist when this object is built.
Application::Application(Platform& platform, DataLocations locations, RenderPathChoice render_path,
                         std::unique_ptr<QuitSignals> quit_signals, SingleInstanceGuard& guard)
    : platform_(platform),
      locations_(std::move(locations)),
      render_path_(std::move(render_path)),
      quit_signals_(std::move(quit_signals)),
      executable_(path_from_utf8(QCoreApplication::applicationFilePath().toStdString())),
      guard_(guard) {
    // Only the slow pool is capped; the quick pool keeps QThreadPool's default thread count.
    slow_command_pool_.setMaxThreadCount(kSlowCommandThreads);
    // Requests caught from the start of main wait until the event loop runs.
    quit_signals_->watch([this] { on_quit_signal(); });
}

Application::~Application() = default;

BridgeHandlers Application::bridge_handlers() {
    BridgeHandlers handlers;
    handlers.pool = &command_pool_;
    handlers.slow_pool = &slow_command_pool_;
    handlers.is_slow = [this](const std::string& command) { return commands_.is_slow(command); };
    // Each dispatch holds a gate pass for as long as the command runs, so once finish_commands()
    // closes the gate, new calls get the shutting-down error instead of touching services.
    handlers.dispatch = [this](const std::string& caller, const std::string& command, const std::string& args) -> Result<std::string> {
        auto pass = gate_.enter();
        if (!pass) return Error{"Quillet is shutting down"};
        auto result = commands_.dispatch(caller, command, args);
        // The overlay view asks for the configuration once it listens for the mode.
        if (caller == kOverlayLabel && command == "get_config")
            loop_.post_after(std::chrono::milliseconds{0}, [this] { overlay_->modes.overlay_view_started(); });
        if (!result) return Error{result.error()};
        // The reply is compact JSON; invalid UTF-8 in strings is replaced instead of making dump()
        // throw.
        return result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    // The checks run in order (allowed event name, nesting depth, JSON validity), and the first
    // failure logs a warning and drops the event, so the full parse only sees payloads of bounded
    // depth.
    handlers.relay = [this](const std::string& event, const std::string& payload) {
        run_guarded("view event", [&] {
            if (!is_view_relayed_event(event)) {
                spdlog::warn("Dropped view event {}: only the host sends it", clip_text(event));
                return;
            }
            // Depth first: the views that receive the payload parse it again.
            if (json_text_depth(payload) > kMaxViewJsonDepth) {
                spdlog::warn("Dropped view event {}: payload nested more than {} levels deep", clip_text(event), kMaxViewJsonDepth);
                return;
            }
            if (!nlohmann::json::accept(payload)) {
                spdlog::warn("Dropped view event {}: payload is not JSON", clip_text(event));
                return;
            }
            windows_->relay(QString::fromStdString(event), QString::fromStdString(payload));
        });
    };
    return handlers;
}

// Both failures, no log folder or a failed appender, return the same fatal message.
Result<std::filesystem::path> Application::start_logging(const DataLocations& locations) {
    // Logging comes first, so that everything after it (the single-instance
    // guard, window creation and the web engine's own messages included) reaches the log file.
    auto log_dir = locations.log_dir();
    if (!log_dir) return Error{"initializing rolling file appender failed"};
    // SPDLOG_LEVEL may be absent (nullopt), and NO_COLOR's presence decides whether stdout output
    // is coloured.
    LoggingOptions logging{log_dir.value(), env("SPDLOG_LEVEL"), stdout_colour_enabled(std::getenv("NO_COLOR"))};
    if (!init_logging(logging)) return Error{"initializing rolling file appender failed"};
    return log_dir;
}

Result<Unit> Application::start() {
    auto config_file = locations_.config_file();
    if (!config_file) return Error{"failed to get config dir"};
    // files_ is already set here, because its member initializer calls the platform's file-store
    // factory during construction.
    config_store_ = std::make_unique<ConfigStore>(config_file.value(), *files_);

    // The log folder is derived again from the locations; start_logging() in main already made it.
    auto log_dir = locations_.log_dir();
    if (!log_dir) return Error{"initializing rolling file appender failed"};
    spdlog::info("Diagnostic log directory: {}", printable_text(path_text(log_dir.value())));
    spdlog::info(locations_.portable() ? "Starting Quillet (portable mode)" : "Starting Quillet");
    // The install kind depends on portable mode, the executable's path and whether the
    // executable's folder is writable.
    install_kind_ =
        decide_install_kind({locations_.portable(), path_text(executable_), update_files_->writable_dir(executable_.parent_path())});
    spdlog::info("Install kind: {}", install_kind_name(install_kind_));
    spdlog::info("Render path: {} scene graph ({})", render_path_name(render_path_.path), render_path_.reason);

    // Portable mode keeps web-view data beside the executable when that folder
    // could be made; otherwise the web view's default applies.
    auto webview = locations_.webview_dir();
    std::error_code ec;
    // The error_code overload makes a missing or unreadable folder give false instead of throwing,
    // so the registry then gets an empty path.
    bool use_webview_dir = webview && std::filesystem::is_directory(*webview, ec);
    windows_ =
        std::make_unique<WindowRegistry>(use_webview_dir ? QString::fromStdString(path_text(*webview)) : QString(), bridge_handlers());
    os_ = platform_.make_os_services();
    window_service_ = std::make_unique<QtWindowService>(*windows_, *os_.taskbar_hints, *os_.native_windows, os_.pointer_catch.get());
    window_icons_ = std::make_unique<QtWindowIcons>(*windows_);
    live_ink_ = std::make_unique<QtLiveInk>(*windows_);
    overlay_ = std::make_unique<OverlayServices>(
        state_,
        PlatformPorts{*window_service_, *os_.screens, *os_.cursor_clip, *os_.hotkeys, *os_.screen_capture, *os_.compositor, clipboard_,
                      image_decoder_, loop_, *windows_, *live_ink_, os_.custom_keybindings.get(), path_text(executable_)},
        *config_store_);
    system_theme_ = std::make_unique<SystemTheme>(*os_.system_theme, *windows_);
    // Shutdown uses the overlay's confinement, so it must come after overlay_; its exit callback
    // makes app.exec() in main return with the code.
    shutdown_ = std::make_unique<Shutdown>(gate_, overlay_->confinement, loop_, [](int code) { QCoreApplication::exit(code); });
    settings_ = std::make_unique<SettingsWindow>(
        SettingsWindowPorts{*window_service_, *window_icons_, *windows_, loop_}, state_, [this] { return system_theme_->scheme(); },
        [this] { return system_theme_->panel(); });
    tray_icon_ = std::make_unique<QtTrayIcon>();
    tray_ = std::make_unique<Tray>(
        *tray_icon_, state_, loop_,
        TrayActions{[this] { overlay_->modes.toggle_drawing(); }, [this](const std::optional<std::string>& page) { settings_->open(page); },
                    [this] { shutdown_->request(0); }});
    diagnostics_ = std::make_unique<Diagnostics>(DiagnosticsDeps{state_, save_dialog_, *files_, opener_, system_facts(), log_dir.value()});
    updater_ = std::make_unique<Updater>(updater_settings(), state_, update_transport_, *update_files_, *windows_);
    // A portable copy never registers itself to start at sign-in.
    if (!locations_.portable())
        autostart_service_ = platform_.make_autostart(locations_.folders, QCoreApplication::applicationFilePath().toStdString());
    autostart_ = std::make_unique<AutostartSync>(autostart_service_.get(), state_, *config_store_);
    // These four objects are the config effects handed to the config commands in
    // register_commands(), so they must all exist first.
    config_effects_.push_back(overlay_.get());
    config_effects_.push_back(settings_.get());
    config_effects_.push_back(tray_.get());
    config_effects_.push_back(autostart_.get());
    register_commands();
    create_window_table();
    return setup();
}

// Runs after every service exists, because each add_commands call registers handlers that use its
// owner.
void Application::register_commands() {
    add_config_commands(commands_, ConfigCommandDeps{&state_, windows_.get(), config_store_.get(), config_effects_});
    add_app_commands(commands_, opener_, install_kind_);
    overlay_->add_commands(commands_);
    system_theme_->add_commands(commands_);
    settings_->add_commands(commands_);
    diagnostics_->add_commands(commands_);
    // The updater gets request_restart as its restart callback.
    updater_->add_commands(commands_, [this] { return request_restart(); });
    autostart_->add_commands(commands_);
}

UpdaterSettings Application::updater_settings() const {
    UpdaterSettings settings;
    settings.current_version = QUILLET_VERSION;
    settings.platform = std::string(QUILLET_PLATFORM_NAME) + "-" + QUILLET_ARCH;
    settings.executable = executable_;
    settings.install_kind = install_kind_;
    // For the end-to-end tests' local release server: its manifest, and its host as the only release host.
    if (auto url = env("QUILLET_UPDATE_MANIFEST_URL"); url && !url->empty()) {
        settings.manifest_url = *url;
        settings.hosts.hosts = {QUrl(QString::fromStdString(*url)).host().toLower().toStdString()};
        spdlog::info("Update manifest from QUILLET_UPDATE_MANIFEST_URL: {}", printable_text(*url));
    }
    // Only logged here; update_transport_ reads QUILLET_UPDATE_CA_FILE itself in its member
    // initializer.
    if (auto ca = env("QUILLET_UPDATE_CA_FILE"); ca && !ca->empty())
        spdlog::info("Updates also trust the certificates in QUILLET_UPDATE_CA_FILE: {}", printable_text(*ca));
    return settings;
}

Status Application::request_restart() {
    // The lambda runs on the event-loop thread; posted is false when it could not run there, which
    // becomes the shutting-down error.
    bool posted = loop_.run_sync([this] {
        // A second restart request during shutdown is ignored, so restart_target_ is set at most
        // once per shutdown.
        if (shutdown_->underway()) return;
        spdlog::info("Restarting Quillet");
        // Set before the shutdown request, so main can read it through restart_target() once the
        // loop has returned.
        restart_target_ = executable_;
        shutdown_->request(0);
    });
    if (!posted) return Error{"Quillet is shutting down"};
    return ok_status();
}

void Application::create_window_table() {
    // Created hidden: transparent, frameless, topmost, no taskbar entry; the drawing toggle shows it.
    WindowDefinition overlay{std::string(kOverlayLabel), "index.html", "Quillet", 800, 600};
    // A failed overlay creation is only logged; start() still goes on to setup().
    if (auto created = window_service_->create(overlay); !created) spdlog::error("Failed to create overlay window: {}", created.error());
}

Result<Unit> Application::setup() {
    AppConfig config = config_store_->load();
    // The tray language follows the configured locale, then LANG and LANGUAGE, then whether the OS
    // interface language is Chinese.
    state_.tray_chinese =
        decide_tray_chinese(config.general.locale, env("LANG"), env("LANGUAGE"), os_.system_locale->ui_language_is_chinese());
    // Read before the config is moved into state_.
    bool auto_start = config.general.auto_start;
    state_.set_config(std::move(config));
    // Brings the sign-in registration in line with the saved setting.
    autostart_->sync(auto_start);

    overlay_->start();
    system_theme_->start();
    // The tray glyph and the settings window's taskbar icon follow the panel's colour; its title-bar icon the apps' setting.
    tray_->start(system_theme_->panel());
    system_theme_->on_change([this](ColorScheme scheme, ColorScheme panel) {
        tray_->panel_changed(panel);
        settings_->desktop_changed(scheme, panel);
    });
    // From here on, later launches' requests reach on_second_launch().
    guard_.serve([this](const std::string& request) { on_second_launch(request); });
    return ok_status();
}

void Application::on_second_launch(const std::string& request) {
    run_guarded("second launch", [&] { answer_second_launch(state_, overlay_->modes, *windows_, request); });
}

void Application::run_verb(LaunchVerb verb) {
    run_guarded("command-line verb", [&] { answer_launch_verb(state_, overlay_->modes, *windows_, verb, "command-line"); });
}

SystemFacts Application::system_facts() {
    return SystemFacts{QUILLET_VERSION, QUILLET_PLATFORM_NAME, QUILLET_ARCH, platform_.os_version()};
}

void Application::on_quit_signal() {
    // A signal is ignored while shutdown_ has not been created yet or a shutdown is already
    // underway.
    if (!shutdown_ || shutdown_->underway()) return;
    spdlog::info("Quit signal received");
    shutdown_->request(0);
}

bool Application::finish_commands() {
    // Closing the gate first means no dispatch starts while the loop and pools are being wound
    // down.
    gate_.close();
    // An update check or download still waiting on the network ends now rather than at its time-out.
    update_transport_.cancel();
    // Once the loop is stopped, window work that running commands still post is refused at once.
    loop_.stop();
    command_pool_.clear();
    slow_command_pool_.clear();
    // Both waits always run one after the other, so this can take up to twice kCommandWindDownMs;
    // the result is true only when both pools have drained.
    bool quick_done = command_pool_.waitForDone(kCommandWindDownMs);
    return slow_command_pool_.waitForDone(kCommandWindDownMs) && quick_done;
}

}  // namespace quillet
