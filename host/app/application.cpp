#include "application.hpp"

#include <QCoreApplication>
#include <cstdlib>
#include <spdlog/spdlog.h>

#include "core/app_commands.hpp"
#include "core/config_store.hpp"
#include "core/logging.hpp"
#include "core/tray_language.hpp"
#include "quit_signals.hpp"

namespace quillet {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    if (!v) return std::nullopt;
    return std::string(v);
}

}  // namespace

Application::Application(DataLocations locations) : locations_(std::move(locations)) {
    BridgeHandlers handlers;
    handlers.dispatch = [this](const std::string& caller, const std::string& command,
                               const std::string& args) -> Result<std::string> {
        auto result = commands_.dispatch(caller, command, args);
        if (!result) return Error{result.error()};
        return result.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    handlers.relay = [this](const std::string& event, const std::string& payload) {
        if (!nlohmann::json::accept(payload)) {
            spdlog::warn("Dropped view event {}: payload is not JSON", event);
            return;
        }
        windows_->relay(QString::fromStdString(event), QString::fromStdString(payload));
    };
    // Portable mode keeps web-view data beside the executable when that folder
    // could be made; otherwise the web view's default applies.
    auto webview = locations_.webview_dir();
    std::error_code ec;
    bool use_webview_dir = webview && std::filesystem::is_directory(*webview, ec);
    windows_ = std::make_unique<WindowRegistry>(use_webview_dir ? QString::fromStdString(webview->string()) : QString(),
                                                std::move(handlers));
    window_service_ = std::make_unique<QtWindowService>(*windows_);
    os_ = make_os_services();
}

Application::~Application() = default;

Result<Unit> Application::start() {
    auto config_dir = locations_.config_dir();
    if (!config_dir) return Error{"failed to get config dir"};
    config_file_ = config_dir.value() / "config.json";
    overlay_ = std::make_unique<OverlayServices>(
        state_,
        PlatformPorts{*window_service_, *os_.screens, *os_.cursor_clip, *os_.hotkeys, *os_.screen_capture, *os_.compositor, clipboard_,
                      image_decoder_, loop_, *windows_},
        config_file_);
    config_effects_.push_back(overlay_.get());
    register_commands();
    create_window_table();
    return setup();
}

void Application::register_commands() {
    add_config_commands(commands_, ConfigCommandDeps{&state_, windows_.get(), config_file_, config_effects_});
    add_app_commands(commands_, opener_, locations_.portable());
    overlay_->add_commands(commands_);
}

void Application::create_window_table() {
    // Created hidden: transparent, frameless, topmost, no taskbar entry; the drawing toggle shows it.
    WindowDefinition overlay{std::string(kOverlayLabel), "index.html", "Quillet", 800, 600};
    if (auto created = window_service_->create(overlay); !created)
        spdlog::error("Failed to create overlay window: {}", created.error());
}

Result<Unit> Application::setup() {
    auto log_dir = locations_.log_dir();
    if (!log_dir) return Error{"initializing rolling file appender failed"};
    LoggingOptions logging{log_dir.value(), env("SPDLOG_LEVEL"), stdout_colour_enabled(std::getenv("NO_COLOR"))};
    if (!init_logging(logging)) return Error{"initializing rolling file appender failed"};

    spdlog::info("Diagnostic log directory: {}", log_dir.value().string());
    spdlog::info(locations_.portable() ? "Starting Quillet (portable mode)" : "Starting Quillet");

    AppConfig config = load_config(config_file_);
    state_.tray_chinese = decide_tray_chinese(config.general.locale, env("LANG"), env("LANGUAGE"),
                                              system_locale_.ui_language_is_chinese());
    state_.set_config(std::move(config));

    overlay_->start();
    quit_signals_ = new QuitSignals([this] { on_quit_signal(); }, this);
    return ok_status();
}

void Application::on_quit_signal() {
    spdlog::info("Quit signal received");
    overlay_->confinement.release_and_clear();
    QCoreApplication::exit(0);
}

}  // namespace quillet
