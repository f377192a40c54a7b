#pragma once
#include <atomic>
#include <chrono>
#include <string>

#include "platform/update_transport.hpp"

namespace quillet {

// Qt Network over HTTPS: one QNetworkAccessManager per fetch, driven by a
// local event loop on the calling thread. Redirects are followed only when the
// request's rule allows each new address; a fetch fails when no data has moved
// for `stall_timeout`, and when it outlasts the time its request allows
// however slowly the data trickles in. `extra_ca_file`, when not empty, names PEM certificates
// trusted beside the system's (the end-to-end tests' local release server).
class QtUpdateTransport : public UpdateTransport {
public:
    explicit QtUpdateTransport(std::chrono::milliseconds stall_timeout = std::chrono::seconds(30), std::string extra_ca_file = {})
        : stall_timeout_(stall_timeout), extra_ca_file_(std::move(extra_ca_file)) {}
    Result<std::string> fetch(const FetchRequest& request) override;

    // Called from any thread as Quillet ends: the fetches under way end within
    // a tenth of a second, and later ones at once, failing with "Quillet is shutting down".
    void cancel() { cancelled_ = true; }

private:
    std::chrono::milliseconds stall_timeout_;
    std::string extra_ca_file_;
    std::atomic<bool> cancelled_{false};
};

}  // namespace quillet
