/*
 * Registers the application commands in the catalogue: two of them answer from the install kind
 * captured when they are added, and open_url hands a URL to the opener only when is_allowed_url
 * accepts it.
 */
#include "app_commands.hpp"

#include <spdlog/spdlog.h>

#include "text_clip.hpp"
#include "url_allowlist.hpp"

namespace quillet {

void add_app_commands(CommandCatalogue& catalogue, Opener& opener, InstallKind install_kind) {
    catalogue.add("is_portable", [install_kind](const CommandCall&) -> Result<nlohmann::ordered_json> {
        return nlohmann::ordered_json(install_kind == InstallKind::Portable);
    });
    // The About page then points to the package manager instead of offering a download.
    catalogue.add("is_package_managed", [install_kind](const CommandCall&) -> Result<nlohmann::ordered_json> {
        return nlohmann::ordered_json(install_kind == InstallKind::PackageManaged);
    });

    // The opener is captured by reference, so it must outlive the catalogue; a missing or
    // non-string url throws ArgError before any check, and success answers null.
    catalogue.add_slow("open_url", [&opener](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        std::string url = call.args.required_string("url");
        if (!is_allowed_url(url)) {
            spdlog::warn("Blocked open_url for untrusted URL: {}", clip_text(url));
            return Error{"URL not allowed"};
        }
        auto opened = opener.open_url(url);
        if (!opened) return Error{opened.error()};
        return nlohmann::ordered_json(nullptr);
    });
}

}  // namespace quillet
