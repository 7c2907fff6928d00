/*
 * Serves the browser view over HTTP with Boost.Beast. Impl owns the io_context that one network
 * thread runs, plus the acceptor, the disk and heartbeat timers, and the state that only that
 * thread touches. Each Session is one connection. It reads a request head, passes it through
 * guardRequest, routes it, and then answers from memory, streams a file, becomes a live-stream
 * viewer, or hands file work to a one-thread pool. Work done on the pool is always posted back to
 * the io_context before any reply is written. publish() and setStatus() post copies to the network
 * thread. stop() posts the closing of everything to that thread, joins both threads and then runs
 * the io_context once more to release what the worker handed back late.
 */
#include "web/WebServer.h"

#include "web/WebContent.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <array>
#include <charconv>
#include <chrono>
#include <map>
#include <set>
#include <thread>

// Registers the web_assets Qt resource so that the ":/web/" files can be opened. It is called from
// start() before the assets are read.
static void initWebAssets()
{
    Q_INIT_RESOURCE(web_assets);
}

namespace zelvane::web {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// Monotonic milliseconds, used for disk samples and feed timestamps, where only differences
// matter.
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Wall-clock milliseconds since the epoch, passed to stateJson for the state reply.
std::int64_t wallMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "en" when the browser puts English before Italian, else "it".
std::string pageLanguage(const std::string &acceptLanguage)
{
    // Worked example: "en-US,en;q=0.9,it;q=0.8" picks "en". Its first part has no q, so it counts
    // as 1 and no later part can beat it. Ties keep the earlier tag, because a later q must exceed
    // best by more than 1e-9.
    double best = -1;
    std::string chosen = "it";
    std::size_t at = 0;
    int order = 0;
    while (at < acceptLanguage.size()) {
        std::size_t end = acceptLanguage.find(',', at);
        if (end == std::string::npos)
            end = acceptLanguage.size();
        std::string part = acceptLanguage.substr(at, end - at);
        at = end + 1;
        ++order;
        double q = 1.0;
        const auto semi = part.find(';');
        if (semi != std::string::npos) {
            // Without "q=" after the semicolon, q stays 1.
            const auto qat = part.find("q=", semi);
            // from_chars, not atof: the program's locale may write 0,5.
            if (qat != std::string::npos
                && std::from_chars(part.data() + qat + 2, part.data() + part.size(), q).ec != std::errc())
                q = 0;
            // The tag is only the first two characters after the leading spaces, compared
            // case-sensitively, so "en-GB" counts as "en" but "EN" matches nothing.
            part = part.substr(0, semi);
        }
        part.erase(0, part.find_first_not_of(' '));
        const std::string tag = part.substr(0, 2);
        // A part whose q failed to parse was set to 0 above, so it can never be chosen.
        if ((tag == "it" || tag == "en") && q > best + 1e-9 && q > 0) {
            best = q;
            chosen = tag;
        }
    }
    return chosen;
}

// Returns the fully percent-decoded value of the named query item. It returns an empty string when
// the target has no '?' or no such item, so callers cannot tell an absent item from an empty one.
std::string queryValue(const std::string &target, const std::string &name)
{
    const auto q = target.find('?');
    if (q == std::string::npos)
        return {};
    const QUrlQuery query(QString::fromStdString(target.substr(q + 1)));
    return query.queryItemValue(QString::fromStdString(name), QUrl::FullyDecoded).toStdString();
}

// Reads one embedded asset. A missing resource yields empty bytes rather than an error.
QByteArray readAsset(const QString &name)
{
    QFile f(QStringLiteral(":/web/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class Session;

// Shared state of a running server. Every handler captures a shared_ptr to it, so it outlives any
// pending operation.
struct WebServer::Impl : std::enable_shared_from_this<WebServer::Impl>
{
    explicit Impl(Config c) : config(std::move(c)) {}

    Config config;
    AccessRule rule;
    Counters counters;
    // A concurrency hint of 1 matches the single network thread that runs it.
    net::io_context io{1};
    tcp::acceptor acceptor{io};
    net::steady_timer diskTimer{io};
    net::steady_timer heartbeat{io};
    std::thread thread;
    std::unique_ptr<net::thread_pool> workers;
    // Atomic because it is incremented on the network thread and decremented on the worker thread.
    std::atomic<int> pendingWork{0};
    int boundPort = 0;
    // Atomic because stop() writes it from the caller's thread while the accept handler reads it
    // on the network thread.
    std::atomic<bool> running{false};

    // Network thread only.
    LiveFeed feed;
    std::map<int, RecorderStatus> statuses;
    std::set<std::shared_ptr<Session>> viewers;
    // Weak, so this map does not keep a connection alive. The Session destructor removes its own
    // entry.
    std::map<Session *, std::weak_ptr<Session>> sessions; // every open connection, for stop()
    int connections = 0;
    DiskWatch disk;
    // Filled in start() before the network thread runs, and only read after that.
    std::map<std::string, std::pair<std::string, QByteArray>> assets; // name: type, bytes

    void accept();
    void watchDisk();
    void beat();
    void broadcast(const std::shared_ptr<const std::string> &text);
};

// One client connection. Its lifetime is held only by the shared_ptrs captured in its pending
// handlers, by the viewers set while it streams, and by work posted for it. It ends when the last
// of these goes.
class Session : public std::enable_shared_from_this<Session>
{
public:
    Session(tcp::socket socket, std::shared_ptr<WebServer::Impl> server)
        : m_stream(std::move(socket)), m_server(std::move(server))
    {
        // Counted here and uncounted in the destructor, so accept() can compare against
        // maxConnections.
        ++m_server->connections;
    }
    ~Session()
    {
        --m_server->connections;
        m_server->sessions.erase(this);
    }

    void run()
    {
        // Registered here and not in the constructor, because weak_from_this() is empty until a
        // shared_ptr owns the object.
        m_server->sessions[this] = weak_from_this();
        readHead();
    }

    // Live stream: queue an event; a viewer too far behind is dropped.
    void push(std::shared_ptr<const std::string> text)
    {
        // Bytes are counted on entry and subtracted only as writes complete. For example, with the
        // default 8 MiB backlog, a viewer holding 8 MiB unwritten is closed by the next event of
        // any size.
        m_queuedBytes += text->size();
        m_queue.push_back(std::move(text));
        if (m_queuedBytes > m_server->config.viewerBacklogBytes) {
            ++m_server->counters.viewersDropped;
            close();
            return;
        }
        writeNext();
    }

    void close()
    {
        // Idempotent. Handlers of operations cut short by the close arrive with errors and call
        // close() again, which then returns at once.
        if (m_closed)
            return;
        m_closed = true;
        // The shared_from_this() temporary keeps this object alive through the rest of the call,
        // even if the viewers set held its last owner.
        m_server->viewers.erase(shared_from_this());
        beast::error_code ec;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ec);
        m_stream.socket().close(ec);
    }

private:
    void readHead()
    {
        // A Beast request parser serves a single message, so each request gets a fresh one. Bytes
        // already read past the previous head stay in m_buffer for this one.
        m_parser.emplace();
        m_parser->header_limit(static_cast<std::uint32_t>(m_server->config.headLimit));
        // Bodies are never read (GET and HEAD have none, the rest get 405),
        // so a stated length is no reason to fail the head.
        m_parser->body_limit(boost::none);
        // The timeout covers the whole head, however slowly it arrives.
        m_stream.expires_after(std::chrono::milliseconds(m_server->config.headTimeoutMs));
        http::async_read_header(m_stream, m_buffer, *m_parser,
                                [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec)
    {
        if (ec) {
            // A head too long gets its status; a slow or broken one is just closed.
            if (ec == http::error::header_limit)
                sendStatus(431, "Request header too large", true);
            else
                close();
            return;
        }
        ++m_server->counters.requests;
        const auto &req = m_parser->get();
        RequestFacts facts;
        facts.method = std::string(req.method_string());
        facts.target = std::string(req.target());
        facts.host = std::string(req[http::field::host]);
        // Origin is filled only when the header is present, so an absent header is not mistaken
        // for an empty one.
        if (req.find(http::field::origin) != req.end())
            facts.origin = std::string(req[http::field::origin]);
        facts.cookie = std::string(req[http::field::cookie]);
        facts.authorization = std::string(req[http::field::authorization]);
        m_head = req.method() == http::verb::head;
        m_keepAlive = req.keep_alive();

        // guardRequest returns 0 to let the request through, otherwise the status to refuse with.
        // Every refusal closes the connection.
        const int refusal = guardRequest(m_server->rule, facts);
        if (refusal) {
            sendStatus(refusal, refusal == 401 ? "Token required" : refusal == 405 ? "Read only" : "Forbidden", true);
            return;
        }
        // GET and HEAD carry no body; one that says otherwise is not read.
        if (req.has_content_length() && req.payload_size().value_or(0) > 0) {
            sendStatus(413, "No body expected", true);
            return;
        }
        route(facts, std::string(req[http::field::accept_language]),
              std::string(req["Last-Event-ID"]));
    }

    void route(const RequestFacts &facts, const std::string &acceptLanguage, const std::string &lastEventId)
    {
        // The query is cut off before matching, so "/api/state?x=1" routes as "/api/state".
        const std::string path = facts.target.substr(0, facts.target.find('?'));
        if (path == "/") {
            // The link with the token: the token goes into a cookie, and
            // the address the user sees loses it.
            const std::string linked = queryValue(facts.target, "token");
            // A token in the link is acted on only when the server asks for one. A wrong token
            // still gets the redirect, but no cookie.
            if (!m_server->rule.token.empty() && !linked.empty()) {
                auto res = makeResponse(303, "text/plain; charset=utf-8", "");
                res->set(http::field::location, "/");
                if (sameSecret(linked, m_server->rule.token))
                    res->set(http::field::set_cookie, std::string(kTokenCookie) + "=" + linked
                                                          + "; Path=/; HttpOnly; SameSite=Strict");
                send(std::move(res));
                return;
            }
            // index.html is served only here, with @LANG@ replaced by "en" or "it" from
            // Accept-Language.
            const auto &page = m_server->assets["index.html"];
            QByteArray html = page.second;
            html.replace("@LANG@", QByteArray::fromStdString(pageLanguage(acceptLanguage)));
            send(makeResponse(200, page.first, html.toStdString()));
            return;
        }
        // Only single-segment paths such as "/app.js" can name an asset. Any path with a second
        // slash, including every /api route, goes on to the checks below.
        if (path.size() > 1 && path.find('/', 1) == std::string::npos) {
            const auto it = m_server->assets.find(path.substr(1));
            if (it != m_server->assets.end() && it->first != "index.html") {
                send(makeResponse(200, it->second.first, it->second.second.toStdString()));
                return;
            }
        }
        if (path == "/api/state") {
            send(makeResponse(200, "application/json",
                              stateJson(m_server->statuses, m_server->disk.reading(), wallMs()).toStdString()));
            return;
        }
        if (path == "/api/live") {
            // The Last-Event-ID header, which a reconnecting EventSource sends, takes precedence
            // over the "last" query item.
            std::string last = lastEventId.empty() ? queryValue(facts.target, "last") : lastEventId;
            std::optional<std::uint64_t> from;
            if (!last.empty()) {
                char *end = nullptr;
                const unsigned long long v = std::strtoull(last.c_str(), &end, 10);
                // Only an id made entirely of decimal digits is used. "12x" leaves `from` empty.
                if (end && *end == 0)
                    from = v;
            }
            startStream(from);
            return;
        }
        if (path == "/api/recordings") {
            const QString root = m_server->config.dataFolder;
            // The folder is copied into the job, which runs on the worker thread.
            work([root]() -> Result { return {200, "application/json", recordingsJson(root), {}}; });
            return;
        }
        // The first prefix that matches decides the route. The rest of the path is resolved inside
        // the data folder and must pass isDownloadable, or the reply is 404.
        for (const char *prefix : {"/api/overview/", "/api/events/", "/files/", "/export/csv/", "/export/edf/"}) {
            const std::string p(prefix);
            if (path.compare(0, p.size(), p) != 0)
                continue;
            const auto file = fileInDataFolder(m_server->config.dataFolder, path.substr(p.size()));
            if (!file || !isDownloadable(*file)) {
                sendStatus(404, "Not found", false);
                return;
            }
            const QString f = *file;
            if (p == "/api/overview/") {
                // atoi gives 0 for a missing or non-numeric "w", which the job turns into 600
                // columns. For example, w=5000 becomes 4000, and w=abc becomes 600.
                const int columns = std::clamp(std::atoi(queryValue(facts.target, "w").c_str()), 0, 4000);
                work([f, columns]() -> Result {
                    QString error;
                    QByteArray json = overviewJson(f, columns > 0 ? columns : 600, &error);
                    return json.isEmpty() ? Result{422, "text/plain; charset=utf-8", error.toUtf8(), {}}
                                          : Result{200, "application/json", json, {}};
                });
            } else if (p == "/api/events/") {
                const int channel = queryValue(facts.target, "channel") == "1" ? 1 : 0;
                const std::string sq = queryValue(facts.target, "squares");
                // A missing "squares" means 3. A value is clamped to 0 through 4, so "abc" gives 0
                // and "9" gives 4.
                const int squares = sq.empty() ? 3 : std::clamp(std::atoi(sq.c_str()), 0, 4);
                work([f, channel, squares]() -> Result {
                    QString error;
                    QByteArray json = eventsJson(f, channel, squares, 200, &error);
                    return json.isEmpty() ? Result{422, "text/plain; charset=utf-8", error.toUtf8(), {}}
                                          : Result{200, "application/json", json, {}};
                });
            } else if (p == "/files/") {
                // A plain download is opened right here on the network thread. No temporary folder
                // is involved.
                sendFile(f, f, nullptr);
            } else {
                const bool edf = p == "/export/edf/";
                work([f, edf]() -> Result {
                    // The temporary folder travels in the Result, so it exists until sendFile has
                    // opened the exported file.
                    auto dir = std::make_shared<QTemporaryDir>();
                    QString error;
                    const QString out = dir->isValid() ? exportInto(dir->path(), f, edf, &error) : QString();
                    if (out.isEmpty())
                        return {422, "text/plain; charset=utf-8", error.toUtf8(), {}};
                    return {200, edf ? "application/octet-stream" : "text/csv; charset=utf-8", out.toUtf8(), dir};
                });
            }
            return;
        }
        sendStatus(404, "Not found", false);
    }

    // What a worker job hands back. With `dir` set, the body is a file path to stream; otherwise
    // it is the reply text.
    struct Result
    {
        int status;
        std::string type;
        QByteArray body; // the text, or with `dir` the path of the file made there
        std::shared_ptr<QTemporaryDir> dir;
    };

    void work(std::function<Result()> job)
    {
        // Work beyond a few at a time is refused rather than queued without end.
        if (m_server->pendingWork.load() >= 8) {
            // The counter is checked before it is incremented, so at most 8 jobs run or wait at
            // once. Beyond that the client gets 503 with the connection kept open.
            sendStatus(503, "Busy", false);
            return;
        }
        ++m_server->pendingWork;
        auto self = shared_from_this();
        net::post(*m_server->workers, [self, job = std::move(job)]() mutable {
            Result r = job();
            // Decremented as soon as the job ends, before the reply is posted back, so a new job
            // can be taken while this reply is still being written.
            --self->m_server->pendingWork;
            // The connection is handed back whole: its last owner must be
            // the network thread, which alone touches what it holds.
            auto &io = self->m_server->io;
            net::post(io, [self = std::move(self), r = std::move(r)]() {
                if (r.dir) {
                    const QString path = QString::fromUtf8(r.body);
                    self->sendFile(path, path, r.dir);
                } else {
                    self->send(self->makeResponse(r.status, r.type, r.body.toStdString()));
                }
            });
        });
    }

    std::shared_ptr<http::response<http::string_body>> makeResponse(int status, const std::string &type,
                                                                    std::string body)
    {
        // 11 is HTTP/1.1.
        auto res = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(status), 11);
        res->set(http::field::server, "Zelvane");
        res->set(http::field::content_type, type);
        res->set(http::field::cache_control, "no-store");
        res->set("X-Content-Type-Options", "nosniff");
        res->set("X-Frame-Options", "DENY");
        res->set("Content-Security-Policy",
                 "default-src 'self'; img-src 'self' data:; style-src 'self'; script-src 'self'; "
                 "frame-ancestors 'none'");
        // The request's keep-alive choice, or false after sendStatus with closeAfter.
        res->keep_alive(m_keepAlive);
        res->body() = std::move(body);
        // prepare_payload sets Content-Length from the full body before HEAD clears it.
        res->prepare_payload();
        if (m_head)
            res->body().clear(); // the length stays the one a GET would give
        return res;
    }

    void sendStatus(int status, const char *text, bool closeAfter)
    {
        // Every status of 400 or more is counted, 503 included.
        if (status >= 400)
            ++m_server->counters.refused;
        if (closeAfter)
            m_keepAlive = false;
        auto res = makeResponse(status, "text/plain; charset=utf-8", std::string(text) + "\n");
        if (status == 401)
            res->set(http::field::www_authenticate, "Bearer");
        if (status == 405)
            res->set(http::field::allow, "GET, HEAD");
        send(std::move(res));
    }

    template <class Body>
    void send(std::shared_ptr<http::response<Body>> res)
    {
        // 60 seconds for the whole reply. The response is captured in the handler so it lives
        // until the write ends.
        m_stream.expires_after(std::chrono::seconds(60));
        const bool keep = res->keep_alive();
        http::async_write(m_stream, *res, [self = shared_from_this(), res, keep](beast::error_code ec, std::size_t) {
            if (ec)
                self->close();
            else if (!keep)
                self->linger();
            else
                self->readHead();
        });
    }

    // Closing with unread bytes from the client (the body of a refused POST)
    // would reset the connection and could lose the answer on its way: say
    // we are done sending, let a little more come in, then close.
    void linger()
    {
        beast::error_code ec;
        // Only the sending side is shut, so the client still receives everything already written.
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ec);
        if (ec) {
            close();
            return;
        }
        // One second in all, however slowly the rest trickles in.
        m_stream.expires_after(std::chrono::seconds(1));
        drain();
    }

    void drain()
    {
        // Reads in 4096-byte pieces until the client closes, an error occurs, the one-second timer
        // fires, or more than 64 KiB has come in. At full pieces that is the 17th read, since 16 ×
        // 4096 is exactly 65536 and does not exceed the limit.
        m_stream.async_read_some(net::buffer(m_drain), [self = shared_from_this()](beast::error_code e, std::size_t n) {
            self->m_drained += n;
            if (e || self->m_drained > 64 * 1024)
                self->close();
            else
                self->drain();
        });
    }

    void sendFile(const QString &path, const QString &nameFrom, std::shared_ptr<QTemporaryDir> dir)
    {
        http::file_body::value_type body;
        beast::error_code ec;
        // Scan mode opens the file for reading only.
        body.open(QFile::encodeName(path).constData(), beast::file_mode::scan, ec);
        // A temporary export is gone from the folder once open; the open file stays readable.
        dir.reset();
        if (ec) {
            sendStatus(404, "Not found", false);
            return;
        }
        const auto size = body.size();
        const QString name = QFileInfo(nameFrom).fileName();
        // filename* carries the UTF-8 name percent-encoded, so any file name survives the header.
        const std::string disposition =
            "attachment; filename*=UTF-8''" + QUrl::toPercentEncoding(name).toStdString();
        // The type is chosen by file-name extension, case-sensitively. Any other extension, and
        // every EDF export, is sent as octet-stream.
        const std::string type = name.endsWith(QStringLiteral(".csv")) ? "text/csv; charset=utf-8"
                                 : name.endsWith(QStringLiteral(".wav")) ? "audio/wav"
                                                                          : "application/octet-stream";
        if (m_head) {
            // HEAD gets the headers a GET would give, with Content-Length set by hand from the
            // opened file's size.
            auto res = std::make_shared<http::response<http::empty_body>>(http::status::ok, 11);
            res->set(http::field::content_type, type);
            res->set(http::field::content_disposition, disposition);
            res->set(http::field::content_length, std::to_string(size));
            res->keep_alive(m_keepAlive);
            send(std::move(res));
            return;
        }
        auto res = std::make_shared<http::response<http::file_body>>(http::status::ok, 11);
        res->set(http::field::server, "Zelvane");
        res->set(http::field::content_type, type);
        res->set(http::field::content_disposition, disposition);
        res->set(http::field::cache_control, "no-store");
        res->body() = std::move(body);
        res->keep_alive(m_keepAlive);
        res->prepare_payload();
        // A long file at a slow reader: the whole answer gets an hour.
        m_stream.expires_after(std::chrono::hours(1));
        const bool keep = res->keep_alive();
        http::async_write(m_stream, *res, [self = shared_from_this(), res, keep](beast::error_code e, std::size_t) {
            if (e)
                self->close();
            else if (!keep)
                self->linger();
            else
                self->readHead();
        });
    }

    void startStream(std::optional<std::uint64_t> from)
    {
        // Every viewer slot is checked before anything is sent. A refused viewer gets 503 and the
        // connection is closed.
        if (int(m_server->viewers.size()) >= m_server->config.maxViewers) {
            sendStatus(503, "Too many viewers", true);
            return;
        }
        // HEAD takes no viewer slot and gets headers only.
        if (m_head) {
            auto res = makeResponse(200, "text/event-stream", "");
            send(std::move(res));
            return;
        }
        m_server->viewers.insert(shared_from_this());
        // The head is written by hand rather than serialized by Beast, so it joins the same queue
        // as the events. It has no Content-Length, so the body lasts until the connection closes.
        // "retry: 1000" tells the browser's EventSource to reconnect after 1000 ms. No further
        // request is read on this connection.
        std::string head = "HTTP/1.1 200 OK\r\nServer: Zelvane\r\nContent-Type: text/event-stream\r\n"
                           "Cache-Control: no-store\r\nX-Content-Type-Options: nosniff\r\nConnection: close\r\n\r\n"
                           "retry: 1000\n\n";
        push(std::make_shared<const std::string>(std::move(head)));
        // Whatever feed.since returns for the given id is queued right after the head, before any
        // newer event.
        for (auto &text : m_server->feed.since(from))
            push(std::move(text));
    }

    void writeNext()
    {
        // Only one write is in flight at a time. Events pushed meanwhile wait in m_queue and are
        // picked up when the write completes.
        if (m_writing || m_queue.empty() || m_closed)
            return;
        m_writing = true;
        // 30 seconds per batch, so a viewer that stops reading is closed.
        m_stream.expires_after(std::chrono::seconds(30));
        // Events waiting are written together: one system call however many.
        m_sending.clear();
        m_buffers.clear();
        // At most 256 events per batch. m_sending holds them alive, since they are no longer in
        // m_queue while the write runs.
        while (!m_queue.empty() && m_buffers.size() < 256) {
            m_sending.push_back(m_queue.front());
            m_buffers.emplace_back(net::buffer(*m_queue.front()));
            m_queue.pop_front();
        }
        net::async_write(m_stream, m_buffers, [self = shared_from_this()](beast::error_code ec, std::size_t n) {
            self->m_writing = false;
            self->m_queuedBytes -= n;
            if (ec) {
                self->close();
                return;
            }
            self->writeNext();
        });
    }

    beast::tcp_stream m_stream;
    std::shared_ptr<WebServer::Impl> m_server;
    // The constructor argument caps the read buffer at 8192 bytes.
    beast::flat_buffer m_buffer{8192};
    std::optional<http::request_parser<http::empty_body>> m_parser;
    bool m_head = false;
    bool m_keepAlive = false;
    bool m_closed = false;
    bool m_writing = false;
    std::deque<std::shared_ptr<const std::string>> m_queue;
    std::vector<std::shared_ptr<const std::string>> m_sending;
    std::vector<net::const_buffer> m_buffers;
    std::size_t m_queuedBytes = 0;
    std::array<char, 4096> m_drain{};
    std::size_t m_drained = 0;
};

void WebServer::Impl::accept()
{
    // Each socket gets its own strand. With one network thread, every handler still runs on that
    // thread.
    acceptor.async_accept(net::make_strand(io), [self = shared_from_this()](beast::error_code ec, tcp::socket socket) {
        // Cancellation, a closed acceptor or a stopped server ends the loop. Any other accept
        // error just re-arms it.
        if (ec == net::error::operation_aborted || !self->acceptor.is_open() || !self->running)
            return;
        if (!ec) {
            // At the limit the socket is closed without a reply and counted in turnedAway.
            if (self->connections >= self->config.maxConnections) {
                ++self->counters.turnedAway;
                beast::error_code ignored;
                socket.close(ignored);
            } else {
                std::make_shared<Session>(std::move(socket), self)->run();
            }
        }
        self->accept();
    });
}

void WebServer::Impl::watchDisk()
{
    const QStorageInfo info(config.dataFolder);
    // The disk is sampled every 10 seconds. When QStorageInfo is invalid, the sample is skipped
    // but the timer still re-arms. Cancelling in stop() ends the loop.
    if (info.isValid())
        disk.sample(steadyMs(), info.bytesAvailable(), info.bytesTotal());
    diskTimer.expires_after(std::chrono::seconds(10));
    diskTimer.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec)
            self->watchDisk();
    });
}

void WebServer::Impl::beat()
{
    // A comment now and then keeps proxies and idle timers from closing the stream.
    static const auto comment = std::make_shared<const std::string>(": \n\n");
    broadcast(comment);
    heartbeat.expires_after(std::chrono::seconds(15));
    heartbeat.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec)
            self->beat();
    });
}

void WebServer::Impl::broadcast(const std::shared_ptr<const std::string> &text)
{
    // Copied first: a viewer dropped while being fed leaves the set.
    const std::vector<std::shared_ptr<Session>> now(viewers.begin(), viewers.end());
    for (const auto &v : now)
        v->push(text);
}

WebServer::WebServer(Config config) : m_impl(std::make_shared<Impl>(std::move(config))) {}

// stop() returns at once if the server was never started or is already stopped.
WebServer::~WebServer()
{
    stop();
}

// error must not be null, since every failure writes to it.
bool WebServer::start(QString *error)
{
    initWebAssets();
    Impl &s = *m_impl;
    // An asset missing from the resources is stored with empty bytes and is served as an empty
    // page.
    for (const auto &[name, type] : std::initializer_list<std::pair<const char *, const char *>>{
             {"index.html", "text/html; charset=utf-8"},
             {"app.js", "text/javascript; charset=utf-8"},
             {"app.css", "text/css; charset=utf-8"},
             {"favicon.svg", "image/svg+xml"}})
        s.assets[name] = {type, readAsset(QString::fromLatin1(name))};

    beast::error_code ec;
    const auto address = net::ip::make_address(s.config.address.toStdString(), ec);
    if (ec) {
        *error = QStringLiteral("%1 is not an address").arg(s.config.address);
        return false;
    }
    const tcp::endpoint endpoint(address, static_cast<unsigned short>(s.config.port));
    // Each step runs only if the previous ones succeeded, so ec holds the first failure.
    s.acceptor.open(endpoint.protocol(), ec);
    if (!ec)
        s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec)
        s.acceptor.bind(endpoint, ec);
    if (!ec)
        s.acceptor.listen(net::socket_base::max_listen_connections, ec);
    if (ec) {
        *error = QStringLiteral("cannot listen on %1:%2: %3")
                     .arg(s.config.address)
                     .arg(s.config.port)
                     .arg(QString::fromStdString(ec.message()));
        return false;
    }
    // The actual port, which differs from config.port when that is 0.
    s.boundPort = s.acceptor.local_endpoint().port();
    std::vector<std::string> names = s.config.hostNames;
    s.rule.hosts = ownHosts(address.is_unspecified() ? std::string() : s.config.address.toStdString(), s.boundPort,
                            names);
    s.rule.token = s.config.token;
    s.workers = std::make_unique<net::thread_pool>(1);
    // These queue work before the thread starts, so io.run() finds work and does not return at
    // once.
    s.accept();
    s.watchDisk();
    s.beat();
    // Set before the thread runs, because the accept handler stops the loop when running is false.
    s.running = true;
    s.thread = std::thread([impl = m_impl] { impl->io.run(); });
    return true;
}

void WebServer::stop()
{
    Impl &s = *m_impl;
    // Calling stop() twice, or before start(), does nothing.
    if (!s.running)
        return;
    s.running = false;
    // The acceptor, timers and sessions belong to the network thread, so they are closed by a task
    // posted there.
    net::post(s.io, [impl = m_impl] {
        beast::error_code ec;
        impl->acceptor.close(ec);
        impl->diskTimer.cancel();
        impl->heartbeat.cancel();
        std::vector<std::shared_ptr<Session>> open;
        // Live sessions are collected first. Closing one may destroy it, and its destructor erases
        // its entry from this map.
        for (const auto &[raw, weak] : impl->sessions)
            if (auto session = weak.lock())
                open.push_back(session);
        for (const auto &session : open)
            session->close();
    });
    // With the acceptor, the timers and every connection closed, the
    // network thread runs out of work and ends.
    if (s.thread.joinable())
        s.thread.join();
    // Joining the pool lets a running job finish. The reply it posts then waits in io for the run
    // below.
    if (s.workers)
        s.workers->join();
    // What the worker handed back after that is let go here, so no
    // connection outlives the server.
    s.io.restart();
    s.io.run();
}

int WebServer::port() const
{
    // 0 until start() has succeeded.
    return m_impl->boundPort;
}

const WebServer::Config &WebServer::config() const
{
    return m_impl->config;
}

const WebServer::Counters &WebServer::counters() const
{
    // The counters are atomics, so any thread may read them while the server runs.
    return m_impl->counters;
}

void WebServer::publish(ReadingBatch batch)
{
    net::post(m_impl->io, [impl = m_impl, batch = std::move(batch)] {
        // feed.add turns the batch into the text that every current viewer receives, stamped with
        // monotonic time.
        impl->broadcast(impl->feed.add(batch, steadyMs()));
    });
}

void WebServer::setStatus(int recorder, RecorderStatus status)
{
    // Replaces the status kept for that recorder number. /api/state reads it on the same thread.
    net::post(m_impl->io,
              [impl = m_impl, recorder, status = std::move(status)] { impl->statuses[recorder] = status; });
}

} // namespace zelvane::web
