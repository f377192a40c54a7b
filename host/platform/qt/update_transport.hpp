#pragma once
#include <chrono>

#include "platform/update_transport.hpp"

namespace quillet {

// Qt Network over HTTPS: one QNetworkAccessManager per fetch, driven by a
// local event loop on the calling thread. Redirects are followed only when the
// request's rule allows each new address; a fetch fails when no data has moved
// for `stall_timeout`.
class QtUpdateTransport : public UpdateTransport {
public:
    explicit QtUpdateTransport(std::chrono::milliseconds stall_timeout = std::chrono::seconds(30))
        : stall_timeout_(stall_timeout) {}
    Result<std::string> fetch(const FetchRequest& request) override;

private:
    std::chrono::milliseconds stall_timeout_;
};

}  // namespace quillet
