/*
 * Keeps the pending queue as an in-memory deque sorted by sequence number, mirrored by an
 * append-only journal of "M" lines (one message each) and "D" lines (a sequence number that is
 * done). open() must come first: it takes the folder's lock, replays the journal through
 * readJournal(), trims a torn tail and leaves m_fd positioned at the end of the file. append() and
 * done() then write through writeLine() on that descriptor. compact() swaps m_fd for a freshly
 * written file holding only the pending lines and resets the count of done lines that triggers it.
 */
#include "fleet/DiskQueue.h"

#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zelvane::fleet {

namespace {
const QString kJournalName = QStringLiteral("queue.journal");
const QString kLockName = QStringLiteral("queue.lock");
// The journal is rewritten once this many done lines outweigh the pending ones.
constexpr std::int64_t kCompactAfter = 2000;

// Loops until every byte is out, since write() may take only part of the buffer. EINTR is retried,
// and a write of zero bytes is reported as EIO so the loop cannot spin.
bool writeAll(int fd, const QByteArray &bytes, int *err)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *err = n < 0 ? errno : EIO;
            return false;
        }
        done += n;
    }
    return true;
}

// For example, seq 7, kind 0, not retained, payload "{}" on topic "a/b" gives "M 7 0 0 2 a/b
// {}\n". The topic is percent-encoded with '/' kept, so it holds no space and stays one field. The
// payload comes last and may hold spaces; its byte length lets readJournal check that it is whole.
// The payload must hold no newline.
QByteArray messageLine(const DiskQueue::Entry &e)
{
    return QByteArrayLiteral("M ") + QByteArray::number(e.seq) + ' ' + QByteArray::number(int(e.kind)) + ' '
           + (e.retain ? '1' : '0') + ' ' + QByteArray::number(e.payload.size()) + ' '
           + e.topic.toUtf8().toPercentEncoding("/") + ' ' + e.payload + '\n';
}
} // namespace

DiskQueue::DiskQueue() = default;

DiskQueue::~DiskQueue()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString DiskQueue::journalPath() const
{
    return QDir(m_folder).filePath(kJournalName);
}

bool DiskQueue::open(const QString &folder, int limit, QString *error)
{
    m_folder = folder;
    // A limit of zero or less becomes 1.
    m_limit = std::max(1, limit);
    if (!QDir().mkpath(folder)) {
        *error = QCoreApplication::translate("zelvane::fleet", "la cartella della coda MQTT %1 non si può creare").arg(folder);
        return false;
    }
    // tryLock(0) does not wait, so a second program on the same folder fails at once instead of
    // blocking.
    m_lock = std::make_unique<QLockFile>(QDir(folder).filePath(kLockName));
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(0)) {
        *error = QCoreApplication::translate("zelvane::fleet", "la coda MQTT %1 è già in uso da un altro programma").arg(folder);
        m_lock.reset();
        return false;
    }
    const QString path = journalPath();
    QFile in(path);
    qint64 good = 0;
    if (in.exists()) {
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QCoreApplication::translate("zelvane::fleet", "la coda MQTT %1 non si può leggere: %2").arg(path, in.errorString());
            return false;
        }
        // good receives the byte length of the complete lines read, which is where the file is cut
        // back below.
        readJournal(in.readAll(), &good);
        in.close();
    }
    // Counted before any compaction, so it reports what the journal held.
    m_recovered = m_entries.size();
    // There is no O_APPEND, so writes go where the descriptor points; the lseek below and
    // compact() set it to the end.
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (m_fd < 0) {
        *error = fileFailureText("scrivere", path, errno);
        return false;
    }
    // A line a crash cut short is cut off, so the next one starts clean.
    if (::ftruncate(m_fd, good) != 0 || ::lseek(m_fd, good, SEEK_SET) < 0) {
        *error = fileFailureText("scrivere", path, errno);
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    // Compacts when more than 2000 done lines piled up, or when nothing is pending but the file is
    // not empty, so the file starts empty. A failed compaction leaves the old journal in use, and
    // open() still succeeds.
    if (m_doneLines > kCompactAfter || (m_entries.empty() && good > 0))
        compact(error);
    return true;
}

// Replays the journal in order: each M line appends an entry and each D line removes its seq. Only
// lines ending in '\n' count; a last line without one stops the loop and is left out of
// goodLength.
void DiskQueue::readJournal(const QByteArray &bytes, qint64 *goodLength)
{
    qint64 pos = 0;
    while (pos < bytes.size()) {
        const qint64 end = bytes.indexOf('\n', pos);
        if (end < 0)
            break; // cut short
        const QByteArray line = bytes.mid(pos, end - pos);
        bool ok = false;
        if (line.startsWith("D ")) {
            const std::int64_t seq = line.mid(2).toLongLong(&ok);
            if (ok) {
                markDone(seq);
                ++m_doneLines;
            }
        } else if (line.startsWith("M ")) {
            // M seq kind retain length topic payload: six fields before the payload.
            QList<QByteArray> head;
            qint64 from = 0;
            // Splits at the first six spaces only. The rest of the line, from `from` onward, is
            // the payload, which may itself contain spaces.
            for (int i = 0; i < 6; ++i) {
                const qint64 space = line.indexOf(' ', from);
                if (space < 0)
                    break;
                head << line.mid(from, space - from);
                from = space + 1;
            }
            if (head.size() == 6) {
                Entry e;
                bool okSeq = false, okKind = false, okLen = false;
                e.seq = head[1].toLongLong(&okSeq);
                const int kind = head[2].toInt(&okKind);
                e.retain = head[3] == "1";
                const qint64 length = head[4].toLongLong(&okLen);
                // The line is taken only if every number parsed, the kind lies within the enum,
                // and the payload has exactly the stated length. For example, length 2 followed by
                // "{}" ends the line exactly; a payload that was cut short or grew fails.
                if (okSeq && okKind && okLen && kind >= 0 && kind <= int(MessageKind::Other)
                    && from + length == line.size()) {
                    e.kind = MessageKind(kind);
                    e.topic = QString::fromUtf8(QByteArray::fromPercentEncoding(head[5]));
                    e.payload = line.mid(from);
                    // Sequence numbers must rise. A line whose seq is not above the last kept one
                    // is passed over, which keeps m_entries sorted for markDone's binary search.
                    if (m_entries.empty() || m_entries.back().seq < e.seq) {
                        m_entries.push_back(std::move(e));
                        ok = true;
                    }
                }
            }
            // Raises m_nextSeq past every seq read, so new messages never reuse a number, even
            // after the older ones are done.
            if (ok)
                m_nextSeq = std::max(m_nextSeq, m_entries.back().seq + 1);
        }
        // A damaged line in the middle is passed over; what follows is still good.
        pos = end + 1;
        *goodLength = pos;
    }
}

void DiskQueue::markDone(std::int64_t seq)
{
    // The binary search needs m_entries sorted by seq, which readJournal and append's rising
    // m_nextSeq keep. An unknown seq, such as one done twice or already dropped, changes nothing.
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), seq,
                                     [](const Entry &e, std::int64_t s) { return e.seq < s; });
    if (it != m_entries.end() && it->seq == seq)
        m_entries.erase(it);
}

bool DiskQueue::writeLine(const QByteArray &line, QString *error)
{
    int err = 0;
    // A closed queue (m_fd < 0) reports EBADF; a failed write keeps its own errno.
    if (m_fd < 0 || !writeAll(m_fd, line, &err)) {
        *error = fileFailureText("scrivere", journalPath(), err ? err : EBADF);
        return false;
    }
    return true;
}

bool DiskQueue::append(const OutMessage &message, QString *error)
{
    bool ok = true;
    // Runs at or past the limit. For example, with limit 3 and [Event, Summary sent, Summary], the
    // third entry is erased and a D line records it. The new message is then added whatever its
    // kind.
    if (int(m_entries.size()) >= m_limit) {
        // The oldest summary not yet handed to the broker gives way.
        const auto it = std::find_if(m_entries.begin(), m_entries.end(), [](const Entry &e) {
            return e.kind == MessageKind::Summary && !e.sent;
        });
        const bool found = it != m_entries.end();
        if (found) {
            const std::int64_t seq = it->seq;
            m_entries.erase(it);
            ++m_dropped;
            ok = writeLine(QByteArrayLiteral("D ") + QByteArray::number(seq) + '\n', error);
            ++m_doneLines;
        } else if (message.kind == MessageKind::Summary) {
            // A summary that finds no older one to replace gives way itself.
            ++m_dropped;
            // Nothing is written and true is returned: the summary counts as dropped, not as a
            // failure.
            return ok;
        }
    }
    Entry e;
    e.seq = m_nextSeq++;
    e.kind = message.kind;
    e.retain = message.retain;
    e.topic = message.topic;
    e.payload = message.payload;
    e.payload.replace('\n', ' '); // one message, one line
    // The entry stays in memory even when the write fails. The result also carries any failure of
    // the D line written above.
    ok = writeLine(messageLine(e), error) && ok;
    m_entries.push_back(std::move(e));
    return ok;
}

bool DiskQueue::sync(QString *error)
{
    // fdatasync flushes the appended lines. With no open journal there is nothing to flush, and it
    // succeeds.
    if (m_fd >= 0 && ::fdatasync(m_fd) != 0) {
        *error = fileFailureText("scrivere", journalPath(), errno);
        return false;
    }
    return true;
}

void DiskQueue::done(std::int64_t seq)
{
    markDone(seq);
    QString ignored;
    // Not synced: a done line lost in a crash only sends that message again.
    writeLine(QByteArrayLiteral("D ") + QByteArray::number(seq) + '\n', &ignored);
    ++m_doneLines;
    // Compacts only when done lines pass 2000 and outnumber the pending ones: 2001 done against
    // 500 pending rewrites the file, while 2001 against 3000 waits.
    if (m_doneLines > kCompactAfter && m_doneLines > std::int64_t(m_entries.size()))
        compact(&ignored);
}

void DiskQueue::unsendAll()
{
    for (Entry &e : m_entries)
        e.sent = false;
}

bool DiskQueue::compact(QString *error)
{
    const QString path = journalPath();
    const QString temp = path + QStringLiteral(".new");
    const QByteArray tempName = QFile::encodeName(temp);
    ::unlink(tempName.constData());
    const int fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    int err = 0;
    if (fd < 0) {
        *error = fileFailureText("scrivere", temp, errno);
        return false;
    }
    QByteArray all;
    for (const Entry &e : m_entries)
        all += messageLine(e);
    // The copy is fsynced before the rename, so the file at the journal's path is either the old
    // journal or the complete new one.
    if (!writeAll(fd, all, &err) || ::fsync(fd) != 0) {
        err = err ? err : errno;
        ::close(fd);
        ::unlink(tempName.constData());
        *error = fileFailureText("scrivere", temp, err);
        return false;
    }
    if (!FileIO::system().rename(temp, path, &err)) {
        ::close(fd);
        ::unlink(tempName.constData());
        *error = fileFailureText("scrivere", path, err);
        return false;
    }
    // Makes the rename itself durable; its result is not checked.
    FileIO::system().syncFolder(m_folder, &err);
    ::close(m_fd);
    // The old descriptor is closed only here, so any failure above leaves appends going to the old
    // journal.
    m_fd = fd;
    // Opened write-only for the copy; appends go on from its end.
    ::lseek(m_fd, 0, SEEK_END);
    m_doneLines = 0;
    return true;
}

} // namespace zelvane::fleet
