/*
 * Checks decide_install_kind against a table of install facts and the kind each must yield. Each
 * row gives a portable flag, the program's path, and a flag the case names treat as whether the
 * install can be written. The rows show three rules. The portable flag wins over everything.
 * System and package-store paths count as package managed even when writable. Any other path is
 * self-updating only when writable.
 */
#include "core/install_kind.hpp"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(InstallKind, TellsWhoBringsTheUpdates) {
    struct Case {
        const char* name;
        InstallFacts facts;
        InstallKind kind;
    };
    using enum InstallKind;
    // The /usr/local pair shows the writable flag alone choosing the kind for one path. The
    // /usrdata and /home/ann/usr rows show that prefixes match whole folder names, not raw text.
    const Case cases[] = {
        {"Debian's package, even where root could write", {false, "/usr/bin/quillet", true}, PackageManaged},
        {"Debian's package, as a user", {false, "/usr/bin/quillet", false}, PackageManaged},
        {"another /usr folder", {false, "/usr/lib/quillet/quillet", true}, PackageManaged},
        {"a snap", {false, "/snap/quillet/12/usr/bin/quillet", true}, PackageManaged},
        {"the Nix store", {false, "/nix/store/abc-quillet-2.10.1/bin/quillet", true}, PackageManaged},
        {"a Flatpak", {false, "/app/bin/quillet", true}, PackageManaged},
        {"cmake --install to /usr/local by root", {false, "/usr/local/bin/quillet", true}, SelfUpdating},
        {"cmake --install to /usr/local for a user", {false, "/usr/local/bin/quillet", false}, PackageManaged},
        {"a build folder", {false, "/home/ann/quillet/build/quillet", true}, SelfUpdating},
        {"a folder the user cannot write", {false, "/opt/quillet/quillet", false}, PackageManaged},
        {"Program Files", {false, "C:/Program Files/Quillet/quillet.exe", false}, PackageManaged},
        {"a user's Windows folder", {false, "C:/Users/ann/AppData/Local/Quillet/quillet.exe", true}, SelfUpdating},
        {"a folder only named like /usr", {false, "/usrdata/quillet", true}, SelfUpdating},
        {"a home folder holding usr", {false, "/home/ann/usr/bin/quillet", true}, SelfUpdating},
        {"portable under /usr stays portable", {true, "/usr/share/quillet/quillet", true}, Portable},
        {"portable on a read-only stick stays portable", {true, "/media/stick/quillet", false}, Portable},
    };
    // Streaming the case name into each failure lets a failing row name itself while the other
    // rows still run.
    for (const auto& c : cases) EXPECT_EQ(decide_install_kind(c.facts), c.kind) << c.name;
}

}  // namespace
}  // namespace quillet
