/*
 * Loads and saves the MQTT publisher's settings as an INI file, and derives topic names from them.
 * read() starts from whatever the caller's FleetSettings already holds, so most keys the file
 * lacks keep that value. It takes the password from the environment before it looks at the file.
 * write() builds the INI text itself and hands it to writePrivateFile, which stages the text in a
 * sibling file created with mode 0600, syncs it and renames it over the target. topicLevel and
 * topicPrefix turn machine and recorder names into topic levels free of MQTT's separators and
 * wildcards.
 */
#include "fleet/FleetSettings.h"

#include "platform/AppPaths.h"
#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zelvane::fleet {

QString FleetSettings::defaultPath()
{
    const QString named = qEnvironmentVariable(kMqttSettingsVariable);
    return named.isEmpty() ? programFile(kMqttSettingsFileName) : named;
}

bool FleetSettings::read(const QString &path, FleetSettings &s, QString *error)
{
    // The environment password is applied first, so it holds even when the path does not exist and
    // the function returns true early. error is written only on a false return and must then point
    // to a string.
    const QString envPassword = qEnvironmentVariable(kMqttPasswordVariable);
    if (!envPassword.isEmpty())
        s.password = envPassword;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isFile()) {
        *error = QCoreApplication::translate("zelvane::fleet", "%1 non è un file").arg(path);
        return false;
    }
    QSettings file(path, QSettings::IniFormat);
    if (file.status() != QSettings::NoError) {
        *error = QCoreApplication::translate("zelvane::fleet", "%1 non si può leggere").arg(path);
        return false;
    }
    // Values are parsed from text, so an absent or non-numeric key keeps the fallback, while an
    // out-of-range number is clamped: keepalive=2 gives 5, and queue_limit=5 gives 10.
    const auto number = [&](const char *key, int fallback, int low, int high) {
        bool ok = false;
        const int v = file.value(QLatin1String(key)).toString().toInt(&ok);
        return ok ? std::clamp(v, low, high) : fallback;
    };
    s.enabled = file.value(QStringLiteral("enabled"), s.enabled).toBool();
    s.url = file.value(QStringLiteral("url"), s.url).toString();
    s.caFile = file.value(QStringLiteral("ca_file"), s.caFile).toString();
    s.prefix = file.value(QStringLiteral("prefix"), s.prefix).toString();
    // Only the exact text 3.1.1 selects protocol 4; an absent key or any other value gives 5,
    // whatever the struct held before.
    s.protocol = file.value(QStringLiteral("protocol")).toString() == QLatin1String("3.1.1") ? 4 : 5;
    // libmosquitto takes no keepalive under 5 s.
    s.keepaliveSeconds = number("keepalive", s.keepaliveSeconds, 5, 65535);
    s.queueLimit = number("queue_limit", s.queueLimit, 10, 10000000);
    s.queueFolder = file.value(QStringLiteral("queue_folder"), s.queueFolder).toString();
    s.discovery = file.value(QStringLiteral("discovery"), s.discovery).toBool();
    s.discoveryPrefix = file.value(QStringLiteral("discovery_prefix"), s.discoveryPrefix).toString();
    s.retryMinMs = number("retry_min_ms", s.retryMinMs, 10, 3600000);
    // The maximum never ends below the minimum: retry_min_ms=5000 with retry_max_ms=2000 leaves
    // both at 5000.
    s.retryMaxMs = std::max(s.retryMinMs, number("retry_max_ms", s.retryMaxMs, 10, 3600000));

    const QString filePassword = file.value(QStringLiteral("password")).toString();
    // A file password is considered only when the environment gave none. Any group or other read
    // or write bit fails the whole read, while mode 0600 passes.
    if (envPassword.isEmpty() && !filePassword.isEmpty()) {
        const QFileDevice::Permissions open = QFileDevice::ReadGroup | QFileDevice::WriteGroup
                                              | QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (info.permissions() & open) {
            *error = QCoreApplication::translate("zelvane::fleet", "%1 contiene una password e altri possono leggerlo: renderlo leggibile solo al proprietario (chmod 600 %1)").arg(path);
            return false;
        }
        s.password = filePassword;
    }
    return true;
}

bool FleetSettings::write(const QString &path, QString *error) const
{
    // QSettings writes in place; we build the text and stage it instead, so a
    // crash never leaves half a file, and the password is never readable by others.
    QString text = QStringLiteral("[General]\n");
    // Every value is quoted, with backslashes and double quotes escaped, so commas, semicolons,
    // equals signs or quotes inside a value stay part of it when QSettings reads the file back.
    const auto line = [&](const char *key, const QString &value) {
        QString v = value;
        v.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
        text += QLatin1String(key) + QStringLiteral("=\"") + v + QStringLiteral("\"\n");
    };
    line("enabled", enabled ? QStringLiteral("true") : QStringLiteral("false"));
    line("url", url);
    line("ca_file", caFile);
    line("prefix", prefix);
    line("protocol", protocol == 4 ? QStringLiteral("3.1.1") : QStringLiteral("5"));
    line("keepalive", QString::number(keepaliveSeconds));
    line("queue_limit", QString::number(queueLimit));
    line("queue_folder", queueFolder);
    line("discovery", discovery ? QStringLiteral("true") : QStringLiteral("false"));
    line("discovery_prefix", discoveryPrefix);
    line("retry_min_ms", QString::number(retryMinMs));
    line("retry_max_ms", QString::number(retryMaxMs));
    // An empty password is left out, so a later read() keeps the password that the caller's struct
    // or the environment supplies.
    if (!password.isEmpty())
        line("password", password);

    return writePrivateFile(path, text.toUtf8(), error);
}

bool writePrivateFile(const QString &path, const QByteArray &bytes, QString *error)
{
    const QString temp = path + QStringLiteral(".new");
    // A staging file left by an earlier failed attempt is removed first, because O_EXCL refuses a
    // name that already exists.
    const QByteArray tempName = QFile::encodeName(temp);
    ::unlink(tempName.constData());
    // Made 0600 from the start: there is no moment at which others could read it.
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = fileFailureText("write", path, errno);
        return false;
    }
    qint64 done = 0;
    // write() may store fewer bytes than asked, so the loop resumes at the offset reached. An
    // interrupted call is retried, and a zero return counts as EIO so the loop cannot spin. On
    // failure the staging file is removed and the target stays untouched.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            ::unlink(tempName.constData());
            *error = fileFailureText("write", path, err);
            return false;
        }
        done += n;
    }
    // The data reaches the disk before the rename, so the target name never points at contents not
    // yet written.
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(tempName.constData());
        *error = fileFailureText("write", path, err);
        return false;
    }
    ::close(fd);
    int err = 0;
    if (!FileIO::system().rename(temp, path, &err)) {
        ::unlink(tempName.constData());
        *error = fileFailureText("write", path, err);
        return false;
    }
    // Syncing the folder records the rename itself; its outcome does not change the result, which
    // the rename alone decides.
    FileIO::system().syncFolder(QFileInfo(path).absolutePath(), &err);
    return true;
}

QString topicLevel(const QString &name)
{
    QString out;
    // '/' separates levels and '+' and '#' are wildcards, so they become '_' along with blanks and
    // controls: "pc 1/a#" gives "pc_1_a_". An empty name gives "_", so a level is never empty.
    for (const QChar c : name)
        out += (c == u'/' || c == u'+' || c == u'#' || c.isSpace() || c.category() == QChar::Other_Control) ? u'_' : c;
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString topicPrefix(const FleetSettings &settings, const QString &machine, const QString &recorder)
{
    // A configured prefix keeps its '/' separators, since it may span several levels, and loses
    // only '+' and '#'. Without one, machine "pc 1" and recorder "r/2" give zelvane/pc_1/r_2/, and
    // plant/line1 becomes plant/line1/ below.
    QString p = settings.prefix;
    if (p.isEmpty())
        p = QStringLiteral("zelvane/%1/%2/").arg(topicLevel(machine), topicLevel(recorder));
    p.remove(u'+').remove(u'#');
    if (!p.endsWith(u'/'))
        p += u'/';
    return p;
}

} // namespace zelvane::fleet
