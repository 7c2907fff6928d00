/*
 * Decides whether an HTTP request to the browser view may go on, and supplies the helpers around
 * that decision: the host forms the server answers to, token extraction and comparison, mapping a
 * URL path to a file under the data folder, and making a token. guardRequest checks Host, then
 * Origin, then the token, then the method, and returns the first failing status. ownHosts builds
 * the lower-cased "host:port" list that isOwnHost compares against.
 */
#include "web/RequestGuard.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QUrl>

#include <algorithm>
#include <cctype>

namespace zelvane::web {

namespace {

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Only the incoming host is lowered here, so rule.hosts must already be lower case, as ownHosts
// produces it.
bool isOwnHost(const AccessRule &rule, const std::string &host)
{
    const std::string h = lower(host);
    return std::find(rule.hosts.begin(), rule.hosts.end(), h) != rule.hosts.end();
}

std::string cookieValue(const std::string &cookies, const std::string &name)
{
    std::size_t at = 0;
    while (at < cookies.size()) {
        std::size_t end = cookies.find(';', at);
        if (end == std::string::npos)
            end = cookies.size();
        std::string part = cookies.substr(at, end - at);
        const auto first = part.find_first_not_of(' ');
        part = first == std::string::npos ? std::string() : part.substr(first);
        // Matches only the exact name followed by '=': "zelvane_token2=x" does not match
        // "zelvane_token". A cookie with an empty value returns empty, which callers treat as
        // absent.
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
            return part.substr(name.size() + 1);
        at = end + 1;
    }
    return {};
}

std::string queryValue(const std::string &target, const std::string &name)
{
    const auto q = target.find('?');
    if (q == std::string::npos)
        return {};
    const std::string query = target.substr(q + 1);
    std::size_t at = 0;
    // The <= lets an empty part after a trailing '&' still be visited; the loop ends once at
    // passes the end.
    while (at <= query.size()) {
        std::size_t end = query.find('&', at);
        if (end == std::string::npos)
            end = query.size();
        const std::string part = query.substr(at, end - at);
        if (part.size() > name.size() && part.compare(0, name.size(), name) == 0 && part[name.size()] == '=')
            return QUrl::fromPercentEncoding(QByteArray::fromStdString(part.substr(name.size() + 1))).toStdString();
        at = end + 1;
    }
    return {};
}

} // namespace

bool sameSecret(const std::string &a, const std::string &b)
{
    // Every byte of the longer is looked at whatever the difference.
    const std::size_t n = std::max(a.size(), b.size());
    // Starting at 1 on a length mismatch keeps "ab" and "ab\0" unequal, even though the missing
    // byte is read as 0.
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
        const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
        diff |= static_cast<unsigned char>(x ^ y);
    }
    return diff == 0;
}

std::string requestToken(const RequestFacts &request)
{
    static const std::string bearer = "bearer ";
    // The scheme is matched in any case. The header must be longer than "bearer " so that no empty
    // token is taken from it.
    if (request.authorization.size() > bearer.size() && lower(request.authorization.substr(0, bearer.size())) == bearer)
        return request.authorization.substr(bearer.size());
    std::string fromCookie = cookieValue(request.cookie, kTokenCookie);
    if (!fromCookie.empty())
        return fromCookie;
    return queryValue(request.target, "token");
}

int guardRequest(const AccessRule &rule, const RequestFacts &request)
{
    if (!isOwnHost(rule, request.host))
        return 403;
    if (request.origin && !(lower(*request.origin) == "http://" + lower(request.host) && isOwnHost(rule, request.host)))
        return 403;
    if (!rule.token.empty()) {
        const std::string given = requestToken(request);
        // A missing token gives 401 and a mismatch 403. Both are checked before the method, so a
        // POST with no token gets 401, not 405.
        if (given.empty())
            return 401;
        if (!sameSecret(given, rule.token))
            return 403;
    }
    if (request.method != "GET" && request.method != "HEAD")
        return 405;
    return 0;
}

std::vector<std::string> ownHosts(const std::string &address, int port, const std::vector<std::string> &names)
{
    const std::string p = ":" + std::to_string(port);
    std::vector<std::string> hosts;
    auto add = [&](const std::string &name) {
        if (name.empty())
            return;
        // A name that contains a colon and is not already bracketed is taken as an IPv6 literal.
        // With port 8080, "::1" becomes "[::1]:8080" and "localhost" becomes "localhost:8080".
        const bool ipv6 = name.find(':') != std::string::npos && name.front() != '[';
        hosts.push_back(lower(ipv6 ? "[" + name + "]" + p : name + p));
    };
    add(address);
    if (address == "127.0.0.1" || address == "::1") {
        add("localhost");
        add("127.0.0.1");
        add("::1");
    }
    for (const std::string &n : names)
        add(n);
    std::sort(hosts.begin(), hosts.end());
    // Sorting and then unique drop duplicates, such as a loopback address given both as the
    // address and among the names.
    hosts.erase(std::unique(hosts.begin(), hosts.end()), hosts.end());
    return hosts;
}

std::optional<QString> fileInDataFolder(const QString &root, const std::string &encodedPath)
{
    // Encoded dots and slashes have no business in a name we list; refusing
    // them outright leaves no second decoding to get wrong.
    const QString raw = QString::fromStdString(encodedPath);
    static const QStringList encoded = {QStringLiteral("%2e"), QStringLiteral("%2f"), QStringLiteral("%5c"),
                                        QStringLiteral("%00"), QStringLiteral("%25")};
    for (const QString &e : encoded)
        if (raw.contains(e, Qt::CaseInsensitive))
            return std::nullopt;
    const QString path = QUrl::fromPercentEncoding(QByteArray::fromStdString(encodedPath));
    if (path.isEmpty() || path.contains(u'\\') || path.contains(QChar(0)))
        return std::nullopt;
    const QStringList parts = path.split(u'/');
    // Empty parts reject "a//b" and a trailing slash; a leading dot rejects ".", ".." and hidden
    // names alike.
    for (const QString &part : parts)
        if (part.isEmpty() || part.startsWith(u'.'))
            return std::nullopt;
    const QString base = QFileInfo(root).canonicalFilePath();
    if (base.isEmpty())
        return std::nullopt;
    const QFileInfo file(base + u'/' + path);
    const QString real = file.canonicalFilePath();
    // Canonical paths resolve links, so a link inside root that points elsewhere fails the prefix
    // test, and a missing file yields an empty path. The added '/' keeps a sibling "/data2" from
    // passing as under "/data".
    if (real.isEmpty() || !real.startsWith(base + u'/') || !QFileInfo(real).isFile())
        return std::nullopt;
    return real;
}

std::string newToken()
{
    QByteArray bytes(32, Qt::Uninitialized);
    // The 32 bytes are filled as eight 32-bit words, which encode to 43 base64url characters
    // without padding.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

} // namespace zelvane::web
