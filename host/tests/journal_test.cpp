/*
 * Checks that Journal keeps only its newest 500 entries, oldest first. It also checks that record
 * stamps a host entry at info level with a millisecond time no earlier than the call, keeping the
 * given category and detail.
 */
#include <gtest/gtest.h>

#include "core/journal.hpp"

using namespace quillet;

TEST(Journal, KeepsTheNewest500OldestFirst) {
    Journal journal;
    // 503 appends overflow the 500 by three, so messages 0 to 2 are dropped and "3" comes first.
    for (int i = 0; i < 503; ++i) journal.append({static_cast<uint64_t>(i), "info", "test", std::to_string(i), std::nullopt});
    auto entries = journal.entries();
    ASSERT_EQ(entries.size(), 500u);
    EXPECT_EQ(entries.front().message, "3");
    EXPECT_EQ(entries.back().message, "502");
}

TEST(Journal, HostRecordsAreInfoAndStampedNow) {
    Journal journal;
    auto before = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    journal.record("session", "toggle drawing requested", nlohmann::json{{"reason", "global-shortcut"}});
    auto e = journal.entries().at(0);
    EXPECT_EQ(e.level, "info");
    EXPECT_EQ(e.category, "session");
    EXPECT_GE(e.ts, static_cast<uint64_t>(before));
    EXPECT_EQ(e.detail, (nlohmann::json{{"reason", "global-shortcut"}}));
}
