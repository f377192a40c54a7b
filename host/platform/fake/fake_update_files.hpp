#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/update_files.hpp"

namespace quillet {

// Files in memory. `fail_at` names the step that fails ("write", "write-midway",
// "rename", "remove"); a write that fails midway leaves half the bytes behind,
// as a full disk would. Every call is recorded as "step path".
class FakeUpdateFiles : public UpdateFiles {
public:
    bool writable_dir(const std::filesystem::path& dir) override {
        calls.push_back("writable " + dir.string());
        return writable;
    }
    Status write_executable(const std::filesystem::path& path, std::string_view bytes) override {
        calls.push_back("write " + path.string());
        if (fail_at == "write") return Error{"No space left on device (os error 28)"};
        if (fail_at == "write-midway") {
            files[path] = std::string(bytes.substr(0, bytes.size() / 2));
            return Error{"No space left on device (os error 28)"};
        }
        files[path] = std::string(bytes);
        return ok_status();
    }
    Status rename_over(const std::filesystem::path& from, const std::filesystem::path& to) override {
        calls.push_back("rename " + from.string() + " " + to.string());
        if (fail_at == "rename") return Error{"Permission denied (os error 13)"};
        auto it = files.find(from);
        if (it == files.end()) return Error{"No such file or directory (os error 2)"};
        files[to] = it->second;
        files.erase(it);
        return ok_status();
    }
    Status remove(const std::filesystem::path& path) override {
        calls.push_back("remove " + path.string());
        if (fail_at == "remove") return Error{"Permission denied (os error 13)"};
        files.erase(path);
        return ok_status();
    }

    bool writable = true;
    std::string fail_at;
    std::map<std::filesystem::path, std::string> files;
    std::vector<std::string> calls;
};

}  // namespace quillet
