/*
 * Covers the command catalogue and the commands built on it. Dispatch decodes JSON arguments
 * before any body runs, and a handler that throws fails only its own call and is logged.
 * run_guarded keeps event handlers from stopping their caller. The config commands run over a
 * temporary config.json with recording events and effects, and are checked for normalising,
 * refusing, writing and broadcasting. The app commands cover the open_url prefix check and the
 * answers that depend on the install kind.
 */
#include <array>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/path_text.hpp"
#include "core/app_commands.hpp"
#include "core/config_commands.hpp"
#include "core/config_store.hpp"
#include "core/guarded.hpp"
#include "core/text_clip.hpp"
#include "concurrent_field_saves.hpp"
#include "log_capture.hpp"
#include "platform/fake/recording_events.hpp"
#include "os_file_store.hpp"
#include "temp_dir.hpp"

using namespace quillet;
using ::testing::ElementsAre;

namespace {

// Keeps every effect callback in call order, so tests can check which notifications a command made
// and with what.
class RecordingEffects : public ConfigEffects {
public:
    void general_saved(const GeneralConfig& g) override { general.push_back(g); }
    void locale_saved(bool chinese) override { locales.push_back(chinese); }
    void theme_applied(ThemePreference t) override { themes.push_back(t); }
    std::vector<GeneralConfig> general;
    std::vector<bool> locales;
    std::vector<ThemePreference> themes;
};

// Records each URL before failing, so a refused open still shows the opener was reached; a
// non-empty failure becomes the returned error.
class FakeOpener : public Opener {
public:
    Status open_url(const std::string& url) override {
        opened.push_back(url);
        if (!failure.empty()) return Error{failure};
        return ok_status();
    }
    std::vector<std::string> opened;
    std::string failure;
};

// The config commands over a temporary config.json.
class ConfigCommands : public ::testing::Test {
protected:
    // The deps hold pointers to fixture members. The catalogue is declared last and so destroyed
    // first, and its handlers never outlive what they point to.
    ConfigCommands() { add_config_commands(catalogue, ConfigCommandDeps{&state, &events, &store, {&effects}}); }
    std::filesystem::path file() const { return dir.path() / "config.json"; }
    // Arguments travel as JSON text, just as a view would send them, so decoding is exercised on
    // every call.
    Result<nlohmann::ordered_json> call(const std::string& name, const nlohmann::json& args) {
        return catalogue.dispatch("settings", name, args.dump());
    }
    std::vector<std::string> event_names() const {
        std::vector<std::string> out;
        for (auto& e : events.events()) out.push_back(e.event);
        return out;
    }

    test_support::TempDir dir;
    std::unique_ptr<FileStore> file_store = test_support::make_os_file_store();
    FileStore& files = *file_store;
    ConfigStore store{file(), files};
    AppState state;
    RecordingEvents events;
    RecordingEffects effects;
    CommandCatalogue catalogue;
};

}  // namespace

TEST(CommandDispatch, DecodingErrorsStopTheBodyFromRunning) {
    struct Case {
        const char* name;
        const char* args;
        const char* error;
    };
    CommandCatalogue catalogue;
    // Counts bodies that got past decoding; it must stay zero through all the bad cases.
    int ran = 0;
    catalogue.add("set_flag", [&](const CommandCall& c) -> Result<nlohmann::ordered_json> {
        c.args.required_bool("active");
        c.args.optional_u64("durationMs");
        ++ran;
        return nlohmann::ordered_json(nullptr);
    });
    // These cases show that null counts as missing, and that a negative or fractional number is
    // refused as a u64. Text that is not a JSON object, including malformed JSON, gets one
    // message.
    for (auto c : std::vector<Case>{
             {"nope", "{}", "Command nope not found"},
             {"set_flag", "{}", "command set_flag missing required key active"},
             {"set_flag", R"({"active": null})", "command set_flag missing required key active"},
             {"set_flag", R"({"active": "yes"})",
              "invalid args `active` for command `set_flag`: invalid type: string \"yes\", expected a boolean"},
             {"set_flag", R"({"active": true, "durationMs": -5})",
              "invalid args `durationMs` for command `set_flag`: invalid value: integer `-5`, expected u64"},
             {"set_flag", R"({"active": true, "durationMs": 1.5})",
              "invalid args `durationMs` for command `set_flag`: invalid type: floating point `1.5`, expected u64"},
             {"set_flag", "[true]", "invalid args for command `set_flag`: expected a JSON object"},
             {"set_flag", "{\"active\": tru", "invalid args for command `set_flag`: expected a JSON object"},
         }) {
        auto r = catalogue.dispatch("overlay", c.name, c.args);
        ASSERT_FALSE(r.ok()) << c.args;
        EXPECT_EQ(r.error(), c.error);
    }
    EXPECT_EQ(ran, 0);
    // Unknown extra keys are ignored, while empty argument text is refused and does not reach the
    // body.
    EXPECT_TRUE(catalogue.dispatch("overlay", "set_flag", R"({"active": true, "extra": [1]})").ok());
    EXPECT_FALSE(catalogue.dispatch("overlay", "set_flag", "").ok());
    EXPECT_EQ(ran, 1);
}

// A throw becomes "Command <name> failed: <what>", logged once as a warning. A 1000-byte message
// keeps its first 512 bytes, followed by "... (1000 bytes)". A thrown non-exception value reads
// "unknown exception", and a library exception keeps its own text.
TEST(CommandDispatch, AThrowingHandlerFailsItsCallAndIsLogged) {
    struct Case {
        const char* name;
        std::function<void()> body;
        std::string error;
    };
    for (const auto& c : std::vector<Case>{
             {"runtime_error", [] { throw std::runtime_error("boom"); }, "Command runtime_error failed: boom"},
             {"long_message", [] { throw std::runtime_error(std::string(1000, 'x')); },
              "Command long_message failed: " + std::string(512, 'x') + "... (1000 bytes)"},
             {"not_an_exception", [] { throw 42; }, "Command not_an_exception failed: unknown exception"},
             {"json_error", [] { nlohmann::json::parse("{").dump(); },
              "Command json_error failed: [json.exception.parse_error.101] parse error at line 1, column 2: syntax error "
              "while parsing object key - unexpected end of input; expected string literal"},
         }) {
        CommandCatalogue catalogue;
        // Capturing c by reference is fine because dispatch runs the handler within the same
        // iteration.
        catalogue.add(c.name, [&](const CommandCall&) -> Result<nlohmann::ordered_json> {
            c.body();
            return nlohmann::ordered_json(nullptr);
        });
        test_support::LogCapture logs;
        auto r = catalogue.dispatch("settings", c.name, "{}");
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error(), c.error);
        EXPECT_EQ(logs.lines(), std::vector<std::string>{"warn: " + c.error});
    }
}

// A throwing body is logged with the given event name and run_guarded returns. A body that does
// not throw runs once and logs nothing.
TEST(GuardedEvents, AThrowingHandlerIsLoggedAndTheCallerCarriesOn) {
    test_support::LogCapture logs;
    run_guarded("hotkey", [] { throw std::runtime_error("no window"); });
    run_guarded("window event", [] { throw 7; });
    int ran = 0;
    run_guarded("view event", [&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(logs.lines(), (std::vector<std::string>{"warn: Event handler hotkey failed: no window",
                                                      "warn: Event handler window event failed: unknown exception"}));
}

// The answer is the live record in the file's compact form. enableDragging is absent, while
// defaults such as a 15 snap step and the drawing shortcut are present.
TEST_F(ConfigCommands, GetConfigAnswersTheLiveRecord) {
    state.with_config([](AppConfig& c) { c.general.locale = "en"; });
    auto r = call("get_config", nlohmann::json::object());
    ASSERT_TRUE(r.ok());
    // One JSON shape everywhere: keys in declaration order, as in the file.
    EXPECT_EQ(r.value().dump(), config_compact_text(state.config()));
    EXPECT_EQ(r.value()["general"]["angleSnapStep"], 15.0);
    EXPECT_EQ(r.value()["shortcuts"]["toggleDrawing"], "Ctrl+Shift+D");
    EXPECT_FALSE(r.value()["general"].contains("enableDragging"));
}

TEST_F(ConfigCommands, SaveGeneralFieldNormalisesStoresWritesAndBroadcasts) {
    state.with_config([](AppConfig& c) { c.general.locale = "zh-CN"; });
    test_support::LogCapture logs;
    // angleSnapStep 0 is out of range and is stored as 15, as checked below; theme "system" maps
    // to ThemePreference::System.
    for (auto [key, value] : {std::pair<const char*, nlohmann::json>{"angleSnapStep", 0}, {"theme", "system"}}) {
        auto r = call("save_general_field", {{"key", key}, {"value", value}});
        ASSERT_TRUE(r.ok()) << key;
        EXPECT_EQ(r.value().dump(), R"({"ok":true})");
        EXPECT_TRUE(logs.contains(std::string("info: General field ") + key + " saved"));
    }
    EXPECT_EQ(state.config().general.angle_snap_step, 15.0);
    EXPECT_EQ(store.load().general.theme, ThemePreference::System);
    EXPECT_EQ(store.load().general.locale, std::optional<std::string>("zh-CN")) << "the other fields stay as stored";
    // Each save broadcasts config-changed once with the whole config and calls general_saved once,
    // so two saves give two of each.
    auto sent = events.events();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].event, "config-changed");
    EXPECT_EQ(sent[0].payload["general"]["angleSnapStep"], 15.0);
    EXPECT_EQ(sent[1].payload.dump(), config_compact_text(state.config()));
    ASSERT_EQ(effects.general.size(), 2u);
    EXPECT_EQ(effects.general[1].theme, ThemePreference::System);
}

// The update key is set by hand in config.json: no view may read it, replace it or erase it.
TEST_F(ConfigCommands, TheUpdateKeyStaysInTheFileOutOfTheViewsReach) {
    // The key is placed only in the live state; the first file write happens later, from another
    // field's save.
    const std::string kHandSet = "RWTKVtArrlbyQHGoGGbhtnukE/BFLio7IlGXKE+zE6YphBCyroXa2pga";
    state.with_config([&](AppConfig& c) { c.general.update_public_key = kHandSet; });

    auto read = call("get_config", nlohmann::json::object());
    ASSERT_TRUE(read.ok());
    EXPECT_FALSE(read.value()["general"].contains("updatePublicKey")) << read.value().dump();

    test_support::LogCapture logs;
    // The refusal is an ordinary answer with ok false and code not-writable rather than a failed
    // call. It is logged, leaves the live value as it was, and writes no file.
    auto planted =
        call("save_general_field", {{"key", "updatePublicKey"}, {"value", "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3"}});
    ASSERT_TRUE(planted.ok());
    EXPECT_EQ(planted.value().dump(), R"({"ok":false,"code":"not-writable","key":"updatePublicKey"})");
    EXPECT_TRUE(logs.contains("warn: Refused to save general field \"updatePublicKey\": only the file sets it"));
    EXPECT_EQ(state.config().general.update_public_key, kHandSet);
    EXPECT_FALSE(std::filesystem::exists(file()));

    // Saving theme writes the file with the hand-set key kept. The broadcast sent to the views
    // still leaves it out.
    ASSERT_TRUE(call("save_general_field", {{"key", "theme"}, {"value", "light"}}).ok());
    EXPECT_EQ(store.load().general.update_public_key, kHandSet) << "another field's save keeps it";
    ASSERT_EQ(events.events().size(), 1u);
    EXPECT_FALSE(events.events()[0].payload["general"].contains("updatePublicKey")) << events.events()[0].payload.dump();
}

TEST_F(ConfigCommands, RefusedFieldsAndInvalidArgumentsChangeNothing) {
    struct Case {
        nlohmann::json args;
        const char* code;  // the refusal answered, or nullptr for a failed call
    };
    // A missing key or value, or a non-string key, fails the call. A bad value, an unknown key or
    // a field owned by another command answers a refusal code and echoes the key.
    const Case cases[] = {
        {nlohmann::json::object(), nullptr},
        {{{"key", "theme"}}, nullptr},
        {{{"key", 7}, {"value", "dark"}}, nullptr},
        {{{"key", "theme"}, {"value", "blue"}}, "invalid-value"},
        {{{"key", "angleSnapStep"}, {"value", "15"}}, "invalid-value"},
        {{{"key", "lineWidths"}, {"value", {{"stroke", -1}}}}, "invalid-value"},
        {{{"key", "colour"}, {"value", "red"}}, "unknown-key"},
        {{{"key", "enableDragging"}, {"value", true}}, "not-writable"},
        {{{"key", "locale"}, {"value", "en"}}, "not-writable"},
    };
    for (const auto& c : cases) {
        auto r = call("save_general_field", c.args);
        if (!c.code) {
            EXPECT_FALSE(r.ok()) << c.args;
            continue;
        }
        ASSERT_TRUE(r.ok()) << c.args;
        EXPECT_EQ(r.value()["ok"], false) << c.args;
        EXPECT_EQ(r.value()["code"], c.code) << c.args;
        EXPECT_EQ(r.value()["key"], c.args["key"]) << c.args;
    }
    // The dedicated commands also fail on arguments of the wrong type, and the checks after them
    // prove no case changed state, file, events or effects.
    EXPECT_FALSE(call("save_line_widths", {{"lineWidths", "wide"}}).ok());
    EXPECT_FALSE(call("save_locale", {{"locale", 5}}).ok());
    EXPECT_EQ(state.config(), default_config());
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(events.events().empty());
    EXPECT_TRUE(effects.general.empty());
}

TEST_F(ConfigCommands, ConcurrentSavesOfDifferentFieldsBothSurvive) {
    constexpr int kRounds = 200;
    // Saves pairs of different fields at the same time for kRounds rounds; lost counts pairs where
    // one change went missing.
    auto saved = test_support::concurrent_field_saves(state, store, kRounds);
    EXPECT_EQ(saved.rounds, kRounds);
    EXPECT_EQ(saved.lost, 0) << "changes lost out of " << kRounds << " concurrent pairs";
}

TEST_F(ConfigCommands, SaveLineWidthsSnapsAndSkipsUnchangedValues) {
    test_support::LogCapture logs;
    // These widths equal the current ones, so the save is skipped: no file, no event and not even
    // a log line.
    ASSERT_TRUE(call("save_line_widths", {{"lineWidths", {{"stroke", 3}, {"highlighter", 3}, {"eraser", 3}, {"text", 3}}}}).ok());
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(events.events().empty());
    EXPECT_TRUE(logs.lines().empty());

    // A stroke of 4 comes back as 3, and keys left out keep their current values, giving {3, 8, 3,
    // 3}.
    ASSERT_TRUE(call("save_line_widths", {{"lineWidths", {{"stroke", 4}, {"highlighter", 8}}}}).ok());
    EXPECT_EQ(state.config().general.line_widths, (LineWidthsConfig{3, 8, 3, 3}));
    EXPECT_EQ(store.load().general.line_widths, (LineWidthsConfig{3, 8, 3, 3}));
    EXPECT_THAT(event_names(), ElementsAre("config-changed"));
    EXPECT_TRUE(logs.contains("info: Line widths saved"));
}

TEST_F(ConfigCommands, WriteAndBroadcastFailuresAreLoggedButTheCommandSucceeds) {
    ASSERT_TRUE(store.save(default_config()).ok());
    // Owner read only makes the write fail, unless the process can ignore permissions, which the
    // ASSERT below catches.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read);
    // The file store's own text for a read-only file ("Permission denied (os error 13)" on Linux).
    auto refused = files.replace(file(), "{}");
    ASSERT_FALSE(refused.ok());
    events.fail_with("webview gone");
    test_support::LogCapture logs;
    // Neither failure fails the command; the change is kept in memory and both failures are logged
    // as warnings.
    ASSERT_TRUE(call("save_line_widths", {{"lineWidths", {{"stroke", 5}}}}).ok());
    EXPECT_EQ(state.config().general.line_widths.stroke, 5u);
    EXPECT_TRUE(logs.contains("warn: Failed to write config to " + path_text(file()) + ": " + refused.error()));
    EXPECT_TRUE(logs.contains("warn: Failed to emit config-changed: webview gone"));
}

TEST_F(ConfigCommands, SaveLocaleSetsTheTrayLanguageWithoutBroadcasting) {
    struct Case {
        const char* locale;
        bool chinese;
    };
    // The tray turns Chinese only for tags starting with lowercase "zh": "zh" and "zh-CN" do,
    // while "ZH" and "z" do not. The file keeps each tag as given.
    for (auto [locale, chinese] : {Case{"zh-CN", true}, Case{"en", false}, Case{"z", false}, Case{"zh", true}, Case{"ZH", false}}) {
        test_support::LogCapture logs;
        ASSERT_TRUE(call("save_locale", {{"locale", locale}}).ok());
        EXPECT_EQ(state.tray_chinese.load(), chinese) << locale;
        EXPECT_EQ(effects.locales.back(), chinese);
        EXPECT_EQ(store.load().general.locale, std::optional<std::string>(locale));
        EXPECT_TRUE(logs.contains(std::string("info: Locale changed to ") + locale));
    }
    EXPECT_TRUE(events.events().empty());
}

TEST_F(ConfigCommands, SaveLocaleRefusesWhatIsNotALanguageTag) {
    // This valid tag is saved first, so the checks at the end prove no refused tag replaced it.
    ASSERT_TRUE(call("save_locale", {{"locale", "zh-Hant-TW"}}).ok());
    // Refused here are an empty tag and an underscore. So are a hyphen at either end or doubled, a
    // leading digit and a space. A ten-letter subtag, non-ASCII bytes, 40 letters and a 10 MiB (10
    // << 20) string are refused too.
    for (const std::string& locale : {std::string(""), std::string("en_US"), std::string("en-"), std::string("-en"), std::string("en--US"),
                                      std::string("1en"), std::string("en US"), std::string("en-toolongsub"),
                                      std::string("zh-\xe4\xb8\xad"), std::string(40, 'a'), std::string(10 << 20, 'z')}) {
        test_support::LogCapture logs;
        auto r = call("save_locale", {{"locale", locale}});
        ASSERT_FALSE(r.ok()) << locale.substr(0, 20);
        // The error quotes the tag through quote_clipped, so even the 10 MiB input gives a message
        // under 200 bytes, and nothing is logged.
        EXPECT_EQ(r.error(), "invalid locale " + quote_clipped(locale) + ": expected a language tag such as \"en\" or \"zh-CN\"");
        EXPECT_LT(r.error().size(), 200u);
        EXPECT_TRUE(logs.lines().empty());
    }
    EXPECT_EQ(state.config().general.locale, std::optional<std::string>("zh-Hant-TW"));
    EXPECT_EQ(store.load().general.locale, std::optional<std::string>("zh-Hant-TW"));
    EXPECT_TRUE(state.tray_chinese.load());
}

TEST_F(ConfigCommands, ApplyAppThemeOnlyNotifies) {
    // Only theme_applied is called and nothing is written; an unknown preference such as "sepia"
    // becomes Dark.
    ASSERT_TRUE(call("apply_app_theme", {{"preference", "light"}}).ok());
    ASSERT_TRUE(call("apply_app_theme", {{"preference", "sepia"}}).ok());
    EXPECT_THAT(effects.themes, ElementsAre(ThemePreference::Light, ThemePreference::Dark));
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST(OpenUrl, OnlyTheFourPrefixesReachTheOpener) {
    struct Case {
        const char* url;
        bool allowed;
    };
    FakeOpener opener;
    CommandCatalogue catalogue;
    add_app_commands(catalogue, opener, InstallKind::SelfUpdating);
    // Only URLs starting exactly with one of four prefixes pass. The match is case-sensitive and
    // https only. A site root needs its trailing slash, and a leading space or a longer host that
    // merely begins the same is refused.
    for (auto [url, allowed] :
         {Case{"https://github.com/quillet-app/quillet/issues", true}, Case{"https://apps.microsoft.com/detail/quillet", true},
          Case{"https://ko-fi.com/quillet", true}, Case{"https://quillet.app/", true}, Case{"HTTPS://GITHUB.COM/quillet", false},
          Case{"http://github.com/quillet", false}, Case{"https://github.com.evil.example/", false}, Case{"https://quillet.app", false},
          Case{"file:///etc/passwd", false}, Case{"", false}, Case{" https://quillet.app/", false}}) {
        opener.opened.clear();
        test_support::LogCapture logs;
        auto r = catalogue.dispatch("settings", "open_url", nlohmann::json{{"url", url}}.dump());
        EXPECT_EQ(r.ok(), allowed) << url;
        EXPECT_EQ(opener.opened.size(), allowed ? 1u : 0u) << url;
        // A refused URL answers "URL not allowed" and is logged in full while it is short.
        if (!allowed) {
            EXPECT_EQ(r.error(), "URL not allowed");
            EXPECT_TRUE(logs.contains(std::string("warn: Blocked open_url for untrusted URL: ") + url));
        }
    }
    test_support::LogCapture logs;
    // A 10 MiB URL is refused, and its log line keeps only the first 64 bytes plus the total size.
    std::string huge = "https://evil.example/" + std::string(10 << 20, 'a');
    EXPECT_FALSE(catalogue.dispatch("settings", "open_url", nlohmann::json{{"url", huge}}.dump()).ok());
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"warn: Blocked open_url for untrusted URL: " + huge.substr(0, 64) + "... (" +
                                                     std::to_string(huge.size()) + " bytes)"});
    // A permitted URL whose opening fails answers the opener's own error text.
    opener.failure = "no browser";
    auto r = catalogue.dispatch("settings", "open_url", R"({"url": "https://quillet.app/help"})");
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "no browser");
}

TEST(InstallKindCommands, AnswerTheKindTheyWereGiven) {
    struct Case {
        InstallKind kind;
        bool portable;
        bool package_managed;
    };
    FakeOpener opener;
    // The commands answer from the InstallKind given to add_app_commands; SelfUpdating is neither
    // portable nor package-managed.
    for (const auto& c : {Case{InstallKind::SelfUpdating, false, false}, Case{InstallKind::Portable, true, false},
                          Case{InstallKind::PackageManaged, false, true}}) {
        CommandCatalogue catalogue;
        add_app_commands(catalogue, opener, c.kind);
        EXPECT_EQ(catalogue.dispatch("settings", "is_portable", "{}").value(), nlohmann::ordered_json(c.portable));
        EXPECT_EQ(catalogue.dispatch("settings", "is_package_managed", "{}").value(), nlohmann::ordered_json(c.package_managed));
    }
}
