// The updater with an in-memory transport and files: what it offers, what it
// refuses, and that nothing changes on disk unless a verified build is installed.

#include <gtest/gtest.h>

#include "core/update_install.hpp"
#include "core/update_release.hpp"
#include "core/updater.hpp"
#include "log_capture.hpp"
#include "minisign_keys.hpp"
#include "platform/fake/fake_update_files.hpp"
#include "platform/fake/fake_update_transport.hpp"
#include "platform/fake/recording_events.hpp"

namespace quillet {
namespace {

using test_support::LogCapture;
using test_support::MinisignKeys;

// The fake transport answers only addresses that have bodies, so the updater must ask for this
// address to find the manifest.
const std::string kManifestUrl = "https://github.com/quillet-app/quillet/releases/latest/download/latest.json";
const std::string kPackageUrl = "https://github.com/quillet-app/quillet/releases/download/v2.11.0/quillet";
const std::filesystem::path kExe = "/opt/quillet/quillet";
// The executable's name plus "-" and the offered version, in the same folder, as plan_install
// names the staged copy.
const std::filesystem::path kStaged = "/opt/quillet/quillet-2.11.0";
const std::string kRunning = "old build";
// 24 characters long; the contentLength and the "10 of 24 bytes" messages below are counted from
// it.
const std::string kNewBuild = "new build 2.11.0, signed";
const std::string kPlatform = "linux-x86_64";

// Builds a manifest with one linux-x86_64 entry and fixed notes and date, so offers and command
// replies can be compared.
std::string manifest(const std::string& version, const std::string& url, const std::string& signature) {
    nlohmann::json m = {{"version", version},
                        {"notes", "Faster ink"},
                        {"pub_date", "2026-12-01T09:00:00Z"},
                        {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
    return m.dump();
}

class UpdaterTest : public ::testing::Test {
protected:
    // Each test starts with only the running build on disk and a correctly signed 2.11.0 on offer;
    // the cases change what is served later.
    void SetUp() override {
        ASSERT_TRUE(keys.ok());
        files.files[kExe] = kRunning;
        serve(manifest("2.11.0", kPackageUrl, signed_as("2.11.0")), kNewBuild);
    }

    // The new build's signature, its trusted comment naming `version` for this platform.
    std::string signed_as(const std::string& version, const std::string& platform = kPlatform) const {
        // The trusted comment takes the "quillet <version> <platform>" form that
        // check_signed_release requires.
        return keys.sign(kNewBuild, false, "quillet " + version + " " + platform);
    }

    void serve(const std::string& manifest_text, const std::string& package) {
        transport.bodies[kManifestUrl] = manifest_text;
        transport.bodies[kPackageUrl] = package;
    }

    // Built on first use, so a test can set install_kind or the config first. Later calls reuse
    // the same Updater, so an offer held by one check carries into later calls.
    Updater& updater() {
        if (!updater_) {
            UpdaterSettings settings;
            settings.built_in_key = keys.public_key_file();
            settings.current_version = "2.10.1";
            settings.platform = "linux-x86_64";
            settings.executable = kExe;
            settings.install_kind = install_kind;
            updater_.emplace(settings, state, transport, files, events);
        }
        return *updater_;
    }

    // The files as they stand: only the running build, unchanged.
    void expect_running_build_untouched() {
        // Exactly one file must remain, so a staged copy left behind fails this as surely as a
        // replaced executable does.
        ASSERT_EQ(files.files.size(), 1u);
        EXPECT_EQ(files.files.at(kExe), kRunning);
    }

    MinisignKeys keys;
    AppState state;
    FakeUpdateTransport transport;
    FakeUpdateFiles files;
    RecordingEvents events;
    InstallKind install_kind = InstallKind::SelfUpdating;
    LogCapture log;

private:
    // Declared after the state, transport, files and events it is built from, so it is destroyed
    // before them.
    std::optional<Updater> updater_;
};

TEST_F(UpdaterTest, OffersOnlyANewerRelease) {
    struct Case {
        std::string version;
        bool offered;
    };
    for (const auto& c : {Case{"2.11.0", true}, Case{"v3.0.0-rc.1", true}, Case{"2.10.1", false}, Case{"2.10.1-rc.9", false},
                          Case{"2.9.9", false}, Case{"1.0.0", false}}) {
        // Versions that are not offered get the malformed text "never read" as their signature.
        // The check must return no offer before parsing it, or it would fail instead.
        serve(manifest(c.version, kPackageUrl, c.offered ? signed_as(c.version) : "never read"), kNewBuild);
        auto offer = updater().check();
        ASSERT_TRUE(offer.ok()) << c.version << ": " << offer.error();
        // A check that finds nothing newer succeeds with an empty optional. 2.10.1-rc.9 is older
        // than the running 2.10.1.
        EXPECT_EQ(offer.value().has_value(), c.offered) << c.version;
    }
    EXPECT_TRUE(log.contains("info: No update found: 2.10.1 is the newest release"));
}

TEST_F(UpdaterTest, AnOfferCarriesTheReleaseAndIsLogged) {
    auto offer = updater().check();
    ASSERT_TRUE(offer.ok()) << offer.error();
    ASSERT_TRUE(offer.value());
    EXPECT_EQ(version_text(offer.value()->version), "2.11.0");
    EXPECT_EQ(offer.value()->notes, "Faster ink");
    EXPECT_EQ(offer.value()->package.url, kPackageUrl);
    EXPECT_TRUE(log.contains("info: Update 2.11.0 found (running 2.10.1)"));
    // A check downloads the manifest only; the package is fetched at install.
    EXPECT_EQ(transport.fetched, std::vector<std::string>{kManifestUrl});
}

TEST_F(UpdaterTest, ChecksFailWithTheReasonAndAreLogged) {
    struct Case {
        std::string name, manifest, error;
    };
    const Case cases[] = {
        {"not JSON", "<html>rate limited</html>", "the update manifest is not JSON"},
        {"no version", R"({"platforms": {}})", "the update manifest lacks \"version\""},
        {"bad version", manifest("next", kPackageUrl, "s"), "the update manifest's version: \"next\" is not a version number"},
        {"no build for this platform",
         R"({"version": "2.11.0", "platforms": {"windows-x86_64": {"url": "https://github.com/a", "signature": "s"}}})",
         "release 2.11.0 has no build for linux-x86_64"},
        {"plain HTTP package", manifest("2.11.0", "http://github.com/quillet-app/quillet/x", "s"),
         "refused the update address http://github.com/quillet-app/quillet/x: only HTTPS addresses are followed"},
        {"package off the release hosts", manifest("2.11.0", "https://downloads.example/quillet", "s"),
         "refused the update address https://downloads.example/quillet: the host is not a release host of Quillet"},
    };
    for (const auto& c : cases) {
        transport.bodies[kManifestUrl] = c.manifest;
        auto offer = updater().check();
        ASSERT_FALSE(offer.ok()) << c.name;
        // Compared by prefix because the JSON error continues with the parser's own text.
        EXPECT_TRUE(offer.error().starts_with(c.error)) << c.name << ": " << offer.error();
        // Every failed check is logged as a warning with its full error.
        EXPECT_TRUE(log.contains("warn: Update check failed: " + offer.error())) << c.name;
    }
    // A transport failure for the manifest is wrapped with "could not fetch the update manifest".
    transport.failures[kManifestUrl] = "the server sent nothing for 30000 ms";
    auto offer = updater().check();
    ASSERT_FALSE(offer.ok());
    EXPECT_EQ(offer.error(), "could not fetch the update manifest: the server sent nothing for 30000 ms");
    expect_running_build_untouched();
}

// Only the signature vouches for a release: a signed build offered under another
// version (an old build as "2.11.0") or another platform, or any other signed
// file, is never offered, and nothing is downloaded.
TEST_F(UpdaterTest, AReleaseIsOfferedOnlyAsWhatItsSignatureNames) {
    // A second key pair, whose signatures carry another key id.
    MinisignKeys stranger;
    ASSERT_TRUE(stranger.ok());
    struct Case {
        std::string name, signature, error;
    };
    const Case cases[] = {
        {"an old build offered as new", signed_as("2.9.0"),
         "refused release 2.11.0: it is signed as version 2.9.0, not as the 2.11.0 the manifest offers"},
        {"the running build offered as new", signed_as("2.10.1"),
         "refused release 2.11.0: it is signed as version 2.10.1, not as the 2.11.0 the manifest offers"},
        {"another platform's build", signed_as("2.11.0", "windows-x86_64"),
         "refused release 2.11.0: it is signed for \"windows-x86_64\", not for linux-x86_64"},
        {"another signed file", keys.sign(kNewBuild, false, "release"),
         "refused release 2.11.0: its signed comment \"release\" does not name a release (\"quillet <version> <platform>\")"},
        {"another product's release", keys.sign(kNewBuild, false, "quilt 2.11.0 linux-x86_64"),
         "refused release 2.11.0: its signed comment \"quilt 2.11.0 linux-x86_64\" does not name a release"},
        {"signed by another key", stranger.sign(kNewBuild, false, "quillet 2.11.0 linux-x86_64"),
         "the update's signature does not verify: signed with key"},
        {"malformed signature", "not a signature", "the update's malformed signature (expected the four lines of a minisign signature)"},
    };
    for (const auto& c : cases) {
        serve(manifest("2.11.0", kPackageUrl, c.signature), kNewBuild);
        transport.fetched.clear();
        auto offer = updater().check();
        ASSERT_FALSE(offer.ok()) << c.name;
        EXPECT_TRUE(offer.error().starts_with(c.error)) << c.name << ": " << offer.error();
        EXPECT_TRUE(log.contains("warn: Update check failed: " + offer.error())) << c.name;
        // Each refusal comes from check() before the package is fetched, so only the manifest
        // address appears.
        EXPECT_EQ(transport.fetched, std::vector<std::string>{kManifestUrl}) << c.name;
        // A refused check leaves no offer, so install fails as well.
        EXPECT_FALSE(updater().download_and_install().ok()) << c.name;
    }
    expect_running_build_untouched();
}

// The check the views make when the settings window is shown: an unreachable
// release host is a debug record, any other failure still a warning.
TEST_F(UpdaterTest, AQuietCheckThatCannotReachTheHostIsADebugRecord) {
    // Captures from debug level up, so the quiet check's debug record is seen; exactly three
    // records result.
    LogCapture all(spdlog::level::debug);
    transport.failures[kManifestUrl] = "Connection refused";
    // When the host cannot be reached, the quiet and normal checks differ only in their log level.
    ASSERT_FALSE(updater().check(true).ok());
    ASSERT_FALSE(updater().check(false).ok());
    transport.failures.clear();
    transport.bodies[kManifestUrl] = "<html>rate limited</html>";
    // A reachable host with a bad answer gives a warning even in a quiet check.
    ASSERT_FALSE(updater().check(true).ok());
    auto lines = all.lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "debug: Quiet update check failed: could not fetch the update manifest: Connection refused");
    EXPECT_EQ(lines[1], "warn: Update check failed: could not fetch the update manifest: Connection refused");
    EXPECT_TRUE(lines[2].starts_with("warn: Update check failed: the update manifest is not JSON")) << lines[2];

    CommandCatalogue catalogue;
    // The restart callback is not used here.
    updater().add_commands(catalogue, [] { return ok_status(); });
    transport.failures[kManifestUrl] = "Connection refused";
    // The command's "quiet" argument selects the quiet check, as the debug record it leaves shows.
    EXPECT_FALSE(catalogue.dispatch("settings", "check_update", R"({"quiet": true})").ok());
    EXPECT_EQ(all.lines().back(), "debug: Quiet update check failed: could not fetch the update manifest: Connection refused");
}

TEST_F(UpdaterTest, PortableAndSystemInstalledCopiesAreNeverUpdated) {
    struct Case {
        InstallKind kind;
        bool folder_writable;
        const char* refusal;
    };
    for (const auto& c : {
             Case{InstallKind::SelfUpdating, false,
                  "Quillet's folder /opt/quillet is not writable: this copy is updated by the system's package manager"},
             Case{InstallKind::Portable, true, "updates are turned off in portable mode: a portable copy is replaced by hand"},
             // The package manager's copy is refused even where this user could write (root and /usr/bin).
             Case{InstallKind::PackageManaged, true, "this copy is updated by the system's package manager"},
         }) {
        // The value the fake reports when the folder is probed for writing.
        files.writable = c.folder_writable;
        // Built directly rather than through updater(), so each case gets its own install kind.
        Updater refusing({.built_in_key = keys.public_key_file(),
                          .current_version = "2.10.1",
                          .platform = "linux-x86_64",
                          .executable = kExe,
                          .install_kind = c.kind},
                         state, transport, files, events);
        // Refusals come before any network use: nothing is fetched and nothing on disk changes.
        auto offer = refusing.check();
        ASSERT_FALSE(offer.ok()) << install_kind_name(c.kind);
        EXPECT_EQ(offer.error(), c.refusal);
        EXPECT_TRUE(transport.fetched.empty());
        expect_running_build_untouched();
    }
}

TEST_F(UpdaterTest, InstallsTheVerifiedBuildInPlaceOfTheRunningOne) {
    ASSERT_TRUE(updater().check().ok());
    auto installed = updater().download_and_install();
    ASSERT_TRUE(installed.ok()) << installed.error();
    ASSERT_EQ(files.files.size(), 1u);
    EXPECT_EQ(files.files.at(kExe), kNewBuild);
    // The folder is probed twice across the check and the install. The build is then written under
    // the staged name and renamed over the executable in one step, and no other file calls happen.
    EXPECT_EQ(files.calls, (std::vector<std::string>{"writable /opt/quillet", "writable /opt/quillet", "write " + kStaged.string(),
                                                     "rename " + kStaged.string() + " " + kExe.string()}));
    EXPECT_EQ(transport.fetched, (std::vector<std::string>{kManifestUrl, kPackageUrl}));
    EXPECT_TRUE(log.contains("info: Installed Quillet 2.11.0 in place of 2.10.1"));

    // "Started" with the length, one "Progress" per chunk adding up to it, then "Finished".
    auto recorded = events.events();
    ASSERT_GE(recorded.size(), 3u);
    // 24 is kNewBuild's size, announced by the fake transport.
    EXPECT_EQ(recorded.front().payload.dump(), R"({"event":"Started","contentLength":24})");
    EXPECT_EQ(recorded.back().payload.dump(), R"({"event":"Finished"})");
    uint64_t total = 0;
    // Every record between the first and the last must be a download progress event, and their
    // chunk lengths must add up to the file size.
    for (size_t i = 1; i + 1 < recorded.size(); ++i) {
        EXPECT_EQ(recorded[i].event, "update-download");
        EXPECT_EQ(recorded[i].payload["event"], "Progress");
        total += recorded[i].payload["chunkLength"].get<uint64_t>();
    }
    EXPECT_EQ(total, kNewBuild.size());
}

TEST_F(UpdaterTest, APackageThatFailsItsChecksChangesNothingOnDisk) {
    struct Case {
        std::string name, package, download_failure, error;
        bool announce_length = true;
    };
    // "signeD" differs from the signed text only in the case of its last letter, so verification
    // fails on the bytes. Only the last case turns the announced size off.
    const Case cases[] = {
        {"tampered package", "new build 2.11.0, signeD", "",
         "the update's signature does not verify: the signature does not match the file"},
        {"truncated package", kNewBuild.substr(0, 10), "", "the update's signature does not verify: the signature does not match the file"},
        {"download cut short", kNewBuild, "the download ended after 10 of 24 bytes",
         "could not download the update: the download ended after 10 of 24 bytes"},
        {"stalled server", kNewBuild, "the server sent nothing for 30000 ms",
         "could not download the update: the server sent nothing for 30000 ms"},
        // Without an announced size nothing bounds the memory of an endless stream.
        {"no announced size", kNewBuild, "", "could not download the update: the server did not announce the file's size", false},
    };
    // One signature over the real build serves every case, so only the served package or the
    // transport behaviour differs.
    const std::string signature = signed_as("2.11.0");
    for (const auto& c : cases) {
        serve(manifest("2.11.0", kPackageUrl, signature), c.package);
        transport.announce_length = c.announce_length;
        // Failures and calls are reset for each case because the fixture and the updater persist
        // across iterations.
        transport.failures.clear();
        if (!c.download_failure.empty()) transport.failures[kPackageUrl] = c.download_failure;
        files.calls.clear();
        // The check succeeds in every case, because these faults appear only once the package is
        // downloaded.
        ASSERT_TRUE(updater().check().ok()) << c.name;
        auto installed = updater().download_and_install();
        ASSERT_FALSE(installed.ok()) << c.name;
        EXPECT_TRUE(installed.error().starts_with(c.error)) << c.name << ": " << installed.error();
        EXPECT_TRUE(log.contains("warn: Update install failed: " + installed.error())) << c.name;
        // Only folder probes may appear. Any write, rename or remove would mean the disk was
        // touched before the package passed its checks.
        for (const auto& call : files.calls) EXPECT_TRUE(call.starts_with("writable ")) << c.name << " touched the disk: " << call;
        expect_running_build_untouched();
    }
}

TEST_F(UpdaterTest, AnInterruptedInstallLeavesTheRunningBuild) {
    // Names the step the fake fails at: the write, partway through the write, or the rename.
    for (const char* step : {"write", "write-midway", "rename"}) {
        files.fail_at = step;
        ASSERT_TRUE(updater().check().ok());
        auto installed = updater().download_and_install();
        ASSERT_FALSE(installed.ok()) << step;
        expect_running_build_untouched();
        // In each case the last file call removes the staged copy.
        EXPECT_EQ(files.calls.back(), "remove " + kStaged.string()) << step;
    }
    // The step after a failed rename is a clean retry.
    files.fail_at.clear();
    // No new check is made: the offer survives a failed install, so install can run again
    // directly.
    ASSERT_TRUE(updater().download_and_install().ok());
    EXPECT_EQ(files.files.at(kExe), kNewBuild);
}

TEST_F(UpdaterTest, InstallNeedsAnOfferFromTheHostsOwnCheck) {
    // Without a prior check no offer is held.
    auto installed = updater().download_and_install();
    ASSERT_FALSE(installed.ok());
    EXPECT_EQ(installed.error(), "no update has been found to install");

    // A later check that finds nothing newer forgets the earlier offer.
    ASSERT_TRUE(updater().check().ok());
    // 2.10.1 equals the running version, so the next check finds nothing newer and drops the
    // earlier offer.
    serve(manifest("2.10.1", kPackageUrl, "s"), kNewBuild);
    ASSERT_TRUE(updater().check().ok());
    EXPECT_FALSE(updater().download_and_install().ok());
    expect_running_build_untouched();
}

TEST_F(UpdaterTest, AConfiguredKeyReplacesTheBuiltInOne) {
    MinisignKeys own_channel;
    ASSERT_TRUE(own_channel.ok());
    serve(manifest("2.11.0", kPackageUrl, own_channel.sign(kNewBuild, false, "quillet 2.11.0 linux-x86_64")), kNewBuild);
    auto refused = updater().check();
    ASSERT_FALSE(refused.ok()) << "the built-in key must refuse it";
    // No configured key is set yet, so the built-in key judges the signature and the key ids
    // differ.
    EXPECT_TRUE(refused.error().starts_with("the update's signature does not verify: signed with key")) << refused.error();

    auto config = state.config();
    // Given as Base64 of the whole public key file, one of the forms parse_minisign_key accepts.
    config.general.update_public_key = MinisignKeys::base64(own_channel.public_key_file());
    state.set_config(config);
    // The updater was built before the config changed, yet this check accepts the new key, so the
    // config is read on each check.
    ASSERT_TRUE(updater().check().ok());
    auto installed = updater().download_and_install();
    ASSERT_TRUE(installed.ok()) << installed.error();

    config.general.update_public_key = "not a key";
    state.set_config(config);
    // Restores the running build; the offer from the earlier check is still held.
    files.files[kExe] = kRunning;
    installed = updater().download_and_install();
    ASSERT_FALSE(installed.ok());
    // The key is read again at install time, and an unusable configured key fails the install with
    // its own error. "not a key" has its first space at offset 3.
    EXPECT_EQ(installed.error(), "the configured update key is unusable: not a minisign public key: Invalid symbol ' ', offset 3");
}

TEST_F(UpdaterTest, CommandsAnswerTheOfferAndNeverTakeAnAddressFromTheView) {
    CommandCatalogue catalogue;
    int restarts = 0;
    updater().add_commands(catalogue, [&] {
        ++restarts;
        return ok_status();
    });
    // check_update replies with the offer's version, notes and date under camel-case names.
    auto checked = catalogue.dispatch("settings", "check_update", "{}");
    ASSERT_TRUE(checked.ok()) << checked.error();
    EXPECT_EQ(checked.value().dump(), R"({"version":"2.11.0","notes":"Faster ink","pubDate":"2026-12-01T09:00:00Z"})");
    // An address in the arguments is ignored: the package comes from the manifest.
    auto installed = catalogue.dispatch("settings", "download_and_install_update", R"({"url": "https://evil.example/x"})");
    ASSERT_TRUE(installed.ok()) << installed.error();
    // Only the manifest and the package address from the manifest were fetched; the address in the
    // arguments never was.
    EXPECT_EQ(transport.fetched, (std::vector<std::string>{kManifestUrl, kPackageUrl}));
    ASSERT_TRUE(catalogue.dispatch("settings", "restart_app", "{}").ok());
    // restart_app runs the callback given to add_commands once.
    EXPECT_EQ(restarts, 1);

    serve(manifest("2.10.1", kPackageUrl, "s"), kNewBuild);
    auto none = catalogue.dispatch("settings", "check_update", "{}");
    ASSERT_TRUE(none.ok());
    // With nothing newer the reply is JSON null.
    EXPECT_TRUE(none.value().is_null());
}

TEST(UpdaterKey, TheBuiltInKeyIsTheReleaseKey) {
    // Both the key text's length and its id are fixed, so any change to the built-in key fails
    // here.
    EXPECT_EQ(std::string_view(kReleasePublicKey).size(), 152u);
    auto key = parse_minisign_key(kReleasePublicKey);
    ASSERT_TRUE(key.ok()) << key.error();
    EXPECT_EQ(key_id_text(key.value().key_id), "40F256AE2BD056CA");
}

}  // namespace
}  // namespace quillet
