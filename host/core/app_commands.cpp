#include "app_commands.hpp"

#include <spdlog/spdlog.h>

#include "url_allowlist.hpp"

namespace quillet {

void add_app_commands(CommandCatalogue& catalogue, Opener& opener, bool portable) {
    catalogue.add("is_portable", [portable](const CommandCall&) -> Result<nlohmann::json> { return nlohmann::json(portable); });

    catalogue.add("open_url", [&opener](const CommandCall& call) -> Result<nlohmann::json> {
        std::string url = call.args.required_string("url");
        if (!is_allowed_url(url)) {
            spdlog::warn("Blocked open_url for untrusted URL: {}", url);
            return Error{"URL not allowed"};
        }
        auto opened = opener.open_url(url);
        if (!opened) return Error{opened.error()};
        return nlohmann::json(nullptr);
    });
}

}  // namespace quillet
