#pragma once
// The platform table: every operating-system service the app uses, reached
// through one object per backend. The build picks the backend (X11 with POSIX
// and D-Bus on Linux, Win32 on Windows); a backend that leaves a service out
// does not compile. The first group is used by main before the toolkit
// starts, the second once the application object exists, the last after
// everything has been torn down.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "autostart.hpp"
#include "common/result.hpp"
#include "file_store.hpp"
#include "instance_system.hpp"
#include "os_services.hpp"
#include "quit_signals.hpp"
#include "update_files.hpp"
#include "user_folders.hpp"

namespace quillet {

class Platform {
public:
    virtual ~Platform() = default;

    // Called first thing in main: from then on a quit request no longer ends the process at once
    // but waits until QuitSignals::watch() hands it on. Fails with the system's reason.
    virtual Result<std::unique_ptr<QuitSignals>> catch_quit_signals() = 0;
    // Called once at start-up, from main: the roaming (configuration) and local (logs) base
    // folders, each unknown when the system cannot name it.
    virtual UserFolders user_folders() = 0;
    // Called once at start-up, from main: the folder that holds the running executable, with
    // symbolic links resolved; nothing when the system cannot tell.
    virtual std::optional<std::filesystem::path> executable_dir() = 0;
    // Called once from main, before the toolkit: the single-instance guard's objects. Those that
    // need a folder keep to one private to the user: the system's runtime folder, or else the
    // "instance" folder inside `state_dir` (made when the lock is first claimed).
    virtual std::unique_ptr<InstanceSystem> make_instance_system(const std::filesystem::path& state_dir) = 0;
    // Called once when the application object is built; the store is then used from any thread.
    virtual std::unique_ptr<FileStore> make_file_store() = 0;
    // Called once on the main thread before the first web view: whether a GPU device the views
    // could render with is present; false sends them to the software scene graph.
    virtual bool gpu_device_present() = 0;

    // Called once on the event-loop thread, after the application object exists: the services
    // that depend on the windowing layer.
    virtual OsServices make_os_services() = 0;
    // Called once when the application object is built: the file moves of an update.
    virtual std::unique_ptr<UpdateFiles> make_update_files() = 0;
    // Called once at start-up in an installed (not portable) copy: the sign-in list, starting
    // `executable`; null when the system offers none to this user (its folder is unknown).
    virtual std::unique_ptr<Autostart> make_autostart(const UserFolders& folders, const std::string& executable) = 0;
    // Called once when the diagnostics start: the operating system's name and version for the
    // reports; nothing when it cannot tell.
    virtual std::optional<std::string> os_version() = 0;

    // Called on the main thread after everything has been torn down (windows, the instance lock,
    // the log written out): starts `executable` with this process's command line in place of this
    // process, which then ends. Returns only on failure, with the system's reason.
    virtual Status restart(const std::filesystem::path& executable, const std::vector<std::string>& args) = 0;
};

// Called first thing in main: the table of the backend this build was made for.
std::unique_ptr<Platform> make_platform();

}  // namespace quillet
