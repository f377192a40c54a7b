#pragma once
// The host's journal of recent events: the newest 500 records, oldest first.

#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace quillet {

struct DiagnosticEvent {
    uint64_t ts = 0;  // milliseconds since the Unix epoch
    std::string level;
    std::string category;
    std::string message;
    std::optional<nlohmann::json> detail;
};

class Journal {
public:
    static constexpr size_t kCapacity = 500;

    // A host record: level "info", stamped now. Safe from any thread.
    void record(std::string category, std::string message, std::optional<nlohmann::json> detail = std::nullopt);
    // Appends as given, dropping the oldest records beyond the capacity.
    void append(DiagnosticEvent event);
    std::vector<DiagnosticEvent> entries() const;

private:
    mutable std::mutex mutex_;
    std::deque<DiagnosticEvent> entries_;
};

}  // namespace quillet
