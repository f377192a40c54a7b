/*
 * Tests the file store in a fresh temporary folder per test. It covers size-limited reads with
 * their outcomes and messages, replacement through a lock file that keeps attributes, refusal of
 * read-only files, and concurrent replacements that read back whole. It also checks exports that
 * create their own folders. After each test the folder's listing shows which files the store left
 * behind.
 */
#include "platform/win32/file_store.hpp"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace quillet::win32 {
namespace {

namespace fs = std::filesystem;

class Win32FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The test name and process id keep the folders of different tests and parallel runs
        // apart.
        dir_ = fs::temp_directory_path() / fmt_name();
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ec;
        // Attributes are reset first so that read-only or hidden files do not block removal.
        for (auto& entry : fs::recursive_directory_iterator(dir_, ec)) SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(dir_, ec);
    }

    static std::string fmt_name() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        return std::string("quillet-") + info->name() + "-" + std::to_string(GetCurrentProcessId());
    }

    // Binary mode keeps bytes as written, so sizes match the text exactly.
    void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string content(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::set<std::string> names() {
        std::set<std::string> out;
        // Only the folder's top level, by file name.
        for (auto& entry : fs::directory_iterator(dir_)) out.insert(entry.path().filename().string());
        return out;
    }

    fs::path dir_;
    Win32FileStore store_;
};

TEST_F(Win32FileStoreTest, ReadsWithinTheLimitAndTellsWhyNot) {
    write(dir_ / "ten.json", "0123456789");
    fs::create_directory(dir_ / "folder");
    struct Case {
        const char* name;
        size_t limit;
        FileRead::Outcome outcome;
        std::string text;
        std::string error;  // the system's message, then this
    };
    // Errors from the system are checked only by their code suffix, since the message text is the
    // system's: 2 for a missing file, 3 for a missing folder, 5 for reading a folder.
    const Case cases[] = {
        {"ten.json", 10, FileRead::Outcome::Read, "0123456789", ""},
        {"ten.json", 9, FileRead::Outcome::TooLarge, "", "the file has 10 bytes, more than the limit of 9 bytes"},
        {"missing.json", 10, FileRead::Outcome::Missing, "", " (os error 2)"},
        {"no-folder/x.json", 10, FileRead::Outcome::Missing, "", " (os error 3)"},
        {"folder", 10, FileRead::Outcome::Failed, "", " (os error 5)"},
    };
    for (const auto& c : cases) {
        FileRead read = store_.read(dir_ / c.name, c.limit);
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        EXPECT_EQ(read.text, c.text) << c.name;
        // Such a case also needs the system's text in front of the suffix.
        if (c.error.starts_with(" (os error")) {
            EXPECT_TRUE(read.error.ends_with(c.error) && read.error.size() > c.error.size()) << c.name << ": " << read.error;
        } else {
            EXPECT_EQ(read.error, c.error) << c.name;
        }
    }
}

TEST_F(Win32FileStoreTest, ReplacesThroughALockFileAndLeavesNoTemporaryFile) {
    fs::path config = dir_ / "config.json";
    ASSERT_TRUE(store_.replace(config, "{\"a\":1}").ok());
    EXPECT_EQ(content(config), "{\"a\":1}");

    // An existing file keeps its attributes.
    ASSERT_TRUE(SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(store_.replace(config, "{\"a\":2}").ok());
    EXPECT_EQ(content(config), "{\"a\":2}");
    EXPECT_TRUE(GetFileAttributesW(config.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    // Only the lock file stays beside the target; no temporary file is left.
    EXPECT_EQ(names(), (std::set<std::string>{"config.json", "config.json.lock"}));
}

TEST_F(Win32FileStoreTest, RefusesAReadOnlyFileAndKeepsIt) {
    fs::path config = dir_ / "config.json";
    write(config, "old");
    ASSERT_TRUE(SetFileAttributesW(config.c_str(), FILE_ATTRIBUTE_READONLY));
    auto replaced = store_.replace(config, "new");
    ASSERT_FALSE(replaced.ok());
    // Replacement fails with access denied and leaves the old content in place.
    EXPECT_TRUE(replaced.error().ends_with(". (os error 5)")) << replaced.error();
    EXPECT_EQ(content(config), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"config.json", "config.json.lock"}));
}

TEST_F(Win32FileStoreTest, ConcurrentReplacementsNeverMix) {
    fs::path config = dir_ / "config.json";
    const std::string a(200000, 'a');
    const std::string b(150000, 'b');
    // Two writers of different lengths, 200,000 and 150,000 bytes, race 15 times each, so a mixed
    // file would show as a wrong size or mixed letters.
    auto writer = [&](const std::string& text) {
        for (int i = 0; i < 15; ++i) EXPECT_TRUE(store_.replace(config, text).ok());
    };
    std::thread first(writer, a);
    std::thread second(writer, b);
    // A reader sees the old or the new content, never a mix.
    for (int i = 0; i < 30; ++i) {
        FileRead read = store_.read(config, 1 << 20);
        // Reads that do not succeed, such as one before the first write lands, are skipped.
        if (read.outcome != FileRead::Outcome::Read) continue;
        EXPECT_TRUE(read.text == a || read.text == b) << "read " << read.text.size() << " bytes";
    }
    first.join();
    second.join();
    std::string last = content(config);
    EXPECT_TRUE(last == a || last == b);
    EXPECT_EQ(names(), (std::set<std::string>{"config.json", "config.json.lock"}));
}

TEST_F(Win32FileStoreTest, ExportCreatesItsFolderAndReplacesAnEarlierExport) {
    fs::path out = dir_ / "exports" / "deeper" / "diagnostics.json";
    ASSERT_TRUE(store_.write_export(out, "first").ok());
    ASSERT_TRUE(store_.write_export(out, "second").ok());
    EXPECT_EQ(content(out), "second");
    // Exactly one file in the folder: the second export replaced the first without leaving
    // anything beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(out.parent_path()), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace quillet::win32
