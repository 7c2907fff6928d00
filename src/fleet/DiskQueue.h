#pragma once

#include "fleet/FleetMessages.h"

#include <QLockFile>
#include <QString>

#include <cstdint>
#include <deque>
#include <memory>

namespace zelvane::fleet {

// The messages waiting for the broker, kept in a journal on the disk so that
// neither an absent broker nor a crash loses them. Each message is one line
// appended to the journal; a message the broker took (or a summary that gave
// way) adds a short line that says so. On opening, the journal is read back:
// what was not done is pending again, in its order, and a line cut short by a
// crash is cut off. The journal is rewritten from the pending messages (into
// a new file, synced, renamed into place) when done lines outweigh them.
//
// Bounded: past `limit` messages the oldest summary not yet sent gives way;
// events and losses are never dropped, so they may go past the bound.
//
// Used by one thread at a time (the publisher's network thread). A lock file
// keeps a second program from using the same folder.
class DiskQueue
{
public:
    struct Entry
    {
        std::int64_t seq = 0;
        MessageKind kind = MessageKind::Other;
        bool retain = false;
        bool sent = false; // handed to the broker, its acknowledgement not yet come
        QString topic;
        QByteArray payload;
    };

    DiskQueue();
    ~DiskQueue();

    // Opens (creating) the journal in `folder`. False with the reason.
    bool open(const QString &folder, int limit, QString *error);
    bool isOpen() const { return m_fd >= 0; }
    // Appends without syncing; call sync() after a batch. False with the reason
    // when the disk refused (the message is still held in memory).
    bool append(const OutMessage &message, QString *error);
    bool sync(QString *error);
    // The broker has it: removed for good.
    void done(std::int64_t seq);
    // After a lost connection nothing is in flight any more.
    void unsendAll();

    std::deque<Entry> &entries() { return m_entries; }
    std::size_t size() const { return m_entries.size(); }
    std::int64_t droppedSummaries() const { return m_dropped; }
    // Pending messages read back from the journal when it was opened.
    std::size_t recovered() const { return m_recovered; }
    QString journalPath() const;

private:
    bool writeLine(const QByteArray &line, QString *error);
    void markDone(std::int64_t seq);
    bool compact(QString *error);
    void readJournal(const QByteArray &bytes, qint64 *goodLength);

    QString m_folder;
    int m_limit = 0;
    int m_fd = -1;
    std::unique_ptr<QLockFile> m_lock;
    std::deque<Entry> m_entries;
    std::int64_t m_nextSeq = 1;
    std::int64_t m_doneLines = 0;
    std::int64_t m_dropped = 0;
    std::size_t m_recovered = 0;
};

} // namespace zelvane::fleet
