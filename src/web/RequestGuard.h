#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace zelvane::web {

// Who may read the browser view. The server asks this for every request
// before it looks at the path, so a refused request costs no file access.
struct AccessRule
{
    // "host:port" forms the server answers to, lower case: its own
    // addresses and names. Anything else in Host or Origin is another site
    // (or a DNS name rebound onto us) and gets 403.
    std::vector<std::string> hosts;
    // Empty when only this computer may connect (loopback): then no token
    // is asked for. Otherwise every request must carry it.
    std::string token;
};

// The name of the cookie the page's link sets, so the browser sends the
// token with every later request (the live stream included).
inline constexpr const char *kTokenCookie = "zelvane_token";

struct RequestFacts
{
    std::string method;
    std::string target;        // as sent: path and query, still encoded
    std::string host;          // Host header; empty when missing
    std::optional<std::string> origin;
    std::string cookie;        // the Cookie header
    std::string authorization; // the Authorization header
};

// 0 when the request may go on, else the status to answer with. Order:
// Host/Origin (403), token (401 missing, 403 wrong), method (405).
int guardRequest(const AccessRule &rule, const RequestFacts &request);

// The token the request carries: "Authorization: Bearer …", the cookie, or
// the "token" query parameter of the page's link, in that order.
std::string requestToken(const RequestFacts &request);

// Equal without telling by its timing how much of a guess was right.
bool sameSecret(const std::string &a, const std::string &b);

// The "host:port" forms a server on `address`:`port` answers to: the
// address itself ([::1] bracketed), localhost for loopback, and the names
// given (this machine's host name, its other addresses).
std::vector<std::string> ownHosts(const std::string &address, int port, const std::vector<std::string> &names);

// The file under `root` that `encodedPath` (as in the request, after the
// route's prefix) names, or nothing: a path with "..", ".", an empty part,
// a backslash, an encoded dot or slash, a hidden name, or one leading out
// of `root` through a link is refused, as is anything not a plain file.
std::optional<QString> fileInDataFolder(const QString &root, const std::string &encodedPath);

// A long random token for the local network: 32 bytes from the system's
// generator, base64url without padding.
std::string newToken();

} // namespace zelvane::web
