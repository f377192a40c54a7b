/*
 * Updater checks for self-updates and installs them. check fetches the manifest and keeps an
 * acceptable offer in offer_ under offer_mutex_. download_and_install installs the kept offer, and
 * installing_ lets only one install run at a time. Both paths refuse portable and package-managed
 * copies and unwritable folders. Both use the configured key or the built-in one, and check the
 * signature's trusted comment against the offer before any package is downloaded. install then
 * checks the downloaded bytes against the same signature before replacing the executable.
 */
#include "updater.hpp"

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "common/printable_text.hpp"
#include "update_install.hpp"
#include "update_release.hpp"

namespace quillet {

namespace {

nlohmann::ordered_json offer_json(const UpdateOffer& offer) {
    return {{"version", version_text(offer.version)}, {"notes", offer.notes}, {"pubDate", offer.pub_date}};
}

}  // namespace

ReleaseHosts default_release_hosts() {
    return ReleaseHosts{{"github.com", "objects.githubusercontent.com", "release-assets.githubusercontent.com"}, false};
}

Status Updater::refuse_unless_updatable() {
    // A value matching no case falls through to the folder check, like SelfUpdating.
    switch (settings_.install_kind) {
        case InstallKind::Portable: return Error{"updates are turned off in portable mode: a portable copy is replaced by hand"};
        case InstallKind::PackageManaged: return Error{"this copy is updated by the system's package manager"};
        case InstallKind::SelfUpdating: break;
    }
    return check_install_folder(files_, settings_.executable);
}

std::function<Status(std::string_view)> Updater::url_rule() const {
    // Captures a copy of the host list, so the rule does not refer back to this Updater's
    // settings.
    return [hosts = settings_.hosts](std::string_view url) { return check_release_url(url, hosts); };
}

Result<MinisignKey> Updater::trusted_key() const {
    auto configured = state_.config().general.update_public_key;
    // A configured key that is absent or empty falls back to the built-in key. A configured key
    // that does not parse is an error, with no fallback.
    bool own = configured.has_value() && !configured->empty();
    auto key = parse_minisign_key(own ? *configured : settings_.built_in_key);
    if (!key) return Error{fmt::format("the {} update key is unusable: {}", own ? "configured" : "built-in", key.error())};
    return key;
}

// Checks only what the signature text proves: its comment was signed with the key and names this
// product, the offered version and this platform, and that version is newer than the running one.
// No download is needed, so fetch_offer can refuse an offer before any package is fetched.
Result<MinisignSignature> Updater::vouched_signature(const UpdateOffer& offer, const MinisignKey& key) const {
    auto signature = parse_minisign_signature(offer.package.signature);
    if (!signature) return Error{"the update's " + signature.error()};
    if (auto comment = verify_trusted_comment(key, signature.value()); !comment)
        return Error{"the update's signature does not verify: " + comment.error()};
    auto running = parse_version(settings_.current_version);
    if (!running) return Error{"the running version: " + running.error()};
    if (auto bound = check_signed_release(signature.value().trusted_comment, offer.version, settings_.platform, running.value()); !bound)
        return Error{fmt::format("refused release {}: {}", version_text(offer.version), bound.error())};
    return signature;
}

// Sets `unreachable` only when the manifest fetch fails, so check can tell that case apart. Every
// other outcome leaves it as the caller set it.
Result<std::optional<UpdateOffer>> Updater::fetch_offer(bool& unreachable) {
    if (auto allowed = refuse_unless_updatable(); !allowed) return Error{allowed.error()};
    auto running = parse_version(settings_.current_version);
    if (!running) return Error{"the running version: " + running.error()};
    FetchRequest request;
    request.url = settings_.manifest_url;
    request.max_bytes = settings_.max_manifest_bytes;
    request.allowed = url_rule();
    auto text = transport_.fetch(request);
    if (!text) {
        unreachable = true;
        return Error{"could not fetch the update manifest: " + text.error()};
    }
    auto manifest = parse_update_manifest(text.value());
    if (!manifest) return Error{manifest.error()};
    const auto& m = manifest.value();
    // A manifest version equal to or older than the running one is a successful empty result, not
    // an error. This is decided before the platform entry is looked up.
    if (compare_versions(m.version, running.value()) <= 0) return std::optional<UpdateOffer>();
    auto package = m.platforms.find(settings_.platform);
    if (package == m.platforms.end())
        return Error{fmt::format("release {} has no build for {}", version_text(m.version), settings_.platform)};
    // The package address is checked with the same host rule here, so an offer pointing elsewhere
    // is refused before it is kept.
    if (auto url = check_release_url(package->second.url, settings_.hosts); !url) return Error{url.error()};
    UpdateOffer offer{m.version, m.notes, m.pub_date, package->second};
    auto key = trusted_key();
    if (!key) return Error{key.error()};
    if (auto vouched = vouched_signature(offer, key.value()); !vouched) return Error{vouched.error()};
    return std::optional<UpdateOffer>(std::move(offer));
}

// A successful check always replaces offer_, with an empty offer when nothing is newer. A failed
// check leaves the previous offer in place.
Result<std::optional<UpdateOffer>> Updater::check(bool quiet) {
    bool unreachable = false;
    auto offer = fetch_offer(unreachable);
    if (!offer) {
        // Only a quiet check whose manifest could not be fetched is logged at debug level. Parse
        // and verification failures still log a warning.
        if (quiet && unreachable)
            spdlog::debug("Quiet update check failed: {}", printable_text(offer.error()));
        else
            spdlog::warn("Update check failed: {}", printable_text(offer.error()));
        return offer;
    }
    {
        std::lock_guard lock(offer_mutex_);
        offer_ = offer.value();
    }
    if (offer.value())
        spdlog::info("Update {} found (running {})", version_text(offer.value()->version), settings_.current_version);
    else
        spdlog::info("No update found: {} is the newest release", settings_.current_version);
    return offer;
}

void Updater::emit_download(nlohmann::ordered_json payload) {
    if (auto sent = events_.emit_all(kUpdateDownloadEvent, payload); !sent)
        spdlog::warn("Failed to emit {}: {}", kUpdateDownloadEvent, sent.error());
}

Status Updater::install(const UpdateOffer& offer) {
    // The updatable, key and signature checks run again here, so install does not depend on what
    // check found earlier.
    if (auto allowed = refuse_unless_updatable(); !allowed) return allowed;
    auto key = trusted_key();
    if (!key) return Error{key.error()};
    auto signature = vouched_signature(offer, key.value());
    if (!signature) return Error{signature.error()};
    FetchRequest request;
    request.url = offer.package.url;
    request.max_bytes = settings_.max_package_bytes;
    request.length_required = true;
    request.allowed = url_rule();
    request.on_started = [this](std::optional<uint64_t> length) {
        emit_download(
            {{"event", "Started"}, {"contentLength", length ? nlohmann::ordered_json(*length) : nlohmann::ordered_json(nullptr)}});
    };
    request.on_chunk = [this](uint64_t length) { emit_download({{"event", "Progress"}, {"chunkLength", length}}); };
    auto package = transport_.fetch(request);
    if (!package) return Error{"could not download the update: " + package.error()};
    // The downloaded bytes are verified with the same parsed signature whose comment was already
    // checked, so the file must be the release that comment names.
    if (auto verified = verify_minisign(key.value(), signature.value(), package.value()); !verified)
        return Error{"the update's signature does not verify: " + verified.error()};
    auto plan = plan_install(settings_.executable, offer.version);
    // A failed install returns here, so the Finished event is sent only after the new build is in
    // place.
    if (auto installed = install_build(files_, plan, package.value()); !installed) return installed;
    emit_download({{"event", "Finished"}});
    spdlog::info("Installed Quillet {} in place of {}", version_text(offer.version), settings_.current_version);
    return ok_status();
}

Status Updater::download_and_install() {
    std::optional<UpdateOffer> offer;
    {
        std::lock_guard lock(offer_mutex_);
        // Copies the offer under the lock, so the install works from a fixed copy while a
        // concurrent check may replace offer_.
        offer = offer_;
    }
    Status result = ok_status();
    // exchange(true) sets the flag and returns its old value in one step, so a concurrent second
    // call sees true and is refused. The flag is cleared once install returns.
    if (!offer)
        result = Error{"no update has been found to install"};
    else if (installing_.exchange(true))
        result = Error{"an update is already being installed"};
    else {
        result = install(*offer);
        installing_ = false;
    }
    if (!result) spdlog::warn("Update install failed: {}", printable_text(result.error()));
    return result;
}

void Updater::add_commands(CommandCatalogue& catalogue, std::function<Status()> restart) {
    catalogue.add_slow("check_update", [this](const CommandCall& call) -> Result<nlohmann::ordered_json> {
        // "quiet" defaults to false. A null reply means no newer release was found.
        auto offer = check(call.args.optional_bool("quiet").value_or(false));
        if (!offer) return Error{offer.error()};
        if (!offer.value()) return nlohmann::ordered_json(nullptr);
        return offer_json(*offer.value());
    });
    catalogue.add_slow("download_and_install_update", [this](const CommandCall&) -> Result<nlohmann::ordered_json> {
        auto installed = download_and_install();
        if (!installed) return Error{installed.error()};
        return nlohmann::ordered_json(nullptr);
    });
    // The restart callback is moved into the command, which replies null on success and passes the
    // callback's error on otherwise.
    catalogue.add("restart_app", [restart = std::move(restart)](const CommandCall&) -> Result<nlohmann::ordered_json> {
        auto requested = restart();
        if (!requested) return Error{requested.error()};
        return nlohmann::ordered_json(nullptr);
    });
}

}  // namespace quillet
