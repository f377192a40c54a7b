// The Qt downloader against a local HTTP server: bodies and their progress,
// refused redirects, errors, truncation, a stalled, a trickling and an endless
// server. Plain HTTP is allowed here only; the product's rule takes HTTPS
// addresses only.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/update_manifest.hpp"
#include "platform/qt/update_transport.hpp"

namespace quillet {
namespace {

using namespace std::chrono_literals;

// Answers each connection with the handler for the request's path, on its own thread.
class LocalServer {
public:
    using Handler = std::function<void(int fd)>;

    // Port 0 lets the system choose a free loopback port, which getsockname reads back for url.
    // The acceptor thread starts only after listen.
    explicit LocalServer(std::map<std::string, Handler> routes) : routes_(std::move(routes)) {
        listen_fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(listen_fd_, 16);
        acceptor_ = std::thread([this] { accept_loop(); });
    }
    // stopping_ is set before the shutdown makes accept fail, so accept_loop ends. connections_ is
    // written only by the acceptor thread, so it is read only after that thread is joined. Each
    // handler must then finish, which stream handlers do once the client has gone.
    ~LocalServer() {
        stopping_ = true;
        ::shutdown(listen_fd_, SHUT_RDWR);
        ::close(listen_fd_);
        acceptor_.join();
        for (auto& t : connections_) t.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // False once the client has gone.
    static bool send_text(int fd, const std::string& text) {
        size_t done = 0;
        while (done < text.size()) {
            // MSG_NOSIGNAL turns a send to a closed connection into an error, not SIGPIPE. A
            // partial send resumes from done.
            ssize_t n = ::send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

private:
    void accept_loop() {
        while (!stopping_) {
            int fd = ::accept(listen_fd_, nullptr, nullptr);
            // accept fails once the destructor shuts the socket down.
            if (fd < 0) return;
            connections_.emplace_back([this, fd] { serve(fd); });
        }
    }
    // Reads until the blank line that ends the request head, or until the client closes. The path
    // is the text between the first two spaces, so "GET /ok HTTP/1.1" gives "/ok". serve closes
    // the socket after the handler returns.
    void serve(int fd) {
        std::string request;
        char buf[1024];
        while (request.find("\r\n\r\n") == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            request.append(buf, static_cast<size_t>(n));
        }
        // With no space at all, npos + 1 wraps to 0, so the whole request is taken as the path and
        // finds no route.
        auto start = request.find(' ') + 1;
        std::string path = request.substr(start, request.find(' ', start) - start);
        auto route = routes_.find(path);
        if (route != routes_.end())
            route->second(fd);
        else
            send_text(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::close(fd);
    }

    // Read by every connection thread, but never changed after construction.
    std::map<std::string, Handler> routes_;
    int listen_fd_ = -1;
    int port_ = 0;
    // Atomic, because the destructor writes it while the acceptor thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread acceptor_;
    std::vector<std::thread> connections_;
};

// 3000 bytes, matching the heads that announce 3000. /truncated and /stall announce 5000, so 2000
// bytes never arrive.
const std::string kBody(3000, 'q');

// serve closes the socket only after pause_before_close. For /stall, that 1500 ms of silence
// exceeds the transport's 500 ms stall limit.
LocalServer::Handler respond(std::string head, std::string body, std::chrono::milliseconds pause_before_close = 0ms) {
    return [=](int fd) {
        LocalServer::send_text(fd, head + "\r\n\r\n");
        // Two pieces, so that the body arrives in more than one chunk.
        LocalServer::send_text(fd, body.substr(0, body.size() / 2));
        std::this_thread::sleep_for(20ms);
        LocalServer::send_text(fd, body.substr(body.size() / 2));
        std::this_thread::sleep_for(pause_before_close);
    };
}

// The head, then `piece` again and again until the client goes or `pieces` were sent.
LocalServer::Handler stream(std::string head, std::string piece, std::chrono::milliseconds pause, size_t pieces = SIZE_MAX) {
    return [=](int fd) {
        // Stops as soon as a send fails, that is once the client has closed. The default of
        // SIZE_MAX pieces makes it endless.
        if (!LocalServer::send_text(fd, head + "\r\n\r\n")) return;
        for (size_t i = 0; i < pieces && LocalServer::send_text(fd, piece); ++i) std::this_thread::sleep_for(pause);
    };
}

// One chunk of chunked transfer encoding.
std::string chunk_of(const std::string& data) {
    char size[20];
    // The length in hex, as chunked encoding needs: 65536 bytes give "10000".
    std::snprintf(size, sizeof size, "%zx", data.size());
    return size + ("\r\n" + data + "\r\n");
}

// /endless sends this 64 KiB chunk over and over.
const std::string kEndlessChunk = chunk_of(std::string(64 * 1024, 'e'));

// result starts as an error until a fetch fills it. events holds "started <length or none>", then
// "chunk <bytes>" per chunk, in the order the callbacks ran.
struct Fetched {
    Result<std::string> result = Error{"not fetched"};
    std::vector<std::string> events;
};

class UpdateTransportTest : public ::testing::Test {
protected:
    // "bb8" is 3000 in hex, so /chunked sends kBody as one chunk and then the closing zero chunk.
    // /big is fetched with max_bytes 100. /redirect-home points to /ok on this server. /overlong
    // announces 3000 bytes, yet it is expected to deliver exactly kBody, so the transport stops at
    // the announced length. /redirect-away names localhost, which the rule refuses although it is
    // the same machine.
    UpdateTransportTest()
        : server({
              {"/ok", respond("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\nConnection: close", kBody)},
              {"/chunked",
               respond("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close", "bb8\r\n" + kBody + "\r\n0\r\n\r\n")},
              {"/truncated", respond("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close", kBody)},
              {"/stall", respond("HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close", kBody, 1500ms)},
              {"/big", respond("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\nConnection: close", kBody)},
              {"/error", respond("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 4\r\nConnection: close", "oops")},
              {"/redirect-home", respond("HTTP/1.1 302 Found\r\nLocation: /ok\r\nContent-Length: 0\r\nConnection: close", "")},
              // One byte every 20 ms: never a stall, and 4 s for the whole body.
              {"/trickle", stream("HTTP/1.1 200 OK\r\nContent-Length: 200\r\nConnection: close", "t", 20ms, 200)},
              // No length, and chunks for as long as the client reads.
              {"/endless", stream("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close", kEndlessChunk, 0ms)},
              // A length, then more bytes than it for as long as the client reads.
              {"/overlong", stream("HTTP/1.1 200 OK\r\nContent-Length: 3000\r\nConnection: close", kBody, 0ms)},
              // "localhost": another host than the one allowed.
              {"/redirect-away",
               respond("HTTP/1.1 302 Found\r\nLocation: http://localhost:1/ok\r\nContent-Length: 0\r\nConnection: close", "")},
          }) {}

    // Defaults to a 1 MiB cap, with no announced length required.
    Fetched fetch(const std::string& path, uint64_t max_bytes = 1 << 20, bool length_required = false) {
        return fetch_with(transport, path, [&](FetchRequest& r) {
            r.max_bytes = max_bytes;
            r.length_required = length_required;
        });
    }

    Fetched fetch_with(QtUpdateTransport& through, const std::string& path, const std::function<void(FetchRequest&)>& adjust) {
        Fetched out;
        FetchRequest request;
        request.url = server.url(path);
        request.max_bytes = 1 << 20;
        adjust(request);
        request.allowed = [](std::string_view url) { return check_release_url(url, {{"127.0.0.1"}, true}); };
        request.on_started = [&](std::optional<uint64_t> length) {
            out.events.push_back("started " + (length ? std::to_string(*length) : std::string("none")));
        };
        request.on_chunk = [&](uint64_t length) { out.events.push_back("chunk " + std::to_string(length)); };
        out.result = through.fetch(request);
        return out;
    }

    // Sums the byte counts after the 6-character "chunk " prefix.
    static uint64_t chunk_total(const Fetched& f) {
        uint64_t total = 0;
        for (const auto& e : f.events)
            if (e.starts_with("chunk ")) total += std::stoull(e.substr(6));
        return total;
    }

    LocalServer server;
    // The 500 ms is the stall limit, as the /stall error "sent nothing for 500 ms" shows.
    QtUpdateTransport transport{std::chrono::milliseconds(500)};
};

TEST_F(UpdateTransportTest, DeliversTheBodyWithItsLengthAndChunks) {
    // /chunked announces no length. /redirect-home reports /ok's length after the redirect.
    // /overlong ends at its announced 3000 bytes.
    for (const auto& [path, started] : {std::pair{"/ok", "started 3000"}, std::pair{"/chunked", "started none"},
                                        std::pair{"/redirect-home", "started 3000"}, std::pair{"/overlong", "started 3000"}}) {
        auto f = fetch(path);
        ASSERT_TRUE(f.result.ok()) << path << ": " << f.result.error();
        EXPECT_EQ(f.result.value(), kBody) << path;
        ASSERT_FALSE(f.events.empty()) << path;
        EXPECT_EQ(f.events.front(), started) << path;
        EXPECT_EQ(chunk_total(f), kBody.size()) << path;
    }
}

TEST_F(UpdateTransportTest, FailuresSayWhatWentWrong) {
    struct Case {
        std::string path;
        uint64_t max_bytes;
        std::string error;
    };
    // /truncated reports what arrived against what was announced. /stall ends at 500 ms, before
    // its 1500 ms pause is over. /big exceeds max_bytes 100 and names the announced size. /missing
    // has no route, so the server answers 404.
    const Case cases[] = {
        {"/truncated", 1 << 20, "the download ended after 3000 of 5000 bytes"},
        {"/stall", 1 << 20, "the server sent nothing for 500 ms"},
        {"/big", 100, "the file is larger than expected (3000 bytes)"},
        {"/error", 1 << 20, "HTTP status 500"},
        {"/missing", 1 << 20, "HTTP status 404"},
        {"/redirect-away", 1 << 20, "refused the update address http://localhost:1/ok: the host is not a release host of Quillet"},
    };
    for (const auto& c : cases) {
        auto f = fetch(c.path, c.max_bytes);
        ASSERT_FALSE(f.result.ok()) << c.path;
        EXPECT_EQ(f.result.error(), c.error) << c.path;
    }
}

// Bytes that keep coming slowly never trip the stall time-out: the time
// allowed for the whole transfer ends the fetch.
TEST_F(UpdateTransportTest, ATricklingServerIsCutOffAtTheTimeAllowed) {
    // A 60 s stall limit, so only the limit on the whole transfer can end the fetch.
    QtUpdateTransport patient{std::chrono::seconds(60)};
    auto f = fetch_with(patient, "/trickle", [](FetchRequest& r) {
        // At 1,000,000 bytes a second, 200 bytes add about 0.2 ms, so the limit is about 300 ms
        // against the trickle's 4 s.
        r.time_floor = 300ms;
        r.slowest_rate = 1'000'000;
    });
    ASSERT_FALSE(f.result.ok()) << "the whole trickle arrived";
    EXPECT_EQ(f.result.error(), "the transfer did not finish within 300 ms");
    // The fetch was cut before all 200 bytes arrived.
    EXPECT_LT(chunk_total(f), 200u);

    // The time allowed grows with the announced size: at 10 bytes a second the 200 bytes may take 20 s more.
    auto slow = fetch_with(patient, "/trickle", [](FetchRequest& r) {
        r.time_floor = 300ms;
        r.slowest_rate = 10;
    });
    ASSERT_TRUE(slow.result.ok()) << slow.result.error();
    EXPECT_EQ(slow.result.value(), std::string(200, 't'));
}

// An endless body: refused at its headers when a length is required, else cut
// at max_bytes; either way the fetch holds no more than that.
TEST_F(UpdateTransportTest, AnEndlessServerIsCutOffAtTheSizeAllowed) {
    // /endless is chunked with no Content-Length, so it is refused before any chunk is delivered.
    auto refused = fetch("/endless", 1 << 20, true);
    ASSERT_FALSE(refused.result.ok());
    EXPECT_EQ(refused.result.error(), "the server did not announce the file's size");
    EXPECT_EQ(chunk_total(refused), 0u);

    // With no length required, it reads until more than 1 MiB would be held.
    auto capped = fetch("/endless", 1 << 20);
    ASSERT_FALSE(capped.result.ok());
    EXPECT_EQ(capped.result.error(), "the file is larger than expected");
    EXPECT_LE(chunk_total(capped), 1u << 20);
}

TEST_F(UpdateTransportTest, CancellingEndsAFetchUnderWayAndRefusesLaterOnes) {
    for (const char* path : {"/stall", "/trickle"}) {
        // A new transport for each path, because a cancelled transport refuses every later fetch.
        QtUpdateTransport patient{std::chrono::seconds(60)};
        FetchRequest request;
        request.url = server.url(path);
        request.max_bytes = 1 << 20;
        request.allowed = [](std::string_view url) { return check_release_url(url, {{"127.0.0.1"}, true}); };
        bool started = false;
        request.on_started = [&](std::optional<uint64_t>) { started = true; };
        std::thread canceller;
        // The first chunk starts a thread that cancels the transport while the fetch is still
        // running. Later chunks start nothing, since the thread is then joinable. After that first
        // chunk, /stall goes silent and /trickle sends slowly, so only the cancel ends them before
        // the 60 s limits.
        request.on_chunk = [&](uint64_t) {
            if (!canceller.joinable()) canceller = std::thread([&] { patient.cancel(); });
        };
        auto result = patient.fetch(request);
        canceller.join();
        EXPECT_TRUE(started) << path;
        ASSERT_FALSE(result.ok()) << path;
        EXPECT_EQ(result.error(), "Quillet is shutting down") << path;
        // The same request again, on the cancelled transport.
        auto later = patient.fetch(request);
        ASSERT_FALSE(later.ok()) << path;
        EXPECT_EQ(later.error(), "Quillet is shutting down") << path;
    }
}

TEST_F(UpdateTransportTest, AnAddressTheRuleRefusesIsNeverRequested) {
    FetchRequest request;
    request.url = server.url("/ok");
    request.max_bytes = 1 << 20;
    // The product's rule: HTTPS only.
    request.allowed = [](std::string_view url) { return check_release_url(url, ReleaseHosts{{"127.0.0.1"}, false}); };
    auto result = transport.fetch(request);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "refused the update address " + server.url("/ok") + ": only HTTPS addresses are followed");
}

}  // namespace
}  // namespace quillet
