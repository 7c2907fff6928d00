#pragma once

#include "platform/FileIO.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelvane {

// Files made in one go (a conversion's WAV pair, an export) are built under
// hidden names beside their final ones, through the checked file layer, and
// put in place together only once every one is written and synced: older
// files of those names are replaced all together or not at all. Leftovers
// of a run killed midway are removed when a new run for the same name
// begins. Messages name the final files and the cause in Italian.
//
// A set of more than one file (a WAV pair) cannot be renamed into place in
// one step: before the first rename a small journal beside the first file
// lists every file's final, hidden and older names. A run killed between
// the renames leaves that journal behind, unlocked, and the next run that
// touches any file of the set completes it (repairInterruptedSets()).
class StagedFiles
{
public:
    explicit StagedFiles(FileIO &io = FileIO::system()) : m_io(io) {}
    ~StagedFiles() { abandon(); }
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;

    // The hidden file that will become `finalPath`, or nullptr with the
    // reason: a name that is not a regular file (a folder, a FIFO) or that a
    // writer holds (a recording being made) is refused. After a failure the
    // files added before it are still there; abandon() drops them.
    OutputFile *add(const QString &finalPath, QString *error);
    // Syncs every file, renames each into place and syncs the folders. On
    // failure nothing new is in place and the older files are back under
    // their names; if putting one back failed too, the message says which
    // file holds what.
    bool commit(QString *error);
    // The files stay open after commit() for whoever keeps writing them.
    std::unique_ptr<OutputFile> take(int index);
    // Removes the hidden files of an uncommitted set.
    void abandon();

    int count() const { return int(m_entries.size()); }

private:
    struct Entry
    {
        QString finalPath;
        std::unique_ptr<OutputFile> file;
        QString tempPath;
        QString backup;    // the older file's second name, while it is replaced
        bool moved = false; // the older file left its name for the backup
        bool placed = false;
    };
    bool keepOlder(Entry &e, int *err);
    bool writeJournal(int *err);
    void dropJournal();
    QString rollBack(const Entry &failed, int err, const char *verb);

    FileIO &m_io;
    std::vector<Entry> m_entries;
    std::unique_ptr<OutputFile> m_journal;
    QString m_journalPath;
};

// Puts right a set that a killed run left half renamed, when `path` is one
// of its files: the new files that were not yet in place go in (they were
// whole and synced before the journal was written), so the set is all new;
// if one of them is gone, the older files go back instead. Called by every
// writer of staged files and by the readers of WAV files before they open
// one. False when some file of the set could not be moved.
bool repairInterruptedSets(FileIO &io, const QString &path);

// Whether a killed run left the set that `path` belongs to half renamed:
// some of its files are new and some older. Only looks.
bool inInterruptedSet(const QString &path);

// A small file written in one go through StagedFiles: `bytes` under `path`,
// whole and synced, or nothing changed and *error says why.
bool writeWholeFile(const QString &path, const QByteArray &bytes, QString *error, FileIO &io = FileIO::system());

} // namespace zelvane
