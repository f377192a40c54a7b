// The configuration file with the POSIX file store: its error texts, modes and
// owners, symbolic links, and saves from processes that are killed or race.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config_file_fixture.hpp"
#include "log_capture.hpp"
#include "platform/posix/file_store.hpp"

using namespace quillet;
using namespace quillet::test_support;
namespace fs = std::filesystem;

namespace {

// Runs body in a child process and returns its exit status (the body's result, or 99 when it threw).
int in_child(const std::function<int()>& body) {
    // The child runs body and leaves with _exit, so it never returns into the test framework's
    // copy of the parent's state.
    pid_t child = fork();
    if (child == 0) {
        // Stays 99 when body throws anything.
        int code = 99;
        try {
            code = body();
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child killed by a signal gives 128 plus its number, so SIGKILL (9) reads as 137 and never
    // as a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// Loading a directory falls back to defaults and logs the system's text with its errno, here
// EISDIR (21).
TEST_F(ConfigFile, LoadOfAFolderLogsTheSystemsText) {
    fs::create_directory(path());
    LogCapture logs;
    EXPECT_EQ(store.load(), default_config());
    EXPECT_EQ(logs.lines(), std::vector<std::string>{"warn: Config file unreadable (" + path().string() +
                                                     "), using defaults: Is a directory (os error 21)"});
}

TEST_F(ConfigFile, FailedSaveKeepsWhatIsThereAndLogs) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        std::string error;
    };
    for (const auto& c : std::vector<Case>{
             {"read_only_file",
              [](const fs::path& p) {
                  write_all(p, kValidFile);
                  // Owner and group may only read, so the save fails with EACCES (13).
                  fs::permissions(p, fs::perms::owner_read | fs::perms::group_read);
              },
              "Permission denied (os error 13)"},
             {"directory", [](const fs::path& p) { fs::create_directories(p / "keep"); }, "Is a directory (os error 21)"},
         }) {
        fs::remove_all(path());
        c.make(path());
        store.load();
        test_support::LogCapture logs;
        auto saved = store.save(default_config());
        ASSERT_FALSE(saved.ok()) << c.name;
        EXPECT_EQ(saved.error(), c.error) << c.name;
        EXPECT_EQ(logs.lines(), std::vector<std::string>{"warn: Failed to write config to " + path().string() + ": " + c.error}) << c.name;
        // Whatever the case made must still be there after the failed save.
        if (fs::is_regular_file(path())) {
            EXPECT_EQ(read_all(path()), kValidFile) << c.name;
        } else {
            EXPECT_TRUE(fs::exists(path() / "keep")) << c.name;
        }
        // A failed save must not leave its temporary file behind.
        EXPECT_TRUE(temporary_files().empty()) << c.name;
    }
}

// A write that fails half-way (here: the file size limit) removes its temporary file.
TEST_F(ConfigFile, AWriteThatFailsHalfWayLeavesThePreviousFile) {
    write_all(path(), kValidFile);
    // The file size limit and the ignored SIGXFSZ are set in a child so they never touch the test
    // process; with the signal ignored, a write past 100 bytes returns EFBIG (27) instead of
    // killing the child.
    int status = in_child([&] {
        rlimit limit{100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, SIG_IGN);
        auto saved = store.save(default_config());
        return !saved.ok() && saved.error() == "File too large (os error 27)" ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(read_all(path()), kValidFile);
    EXPECT_TRUE(temporary_files().empty());
}

TEST_F(ConfigFile, SaveWritesThroughASymlinkAndKeepsModeAndOwner) {
    struct Case {
        const char* name;
        bool through_link;
        fs::perms mode;
    };
    fs::create_directory(dir.path() / "real");
    const fs::path target = dir.path() / "real" / "target.json";
    for (const auto& c : {Case{"private_file", false, fs::perms::owner_read | fs::perms::owner_write},
                          Case{"group_readable_file", false, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read},
                          Case{"link_to_private_file", true, fs::perms::owner_read | fs::perms::owner_write}}) {
        fs::remove(path());
        fs::remove(target);
        const fs::path file = c.through_link ? target : path();
        write_all(file, kValidFile);
        fs::permissions(file, c.mode);
        // The link target is relative to the link's folder, and the save must keep the link and
        // its target text as they were.
        if (c.through_link) fs::create_symlink(fs::path("real") / "target.json", path());
        // Changing a file's owner to arbitrary ids needs root; otherwise the owner check is
        // skipped and only the mode is checked.
        bool as_root = geteuid() == 0;
        if (as_root) {
            ASSERT_EQ(chown(file.c_str(), 4321, 4322), 0);
        }

        AppConfig changed = default_config();
        changed.general.theme = ThemePreference::System;
        ASSERT_TRUE(store.save(changed).ok()) << c.name;

        EXPECT_EQ(fs::is_symlink(path()), c.through_link) << c.name;
        if (c.through_link) {
            EXPECT_EQ(fs::read_symlink(path()), fs::path("real") / "target.json");
        }
        EXPECT_EQ(read_all(file), config_file_text(changed)) << c.name;
        // The mode must come back exactly, group read included.
        EXPECT_EQ(fs::status(file).permissions(), c.mode) << c.name;
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        if (as_root) {
            EXPECT_EQ(std::make_pair(st.st_uid, st.st_gid), std::make_pair(uid_t(4321), gid_t(4322))) << c.name;
        }
        EXPECT_EQ(store.load(), changed) << c.name;
    }
}

// A save killed at any moment leaves either the old or the new file, whole.
TEST_F(ConfigFile, SurvivesTheProcessBeingKilledMidSave) {
    AppConfig big = default_config();
    // 4 MiB of locale text makes each save take long enough to be killed part-way.
    big.general.locale = std::string(4 << 20, 'x');  // long enough that a write takes a while
    ASSERT_TRUE(store.save(default_config()).ok());
    // A fixed seed makes the kill delays, 2 to 40 ms, the same on every run.
    std::mt19937 rng(7);
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child saves the large and the default record in turn until it is killed.
            for (int i = 0;; ++i) discard(store.save(i % 2 ? big : default_config()), "the parent only reads the file");
        }
        usleep(std::uniform_int_distribution<int>(2000, 40000)(rng));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        auto text = read_all(path());
        auto parsed = parse_app_config(text);
        // Every round the file must parse, whichever record it holds.
        ASSERT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error() << " (" << text.size() << " bytes)";
    }
}

// Two processes saving different records while this one reads: every read
// finds one of the two records whole, and no temporary file stays behind.
TEST_F(ConfigFile, ConcurrentSavesFromTwoProcessesNeverMix) {
    AppConfig records[2] = {default_config(), default_config()};
    // The records differ in length (64 KiB and 32 KiB) and in theme, so their file texts differ
    // and a mixed file matches neither.
    records[0].general.locale = std::string(64 << 10, 'a');  // long enough that writes overlap
    records[1].general.locale = std::string(32 << 10, 'b');
    records[1].general.theme = ThemePreference::Light;
    ASSERT_TRUE(store.save(records[0]).ok());
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        if (writers[w] == 0) {
            // Each writer builds its own file store and ConfigStore, as a separate process of the
            // app would.
            PosixFileStore own_files;
            ConfigStore own(path(), own_files);
            int failures = 0;
            // 400 saves each; the child exits with 1 if any save failed.
            for (int i = 0; i < 400; ++i) failures += !own.save(records[w]).ok();
            _exit(failures == 0 ? 0 : 1);
        }
    }
    int reads = 0, bad = 0, running = 2;
    int status[2] = {-1, -1};
    std::string first_bad;
    // Reads go on until both writers are reaped; WNOHANG polls without blocking, and a status
    // stays -1 until its writer is collected.
    while (running > 0) {
        for (int w = 0; w < 2; ++w)
            if (status[w] == -1 && waitpid(writers[w], &status[w], WNOHANG) == writers[w]) --running;
        auto text = read_all(path());
        ++reads;
        // Each read must equal one record's complete file text exactly.
        if (text != config_file_text(records[0]) && text != config_file_text(records[1])) {
            if (bad++ == 0) first_bad = text.substr(0, 80) + "... (" + std::to_string(text.size()) + " bytes)";
        }
    }
    EXPECT_EQ(status[0], 0);
    EXPECT_EQ(status[1], 0);
    EXPECT_EQ(bad, 0) << "of " << reads << " reads; first: " << first_bad;
    // More than ten reads show that reading overlapped with the writers.
    EXPECT_GT(reads, 10);
    EXPECT_TRUE(temporary_files().empty());
}
