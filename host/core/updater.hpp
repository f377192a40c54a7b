#pragma once
// The updater: checks the release manifest, and downloads, verifies and
// installs the newer build it names. The views drive it through the commands
// check_update, download_and_install_update and restart_app; the package's
// address always comes from the manifest the host fetched itself.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "app_state.hpp"
#include "commands.hpp"
#include "install_kind.hpp"
#include "platform/events.hpp"
#include "platform/update_files.hpp"
#include "platform/update_transport.hpp"
#include "update_manifest.hpp"
#include "update_signature.hpp"

namespace quillet {

// The release channel built into Quillet.
inline constexpr const char* kReleaseManifestUrl = "https://github.com/quillet-app/quillet/releases/latest/download/latest.json";
// Base64 of the minisign public key file of Quillet's releases (key id 40F256AE2BD056CA).
inline constexpr const char* kReleasePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgNDBGMjU2QUUyQkQwNTZDQQpSV1RLVnRBcnJsYnlRSEdvR0diaHRudWtFL0JGTGlvN0lsR1hLRSt6RTZZcG"
    "hCQ3lyb1hhMnBnYQo=";

inline constexpr std::string_view kUpdateDownloadEvent = "update-download";

// The release hosts built in: GitHub serves release files from github.com and
// redirects their downloads to its asset hosts.
ReleaseHosts default_release_hosts();

struct UpdaterSettings {
    std::string manifest_url = kReleaseManifestUrl;
    ReleaseHosts hosts = default_release_hosts();
    std::string built_in_key = kReleasePublicKey;
    std::string current_version;
    std::string platform;  // the manifest's platform key, e.g. "linux-x86_64"
    std::filesystem::path executable;
    InstallKind install_kind = InstallKind::SelfUpdating;
    uint64_t max_manifest_bytes = 256 * 1024;
    uint64_t max_package_bytes = 512ull * 1024 * 1024;
};

struct UpdateOffer {
    Version version;
    std::string notes;
    std::string pub_date;
    UpdatePackage package;
};

class Updater {
public:
    // The configuration's `updatePublicKey`, when set, replaces the built-in key.
    Updater(UpdaterSettings settings, AppState& state, UpdateTransport& transport, UpdateFiles& files, EventSink& events)
        : settings_(std::move(settings)), state_(state), transport_(transport), files_(files), events_(events) {}

    // Fetches the manifest: the newer release it names (held for the install),
    // or nothing when this build is as new or newer. A release is offered only
    // when its signature's trusted comment names it (update_release.hpp).
    // Failures are logged: as warnings, except a quiet check's failure to reach
    // the release host (the views' check when the settings window is shown),
    // which is a debug record.
    Result<std::optional<UpdateOffer>> check(bool quiet = false);

    // Downloads the held release with "update-download" events, verifies its
    // signature and installs it. The server must announce the package's size,
    // which bounds the memory and the time the download may take. Nothing is
    // written before the signature verifies; a failure leaves the running
    // build in place. Failures are logged.
    Status download_and_install();

    // check_update, download_and_install_update and restart_app (which calls `restart`).
    void add_commands(CommandCatalogue& catalogue, std::function<Status()> restart);

private:
    Status refuse_unless_updatable();
    Result<std::optional<UpdateOffer>> fetch_offer(bool& unreachable);
    Status install(const UpdateOffer& offer);
    Result<MinisignKey> trusted_key() const;
    // The offer's signature, once its trusted comment verifies and names the offer.
    Result<MinisignSignature> vouched_signature(const UpdateOffer& offer, const MinisignKey& key) const;
    std::function<Status(std::string_view)> url_rule() const;
    void emit_download(nlohmann::ordered_json payload);

    UpdaterSettings settings_;
    AppState& state_;
    UpdateTransport& transport_;
    UpdateFiles& files_;
    EventSink& events_;
    std::mutex offer_mutex_;
    std::optional<UpdateOffer> offer_;
    std::atomic<bool> installing_{false};
};

}  // namespace quillet
