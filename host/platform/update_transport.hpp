#pragma once
// Fetching the updater's files (the release manifest and the package) over the network.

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
    // Asked for the first address and for every redirect before it is followed;
    // a failure ends the fetch with that error.
    std::function<Status(std::string_view url)> allowed;
    // When the body starts to arrive: its announced length, if any.
    std::function<void(std::optional<uint64_t> content_length)> on_started;
    // For each piece of the body that arrived: its length.
    std::function<void(uint64_t chunk_length)> on_chunk;
};

class UpdateTransport {
public:
    virtual ~UpdateTransport() = default;
    // Called from a command's worker thread, never the event loop's; blocks
    // until the whole body has arrived and returns it. Fails on an HTTP error
    // status, a refused address, a body longer than max_bytes or shorter than
    // its announced length, and when no data arrives for the transport's
    // stall time-out. The callbacks run on the calling thread.
    virtual Result<std::string> fetch(const FetchRequest& request) = 0;
};

}  // namespace quillet
