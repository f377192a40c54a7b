/*
 * Tests CommandGate and Shutdown. The gate counts commands through the passes enter hands out, and
 * after close it refuses new ones. Shutdown closes the gate and waits on the event loop, checking
 * every kCommandDrainPoll, until no command runs or kCommandDrainLimit has passed. It then frees
 * the confined cursor and hands the exit code to the end callback.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/shutdown.hpp"
#include "log_capture.hpp"
#include "platform/fake/fake_cursor_clip.hpp"
#include "platform/fake/fake_event_loop.hpp"

using namespace quillet;
using namespace std::chrono_literals;

namespace {

// enter gives an empty result once the gate is closed. Each pass counts in running() until it is
// released, and moving a pass moves that release with it.
TEST(CommandGateTest, CountsAdmittedCommandsAndRefusesNewOnesOnceClosed) {
    CommandGate gate;
    auto first = gate.enter();
    auto second = gate.enter();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(gate.running(), 2u);

    gate.close();
    EXPECT_FALSE(gate.enter()) << "a closed gate admits nothing";
    EXPECT_EQ(gate.running(), 2u) << "closing does not cut short what runs";

    // first.reset() destroys only the moved-from pass, which must not lower the count.
    auto moved = std::move(*first);
    first.reset();
    EXPECT_EQ(gate.running(), 2u) << "a moved pass is released once, by its new owner";
    { auto gone = std::move(moved); }
    second.reset();
    EXPECT_EQ(gate.running(), 0u);
}

// Each worker reads the flag before entering, and close() runs before the flag is set. So a pass
// won after a worker saw true would mean the gate admitted a command after closing. Each pass is
// dropped within its iteration, so nothing is left running after the join.
TEST(CommandGateTest, NoCommandIsAdmittedAfterCloseUnderContention) {
    CommandGate gate;
    std::atomic<bool> closed{false};
    std::atomic<int> admitted_after_close{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                bool was_closed = closed.load();
                auto pass = gate.enter();
                if (pass && was_closed) ++admitted_after_close;
            }
        });
    }
    std::this_thread::sleep_for(1ms);
    gate.close();
    closed = true;
    for (auto& w : workers) w.join();
    EXPECT_EQ(admitted_after_close.load(), 0);
    EXPECT_EQ(gate.running(), 0u);
}

class ShutdownTest : public ::testing::Test {
protected:
    // Each test starts with the cursor confined to a 1920x1080 rectangle.
    ShutdownTest() { confinement.set({0, 0, 1920, 1080}); }

    test_support::LogCapture logs;
    Trace trace;
    FakeEventLoop loop{trace};
    FakeCursorClip clip{trace};
    CursorConfinement confinement{clip};
    CommandGate gate;
    std::vector<int> ended;  // exit codes handed to the event loop
    // Ending is recorded rather than performed, so each test can check the exit code and when it
    // was handed over.
    Shutdown shutdown{gate, confinement, loop, [this](int code) { ended.push_back(code); }};
};

// With nothing running, request ends within the call, before any loop time passes.
TEST_F(ShutdownTest, WithNothingRunningFreesTheCursorAndEndsAtOnce) {
    clip.confined = PhysicalRect{0, 0, 1920, 1080};
    shutdown.request(0);
    EXPECT_TRUE(gate.closed());
    EXPECT_TRUE(trace.contains("release cursor"));
    EXPECT_FALSE(confinement.record());
    EXPECT_EQ(ended, std::vector<int>{0});
}

// The cursor is confined again while the command still runs, and the release just before the end
// must undo that too. pending() of 0 shows no drain poll is left on the loop.
TEST_F(ShutdownTest, LetsRunningCommandsFinishBeforeTheLoopEnds) {
    auto running = gate.enter();
    shutdown.request(0);
    EXPECT_FALSE(gate.enter()) << "no command is admitted once shutdown has begun";
    loop.advance(500ms);
    EXPECT_TRUE(ended.empty()) << "the loop keeps serving the running command";
    // The running command leaves click-through, which confines the cursor again.
    confinement.set({0, 0, 1920, 1080});
    confinement.apply();
    ASSERT_TRUE(clip.confined);
    running.reset();
    loop.advance(kCommandDrainPoll);
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_FALSE(clip.confined) << "the cursor is free when the loop ends";
    EXPECT_EQ(loop.pending(), 0u);
}

// The end comes exactly at kCommandDrainLimit, with the running count in the warning.
TEST_F(ShutdownTest, EndsWithoutACommandThatDoesNotFinishInTime) {
    auto stuck = gate.enter();
    shutdown.request(3);
    loop.advance(kCommandDrainLimit - kCommandDrainPoll);
    EXPECT_TRUE(ended.empty());
    loop.advance(kCommandDrainPoll);
    EXPECT_EQ(ended, std::vector<int>{3});
    EXPECT_TRUE(logs.contains("warn: Exiting with 1 commands still running"));
}

// The second request is ignored: the exit code stays 0, and the end comes once.
TEST_F(ShutdownTest, ASecondRequestChangesNothing) {
    auto running = gate.enter();
    shutdown.request(0);
    shutdown.request(1);
    running.reset();
    loop.advance(kCommandDrainLimit * 2);
    EXPECT_EQ(ended, std::vector<int>{0});
}

}  // namespace
