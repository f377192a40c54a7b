#pragma once
// A shared, ordered record of what the fakes were asked to do, so a test can
// check the order of window calls, events and confinement together.

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace quillet {

class Trace {
public:
    void add(std::string line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    bool contains(const std::string& line) const {
        auto all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    // Position of the first line equal to `line`, or -1.
    long index_of(const std::string& line) const {
        auto all = lines();
        auto it = std::find(all.begin(), all.end(), line);
        return it == all.end() ? -1 : static_cast<long>(it - all.begin());
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

}  // namespace quillet
