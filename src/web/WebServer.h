#pragma once

#include "web/LiveFeed.h"
#include "web/RequestGuard.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvane::web {

// The browser view's HTTP server, on Boost.Beast. It runs on a thread of its
// own (the network) plus one worker for file work (listings, overviews,
// exports); no thread of a recorder or of the window ever waits for it:
// publish() and setStatus() only post a copy to the network thread.
//
// Read-only: GET and HEAD, nothing else. Every request passes guardRequest()
// first; paths name files under the data folder only. A connection that does
// not send its request head within the time allowed, or sends more than the
// head limit, is closed; connections past the limit are closed at once. A
// viewer of the live stream that cannot keep up is dropped and, when it
// comes back with the number of its last event, given what it missed.
class WebServer
{
public:
    struct Config
    {
        QString address = QStringLiteral("127.0.0.1");
        int port = 0;              // 0: any free port (port() tells)
        std::string token;         // empty: no token asked (this computer only)
        QString dataFolder;        // recordings are listed and served from here
        std::vector<std::string> hostNames; // further names Host may carry (this machine's)
        int maxConnections = 64;
        int maxViewers = 32;
        std::size_t headLimit = 8 * 1024;
        int headTimeoutMs = 10000;
        std::size_t viewerBacklogBytes = 8 * 1024 * 1024;
    };
    struct Counters
    {
        std::atomic<std::uint64_t> requests{0};
        std::atomic<std::uint64_t> refused{0};     // answered 4xx by the guard or the routes
        std::atomic<std::uint64_t> turnedAway{0};  // connections closed at the limit
        std::atomic<std::uint64_t> viewersDropped{0};
    };

    explicit WebServer(Config config);
    ~WebServer();
    WebServer(const WebServer &) = delete;
    WebServer &operator=(const WebServer &) = delete;

    // Binds and starts the threads; false with a one-line reason.
    bool start(QString *error);
    void stop();
    int port() const;
    const Config &config() const;
    const Counters &counters() const;

    // From any thread: a batch of readings for the live stream, and the
    // latest state of a recorder.
    void publish(ReadingBatch batch);
    void setStatus(int recorder, RecorderStatus status);

    struct Impl;

private:
    std::shared_ptr<Impl> m_impl;
};

} // namespace zelvane::web
