// Which file the export's log tail comes from, with symbolic links among the
// decoys (created the POSIX way, so this file does not run on Windows).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "core/log_tail.hpp"
#include "temp_dir.hpp"

using namespace quillet;
namespace fs = std::filesystem;

namespace {

// 2025-03-07T10:20:30Z
const std::chrono::system_clock::time_point kNow{std::chrono::seconds(1741342830)};

// Binary mode keeps line endings as written; the temporary stream closes at the end of the
// statement.
void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Moves the modification time a year ahead, so this file is newer than any other the case wrote.
void make_newest(const fs::path& path) { fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::hours(24 * 365)); }

}  // namespace

// Each case adds one decoy, made the newest file, beside today's log. read_log_tail must still
// return today's text, so modification time alone never picks the file. Symbolic links, other
// names, logs dated after kNow and older dated logs are all passed over.
TEST(LogTailFiles, OnlyThePlainLogFilesOfTheProgramUpToToday) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& logs, const fs::path& outside)> decoy;
    };
    const Case cases[] = {
        {"a link to a secret, named as tomorrow's log",
         [](const fs::path& logs, const fs::path& outside) {
             // The link carries the next day's log name and its target is newest, so only refusing
             // links keeps the secret out.
             fs::create_symlink(outside / "secret", logs / "quillet.log.2025-03-08");
             make_newest(outside / "secret");
         }},
        {"a link to a secret under any other name",
         [](const fs::path& logs, const fs::path& outside) {
             fs::create_symlink(outside / "secret", logs / "zzz");
             make_newest(outside / "secret");
         }},
        {"a log dated in the future",
         [](const fs::path& logs, const fs::path&) {
             // A log dated after kNow must be skipped even though it is the newest file.
             write_file(logs / "quillet.log.2099-01-01", "junk\n");
             make_newest(logs / "quillet.log.2099-01-01");
         }},
        {"another file modified last",
         [](const fs::path& logs, const fs::path&) {
             write_file(logs / "notes.txt", "junk\n");
             make_newest(logs / "notes.txt");
         }},
        {"yesterday's log modified last",
         [](const fs::path& logs, const fs::path&) {
             // An older dated log gains nothing by being modified last.
             write_file(logs / "quillet.log.2025-03-06", "yesterday\n");
             make_newest(logs / "quillet.log.2025-03-06");
         }},
    };
    for (const auto& c : cases) {
        // A fresh temporary folder per case keeps one case's decoys out of the next.
        test_support::TempDir dir;
        auto logs = dir.path() / "logs";
        fs::create_directory(logs);
        // The secret lies outside the logs folder, reachable from it only through a decoy link.
        write_file(dir.path() / "secret", "password\n");
        write_file(logs / "quillet.log.2025-03-07", "today\n");
        c.decoy(logs, dir.path());
        EXPECT_EQ(read_log_tail(logs, kNow), "today\n") << c.name;
    }
}
