#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/single_instance_request.hpp"
#include "log_capture.hpp"
#include "overlay_fixture.hpp"

using namespace quillet;
using ::testing::ElementsAre;

namespace {

using SecondLaunchTest = test_support::OverlayFixture;

TEST_F(SecondLaunchTest, EachRequestIsJournalledAndTogglesDrawingWhateverItsText) {
    answer_second_launch(state, modes, "/home/me|/usr/bin/quillet");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Drawing);
    answer_second_launch(state, modes, "|--clear|--whiteboard");
    EXPECT_EQ(state.overlay_mode(), OverlayMode::Hidden);

    std::vector<std::string> journal;
    for (const auto& e : state.journal.entries()) journal.push_back(e.category + "/" + e.message + "/" + e.detail->dump());
    EXPECT_THAT(journal, ElementsAre("session/toggle drawing requested/{\"reason\":\"second-instance\"}",
                                     "session/toggle drawing requested/{\"reason\":\"second-instance\"}"));
}

TEST_F(SecondLaunchTest, ARequestIsLoggedOnOneLineWithItsControlCharactersWrittenOut) {
    test_support::LogCapture log;
    spdlog::default_logger()->set_level(spdlog::level::debug);
    answer_second_launch(state, modes, "/w|q|\x1b[2J\ninfo: forged");
    EXPECT_TRUE(log.contains("debug: Second launch request: /w|q|\\x1b[2J\\ninfo: forged")) << ::testing::PrintToString(log.lines());
}

}  // namespace
