#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/hotkey_text.hpp"

using namespace quillet;

// Every binding the settings view's recorder can produce (the fixture the
// view's own tests check the recorder against) must be a binding the parser
// accepts, and must read back to the same key name.
TEST(RecordedHotkeys, ParserAcceptsEveryRecordedBinding) {
    std::ifstream file(QUILLET_FIXTURES_DIR "/recorded-hotkeys.json");
    ASSERT_TRUE(file.is_open());
    auto fixture = nlohmann::json::parse(file);
    const auto& recorded = fixture.at("recorded");
    ASSERT_FALSE(recorded.empty());
    for (const auto& row : recorded) {
        auto binding = row.at("binding").get<std::string>();
        auto parsed = parse_hotkey(binding);
        ASSERT_TRUE(parsed.ok()) << row.at("name").get<std::string>() << ": " << binding << ": " << parsed.error();
        // The key's canonical name is the last part the recorder wrote ("Ctrl++" ends in the plus key).
        auto key = binding.back() == '+' ? std::string("+") : binding.substr(binding.rfind('+') + 1);
        EXPECT_EQ(key_name(parsed.value().key), key) << binding;
    }
}
