#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace zelvane {

// One mark row: a recording's file title, the record it is tied to, its comment.
struct MarkRow
{
    QString nomeFile;
    qint32 numeroRecord = 0;
    std::optional<QString> markNote; // null until a comment is saved
};

// One RegInfo row: the note and the four knob settings of a recording.
struct RegInfoRow
{
    QString nomeFile;
    std::optional<QString> regNote;
    std::optional<int> mG1, mG2, mR1, mR2;
};

// The database beside the program: "zelvane.mdb", an SQLite file holding the
// tables RegInfo and marker. One shared connection, opened on demand and
// released by the Stop action. Every statement binds its values; titles and
// texts are stored and matched exactly, quotes included.
class Database
{
public:
    explicit Database(QString filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    QString filePath() const { return m_path; }

    // Creates the file with both tables if it is missing, then opens a new
    // connection in place of the old one.
    bool connectDatabase(QString *error = nullptr);
    // Start-up: create the file or bring its tables up to date. Leaves the
    // connection open. A file that is not a database is never overwritten.
    bool checkSchema(QString *error = nullptr);
    // The Stop action: drop the connection; the next command reconnects.
    void release();
    bool isOpen() const;
    // The connection check: reconnect when there is no open connection.
    bool ensureConnected(QString *error = nullptr);

    // Marks.
    std::vector<MarkRow> findMark(const QString &title, qint32 record);
    bool insertMark(const QString &title, qint32 record);
    std::optional<MarkRow> previousMark(const QString &title, qint32 record); // nearest below
    std::optional<MarkRow> nextMark(const QString &title, qint32 record);     // nearest above
    bool updateMarkNote(const QString &title, qint32 record, const QString &text);
    bool deleteMark(const QString &title, qint32 record);
    std::vector<MarkRow> listMarks(const QString &title); // by record number
    bool deleteAllMarks(const QString &title);

    // Notes and knob settings.
    std::optional<RegInfoRow> findRegInfo(const QString &title);
    bool insertNote(const QString &title, const QString &text);
    bool updateNote(const QString &title, const QString &text);
    bool insertKnobs(const QString &title, int g1, int g2, int r1, int r2);
    bool updateKnobs(const QString &title, int g1, int g2, int r1, int r2);

    // The text of the last failed statement or connection, for messages.
    QString lastError() const { return m_lastError; }

private:
    QString m_path;
    QString m_connectionName;
    QString m_lastError;
};

} // namespace zelvane
