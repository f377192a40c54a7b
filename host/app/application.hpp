#pragma once
// Start-up and lifecycle: wires the core to the platform layer, creates the
// windows, runs the set-up routine and owns everything until exit.

#include <QObject>
#include <QThreadPool>
#include <memory>
#include <vector>

#include "core/app_paths.hpp"
#include "core/app_state.hpp"
#include "core/autostart.hpp"
#include "core/command_gate.hpp"
#include "core/commands.hpp"
#include "core/config_commands.hpp"
#include "core/diagnostics.hpp"
#include "core/install_kind.hpp"
#include "core/launch_verbs.hpp"
#include "core/overlay_services.hpp"
#include "core/render_path.hpp"
#include "core/settings_window.hpp"
#include "core/shutdown.hpp"
#include "core/single_instance.hpp"
#include "core/system_theme.hpp"
#include "core/tray.hpp"
#include "core/updater.hpp"
#include "platform/platform.hpp"
#include "platform/qt/clipboard.hpp"
#include "platform/qt/event_loop.hpp"
#include "platform/qt/image_decoder.hpp"
#include "platform/qt/live_ink.hpp"
#include "platform/qt/opener.hpp"
#include "platform/qt/save_dialog.hpp"
#include "platform/qt/tray_icon.hpp"
#include "platform/qt/update_transport.hpp"
#include "platform/qt/window_icons.hpp"
#include "platform/qt/window_service.hpp"
#include "platform/qt/windows.hpp"

namespace quillet {

class Application : public QObject {
    Q_OBJECT
public:
    // `platform` is the backend's table; it outlives the application.
    // `render_path` is the views' scene graph, already applied; start-up logs it.
    // `quit_signals` holds the quit requests caught since main began; `guard`
    // made this process the primary, and its later launches' requests are served from set-up on.
    Application(Platform& platform, DataLocations locations, RenderPathChoice render_path, std::unique_ptr<QuitSignals> quit_signals,
                SingleInstanceGuard& guard);
    ~Application() override;

    // Called from main before anything else that logs: the log folder, with
    // logging started into it; the fatal message otherwise.
    static Result<std::filesystem::path> start_logging(const DataLocations& locations);

    // Creates the windows of the window table, then runs the rest of the
    // set-up routine. Returns a fatal message when start-up cannot go on.
    Result<Unit> start();

    // After start(): acts on this launch's own verb, as on one a later launch hands over.
    void run_verb(LaunchVerb verb);

    // After the event loop has returned: admits no more commands, drops the
    // window work still queued for the loop and waits briefly for the commands
    // still running. False when some did not end; what they use must then be left alone.
    bool finish_commands();

    // The executable to start again once the event loop has returned, when a view asked for a restart.
    std::optional<std::filesystem::path> restart_target() const { return restart_target_; }

private:
    void create_window_table();
    Result<Unit> setup();
    void register_commands();
    void on_quit_signal();
    void on_second_launch(const std::string& request);
    SystemFacts system_facts();
    UpdaterSettings updater_settings() const;
    Status request_restart();
    BridgeHandlers bridge_handlers();

    Platform& platform_;
    DataLocations locations_;
    RenderPathChoice render_path_;
    std::unique_ptr<FileStore> files_ = platform_.make_file_store();
    std::unique_ptr<ConfigStore> config_store_;
    // Commands run here, those that wait on the network or the user in the
    // second pool; declared first so that they are torn down after everything the commands use.
    QThreadPool command_pool_;
    QThreadPool slow_command_pool_;
    CommandGate gate_;
    AppState state_;
    CommandCatalogue commands_;
    QtEventLoop loop_;
    QtOpener opener_{loop_};
    QtSaveDialog save_dialog_{loop_};
    std::vector<ConfigEffects*> config_effects_;
    std::unique_ptr<WindowRegistry> windows_;
    std::unique_ptr<QtWindowService> window_service_;
    std::unique_ptr<QtWindowIcons> window_icons_;
    std::unique_ptr<QtLiveInk> live_ink_;
    QtClipboard clipboard_{loop_};
    QtImageDecoder image_decoder_;
    OsServices os_;
    std::unique_ptr<OverlayServices> overlay_;
    std::unique_ptr<SystemTheme> system_theme_;
    std::unique_ptr<SettingsWindow> settings_;
    std::unique_ptr<QtTrayIcon> tray_icon_;
    std::unique_ptr<Tray> tray_;
    std::unique_ptr<Diagnostics> diagnostics_;
    std::unique_ptr<Shutdown> shutdown_;
    std::unique_ptr<QuitSignals> quit_signals_;
    QtUpdateTransport update_transport_{std::chrono::seconds(30), qEnvironmentVariable("QUILLET_UPDATE_CA_FILE").toStdString()};
    std::unique_ptr<UpdateFiles> update_files_ = platform_.make_update_files();
    std::unique_ptr<Updater> updater_;
    // Read when the application was built: after an update the same path names the new build.
    std::filesystem::path executable_;
    InstallKind install_kind_ = InstallKind::SelfUpdating;
    std::optional<std::filesystem::path> restart_target_;
    SingleInstanceGuard& guard_;
    std::unique_ptr<Autostart> autostart_service_;
    std::unique_ptr<AutostartSync> autostart_;
};

}  // namespace quillet
