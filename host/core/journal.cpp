/*
 * Keeps a bounded log behind one mutex: record stamps and appends, append trims the oldest
 * entries, entries copies a snapshot.
 */
#include "journal.hpp"

#include <chrono>

namespace quillet {

void Journal::record(std::string category, std::string message, std::optional<nlohmann::json> detail) {
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    // A clock set before the epoch gives a negative count, which is stamped as 0 because the stamp
    // is unsigned.
    append({static_cast<uint64_t>(ms < 0 ? 0 : ms), "info", std::move(category), std::move(message), std::move(detail)});
}

void Journal::append(DiagnosticEvent event) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(event));
    while (entries_.size() > kCapacity) entries_.pop_front();
}

std::vector<DiagnosticEvent> Journal::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

}  // namespace quillet
