// Reading a configuration under a memory limit (setrlimit in a forked child).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/config.hpp"

using namespace quillet;

namespace {

const char* kShortcuts = R"("shortcuts": {"toggleDrawing": "Ctrl+Shift+D", "clearDrawing": "Ctrl+Shift+C"})";

}  // namespace

// Reading costs memory in proportion to the file, whatever its shape: a long
// unknown key over many small values once took gigabytes for a 148 KB file.
TEST(ConfigParse, MemoryStaysProportionalToTheFile) {
    std::string text = std::string("{") + kShortcuts + ", \"" + std::string(16 << 10, 'k') + "\": [";
    for (int i = 0; i < (64 << 10); ++i) text += i ? ",0" : "0";
    text += "]}";
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Allow 256 MB beyond what the process already maps.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (256u << 20);
        rlimit r{limit, limit};
        setrlimit(RLIMIT_AS, &r);
        try {
            _exit(parse_app_config(text).ok() ? 0 : 1);
        } catch (const std::bad_alloc&) {
            _exit(2);
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not parsed, 2: out of memory";
}
