#pragma once
// How a copy of Quillet gets its updates: a portable copy is replaced by hand,
// one the system's package manager owns is updated by it, and any other copy
// updates itself.

#include <string_view>

namespace quillet {

enum class InstallKind { SelfUpdating, Portable, PackageManaged };

struct InstallFacts {
    bool portable = false;
    // The running executable's absolute path as text.
    std::string_view executable;
    // Whether this process may create and rename files in the executable's folder.
    bool folder_writable = true;
};

// True for paths a package manager keeps: under /usr (but not /usr/local,
// which is the administrator's own), /snap, /nix/store or a Flatpak's /app.
bool under_package_manager_prefix(std::string_view executable);

// Portable mode comes first and stays as it is; then a package manager's
// folder, or a folder this user cannot write (the copy could not replace
// itself anyway), means the package manager brings the updates.
InstallKind decide_install_kind(const InstallFacts& facts);

const char* install_kind_name(InstallKind kind);

}  // namespace quillet
