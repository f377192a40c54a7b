#pragma once
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/update_transport.hpp"

namespace quillet {

// Serves bodies from memory. A body is delivered in chunks of `chunk_bytes`
// after a "started" call with its length (or none when `announce_length` is
// false, which fails a fetch that requires one); a URL with a failure answers
// it instead. Every fetched URL is recorded.
class FakeUpdateTransport : public UpdateTransport {
public:
    Result<std::string> fetch(const FetchRequest& request) override {
        fetched.push_back(request.url);
        if (request.allowed) {
            if (auto allowed = request.allowed(request.url); !allowed) return Error{allowed.error()};
        }
        if (auto failure = failures.find(request.url); failure != failures.end()) return Error{failure->second};
        auto body = bodies.find(request.url);
        if (body == bodies.end()) return Error{"HTTP 404 Not Found"};
        const std::string& text = body->second;
        if (text.size() > request.max_bytes) return Error{"the file is larger than expected"};
        if (request.length_required && !announce_length) return Error{"the server did not announce the file's size"};
        if (request.on_started) request.on_started(announce_length ? std::optional<uint64_t>(text.size()) : std::nullopt);
        for (size_t at = 0; at < text.size(); at += chunk_bytes)
            if (request.on_chunk) request.on_chunk(std::min(chunk_bytes, text.size() - at));
        return text;
    }

    std::map<std::string, std::string> bodies;
    std::map<std::string, std::string> failures;
    size_t chunk_bytes = 4;
    bool announce_length = true;
    std::vector<std::string> fetched;
};

}  // namespace quillet
