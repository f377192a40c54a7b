// The Linux platform table: X11 for the windowing services, POSIX for files,
// processes and signals, the desktop portal on D-Bus for the theme and, in a
// Wayland session, for the screen copy and the global shortcuts.

#include "platform/platform.hpp"

#include <cstdlib>
#include <system_error>

#include <spdlog/spdlog.h>

#include "core/desktop_session.hpp"
#include "core/diagnostics_record.hpp"
#include "core/single_instance.hpp"
#include "platform/dbus/portal_global_shortcuts.hpp"
#include "platform/dbus/portal_screen_capture.hpp"
#include "platform/dbus/portal_theme_source.hpp"
#include "platform/posix/autostart.hpp"
#include "platform/posix/file_store.hpp"
#include "platform/posix/gsettings_keybindings.hpp"
#include "platform/posix/instance_system.hpp"
#include "platform/posix/process_restart.hpp"
#include "platform/posix/quit_signals.hpp"
#include "platform/posix/update_files.hpp"
#include "platform/qt/system_locale.hpp"

#include "compositor_watch.hpp"
#include "cursor_clip.hpp"
#include "global_hotkeys.hpp"
#include "native_windows.hpp"
#include "pointer_catch.hpp"
#include "pointer_grab.hpp"
#include "screen_capture.hpp"
#include "screens.hpp"
#include "taskbar_hints.hpp"
#include "user_folders.hpp"
#include "xwayland.hpp"

namespace quillet {

namespace {

std::optional<std::string> env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// On a Wayland session X11 grabs see only the keys typed into X11 windows: the
// desktop portal binds the hotkeys where it can.
std::unique_ptr<GlobalHotkeys> make_hotkeys() {
    auto grabs = std::make_unique<x11::X11GlobalHotkeys>();
    if (!is_wayland_session(env("WAYLAND_DISPLAY"), env("XDG_SESSION_TYPE"))) return grabs;
    return std::make_unique<dbus::PortalGlobalShortcuts>(std::move(grabs));
}

// The size /etc/os-release never comes near.
constexpr size_t kMaxOsReleaseBytes = 64 * 1024;

class X11Platform final : public Platform {
public:
    Result<std::unique_ptr<QuitSignals>> catch_quit_signals() override { return posix::catch_quit_signals(); }
    UserFolders user_folders() override { return x11::user_folders(); }
    std::optional<std::filesystem::path> executable_dir() override { return x11::executable_dir(); }
    // XDG_RUNTIME_DIR is the runtime folder.
    std::unique_ptr<InstanceSystem> make_instance_system(const std::filesystem::path& state_dir) override {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        return posix::make_instance_system(instance_folders(runtime ? std::optional<std::string>(runtime) : std::nullopt, state_dir));
    }
    std::unique_ptr<FileStore> make_file_store() override { return std::make_unique<PosixFileStore>(); }
    // A DRM render node is what a GPU-backed OpenGL context would use.
    bool gpu_device_present() override {
        std::error_code ec;
        for (std::filesystem::directory_iterator it("/dev/dri", ec), end; !ec && it != end; it.increment(ec))
            if (it->path().filename().string().starts_with("renderD")) return true;
        return false;
    }

    OsServices make_os_services() override {
        // Monitors, cursor and capture share one connection; hotkeys and the compositor watch keep their own for their events.
        auto display = std::make_shared<x11::XDisplay>();
        const bool xwayland = x11::is_xwayland(*display);
        if (xwayland)
            spdlog::info(
                "XWayland: the overlay and the toolbar bypass the compositor's window management: they stack by themselves, "
                "the overlay holds the keyboard while it takes the pointer, and neither has a taskbar entry");
        OsServices services;
        services.screens = std::make_unique<x11::X11Screens>(display);
        // The confinement and the catch share the app's one pointer grab.
        auto grab = std::make_shared<x11::PointerGrab>();
        services.cursor_clip = std::make_unique<x11::X11CursorClip>(grab, xwayland);
        services.pointer_catch = std::make_unique<x11::X11PointerCatch>(grab, xwayland);
        services.hotkeys = make_hotkeys();
        // Under XWayland the root window holds only X11 clients: the compositor shows the rest through the portal.
        if (is_wayland_session(env("WAYLAND_DISPLAY"), env("XDG_SESSION_TYPE"))) {
            spdlog::info("Wayland session: screen copies come from the desktop portal");
            services.screen_capture = std::make_unique<dbus::PortalScreenCapture>(*services.screens);
        } else {
            services.screen_capture = std::make_unique<x11::X11ScreenCapture>(display);
        }
        services.compositor = std::make_unique<x11::X11CompositorWatch>(xwayland);
        services.system_theme = std::make_unique<dbus::PortalThemeSource>();
        services.system_locale = std::make_unique<QtSystemLocale>();
        services.taskbar_hints = std::make_unique<x11::X11TaskbarHints>();
        services.native_windows = std::make_unique<x11::X11NativeWindows>(xwayland);
        if (is_gnome_desktop(env("XDG_CURRENT_DESKTOP"))) services.custom_keybindings = std::make_unique<posix::GsettingsKeybindings>();
        return services;
    }
    std::unique_ptr<UpdateFiles> make_update_files() override { return std::make_unique<PosixUpdateFiles>(); }
    // The XDG autostart folder inside the configuration folder.
    std::unique_ptr<Autostart> make_autostart(const UserFolders& folders, const std::string& executable) override {
        if (!folders.roaming) return nullptr;
        return std::make_unique<PosixAutostart>(*folders.roaming / "autostart", executable);
    }
    // OS from the environment when set, else the distribution's name from /etc/os-release.
    std::optional<std::string> os_version() override {
        if (const char* os = std::getenv("OS")) return std::string(os);
        auto os_release = PosixFileStore().read("/etc/os-release", kMaxOsReleaseBytes);
        if (os_release.outcome != FileRead::Outcome::Read) return std::nullopt;
        return os_release_pretty_name(os_release.text);
    }

    Status restart(const std::filesystem::path& executable, const std::vector<std::string>& args) override {
        return posix::replace_process(executable, args);
    }
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<X11Platform>(); }

}  // namespace quillet
