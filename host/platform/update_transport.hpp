#pragma once
// Fetching the updater's files (the release manifest and the package) over the network.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace quillet {

struct FetchRequest {
    std::string url;
    // The largest body accepted; a longer one fails the fetch.
    uint64_t max_bytes = 0;
    // The body must announce its length (which then caps it); one that does not fails the fetch.
    bool length_required = false;
    // The whole fetch must end within `time_floor` plus the time its size
    // takes at `slowest_rate` bytes a second. The size counts once the headers
    // have arrived: the announced length, or max_bytes when none is announced.
    std::chrono::milliseconds time_floor = std::chrono::seconds(60);
    uint64_t slowest_rate = 32 * 1024;
    // Asked for the first address and for every redirect before it is followed;
    // a failure ends the fetch with that error.
    std::function<Status(std::string_view url)> allowed;
    // When the body starts to arrive: its announced length, if any.
    std::function<void(std::optional<uint64_t> content_length)> on_started;
    // For each piece of the body that arrived: its length.
    std::function<void(uint64_t chunk_length)> on_chunk;

    // The time the whole fetch may take for a body of `size` bytes.
    std::chrono::milliseconds time_allowed(uint64_t size) const {
        uint64_t rate = slowest_rate == 0 ? 1 : slowest_rate;
        return time_floor + std::chrono::milliseconds(size / rate * 1000 + size % rate * 1000 / rate);
    }
};

class UpdateTransport {
public:
    virtual ~UpdateTransport() = default;
    // Called from a command's worker thread, never the event loop's; blocks
    // until the whole body has arrived and returns it. Fails on an HTTP error
    // status, a refused address, a body longer than max_bytes or than its
    // announced length, or shorter than that length, a missing length when one
    // is required, when no data arrives for the transport's stall time-out,
    // and when the fetch outlasts its time allowed. The callbacks run on the
    // calling thread.
    virtual Result<std::string> fetch(const FetchRequest& request) = 0;
};

}  // namespace quillet
