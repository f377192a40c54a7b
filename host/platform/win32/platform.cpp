// The Win32 backend's platform table.

#include "platform/platform.hpp"

#include <cstdlib>

#include "autostart.hpp"
#include "compositor_watch.hpp"
#include "cursor_clip.hpp"
#include "file_store.hpp"
#include "global_hotkeys.hpp"
#include "instance_system.hpp"
#include "native_windows.hpp"
#include "process_restart.hpp"
#include "quit_signals.hpp"
#include "registry_theme_source.hpp"
#include "screen_capture.hpp"
#include "screens.hpp"
#include "system_locale.hpp"
#include "taskbar_hints.hpp"
#include "update_files.hpp"
#include "user_folders.hpp"

namespace quillet {

namespace {

class Win32Platform final : public Platform {
public:
    Result<std::unique_ptr<QuitSignals>> catch_quit_signals() override { return win32::catch_quit_signals(); }
    UserFolders user_folders() override { return win32::user_folders(); }
    std::optional<std::filesystem::path> executable_dir() override { return win32::executable_dir(); }
    std::unique_ptr<InstanceSystem> make_instance_system(const std::filesystem::path&) override {
        // Named kernel objects live in the user's session: no folder is needed.
        return std::make_unique<win32::Win32InstanceSystem>();
    }
    std::unique_ptr<FileStore> make_file_store() override { return std::make_unique<win32::Win32FileStore>(); }
    // Every Windows session has a display adapter; the OpenGL probe tells a real GPU from
    // the software one ("Microsoft Basic Render Driver").
    bool gpu_device_present() override { return true; }

    OsServices make_os_services() override {
        OsServices services;
        services.screens = std::make_unique<win32::Win32Screens>();
        services.cursor_clip = std::make_unique<win32::Win32CursorClip>();
        services.hotkeys = std::make_unique<win32::Win32GlobalHotkeys>();
        services.screen_capture = std::make_unique<win32::Win32ScreenCapture>();
        services.compositor = std::make_unique<win32::Win32CompositorWatch>();
        services.system_theme = std::make_unique<win32::RegistryThemeSource>();
        services.system_locale = std::make_unique<win32::Win32SystemLocale>();
        services.taskbar_hints = std::make_unique<win32::Win32TaskbarHints>();
        services.native_windows = std::make_unique<win32::Win32NativeWindows>();
        return services;
    }
    std::unique_ptr<UpdateFiles> make_update_files() override { return std::make_unique<win32::Win32UpdateFiles>(); }
    std::unique_ptr<Autostart> make_autostart(const UserFolders&, const std::string& executable) override {
        // The Run entry lives in the registry, not in a user folder.
        return std::make_unique<win32::Win32Autostart>(executable);
    }
    // The system names itself in the environment ("Windows_NT").
    std::optional<std::string> os_version() override {
        const char* os = std::getenv("OS");
        return os ? std::optional<std::string>(os) : std::nullopt;
    }

    // The command line is the process's own (GetCommandLineW); `args` are its narrow copy.
    Status restart(const std::filesystem::path& executable, const std::vector<std::string>&) override {
        return win32::restart_process(executable);
    }
};

}  // namespace

std::unique_ptr<Platform> make_platform() { return std::make_unique<Win32Platform>(); }

}  // namespace quillet
