/*
 * Picks how a copy gets updates from facts gathered elsewhere: portable mode first, then a
 * package-manager path or an unwritable folder, otherwise self-updating.
 */
#include "install_kind.hpp"

namespace quillet {

bool under_package_manager_prefix(std::string_view executable) {
    // Checked before the list because "/usr/local/..." also starts with "/usr/":
    // "/usr/local/bin/app" gives false, "/usr/bin/app" true.
    if (executable.starts_with("/usr/local/")) return false;
    for (std::string_view prefix : {"/usr/", "/snap/", "/nix/store/", "/app/"})
        if (executable.starts_with(prefix)) return true;
    return false;
}

InstallKind decide_install_kind(const InstallFacts& facts) {
    if (facts.portable) return InstallKind::Portable;
    if (under_package_manager_prefix(facts.executable) || !facts.folder_writable) return InstallKind::PackageManaged;
    return InstallKind::SelfUpdating;
}

const char* install_kind_name(InstallKind kind) {
    switch (kind) {
        case InstallKind::SelfUpdating: return "self-updating";
        case InstallKind::Portable: return "portable";
        case InstallKind::PackageManaged: return "package-managed";
    }
    return "unknown";
}

}  // namespace quillet
