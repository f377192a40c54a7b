#pragma once
// Test double for CustomKeybindings: GNOME's list and entries in memory.

#include <map>
#include <optional>

#include "platform/custom_keybindings.hpp"

namespace quillet {

class FakeCustomKeybindings : public CustomKeybindings {
public:
    std::vector<std::string> list;
    std::map<std::string, CustomKeybinding> entries;  // by path; an erased entry is gone
    std::optional<std::string> read_error;
    int list_writes = 0;

    Result<std::vector<std::string>> paths() override {
        if (read_error) return Error{*read_error};
        return list;
    }
    Status set_paths(const std::vector<std::string>& paths) override {
        list = paths;
        ++list_writes;
        return ok_status();
    }
    Status write(const CustomKeybinding& entry) override {
        entries[entry.path] = entry;
        return ok_status();
    }
    Status erase(const std::string& path) override {
        entries.erase(path);
        return ok_status();
    }
};

}  // namespace quillet
