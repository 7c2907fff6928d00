#include "core/Database.h"

#include "platform/FileIO.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QUuid>

#include <sys/stat.h>

#include <initializer_list>
#include <optional>
#include <utility>

namespace zelvane {

namespace {

const QString kDriver = QStringLiteral("QSQLITE");

// The two layouts the program has always created: connectDatabase puts
// NomeFile first in RegInfo, the start-up check puts RegNote first. Columns
// are read by name, so either works; keep both as they were.
const QString kCreateMarker = QStringLiteral(
    "CREATE TABLE marker (NomeFile VARCHAR(50), NumeroRecord INTEGER, MarkNote TEXT)");
const QString kCreateRegInfoNameFirst = QStringLiteral(
    "CREATE TABLE RegInfo (NomeFile VARCHAR(50), RegNote TEXT, "
    "mG1 SMALLINT, mG2 SMALLINT, mR1 SMALLINT, mR2 SMALLINT)");
const QString kCreateRegInfoNoteFirst = QStringLiteral(
    "CREATE TABLE RegInfo (RegNote TEXT, NomeFile VARCHAR(50), "
    "mG1 SMALLINT, mG2 SMALLINT, mR1 SMALLINT, mR2 SMALLINT)");

// The schema check has always looked at the first ten columns of each table
// only; it lists every table and column, but searches no further than this.
constexpr int kSearchedColumns = 10;

QString quoteIdentifier(const QString &name)
{
    QString quoted = name;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// A null QString binds as SQL NULL; an empty title or text must be stored as
// the empty text it is, so that only a never-saved note reads back as null.
QString nonNull(const QString &text)
{
    return text.isNull() ? QString(QLatin1StringView("")) : text;
}

std::optional<QString> optionalText(const QSqlQuery &q, int column)
{
    if (column < 0)
        return std::nullopt;
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toString();
}

std::optional<int> optionalInt(const QSqlQuery &q, int column)
{
    if (column < 0)
        return std::nullopt;
    const QVariant v = q.value(column);
    if (v.isNull())
        return std::nullopt;
    return v.toInt();
}

// Columns are looked up by name because tables created by older versions or
// migrated in place have them in other orders; QSqlRecord::indexOf ignores
// letter case, as the statements' mixed spellings need.
MarkRow readMark(const QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    MarkRow row;
    row.nomeFile = q.value(rec.indexOf(QStringLiteral("NomeFile"))).toString();
    row.numeroRecord = q.value(rec.indexOf(QStringLiteral("NumeroRecord"))).toInt();
    row.markNote = optionalText(q, rec.indexOf(QStringLiteral("MarkNote")));
    return row;
}

RegInfoRow readRegInfo(const QSqlQuery &q)
{
    const QSqlRecord rec = q.record();
    RegInfoRow row;
    row.nomeFile = q.value(rec.indexOf(QStringLiteral("NomeFile"))).toString();
    row.regNote = optionalText(q, rec.indexOf(QStringLiteral("RegNote")));
    row.mG1 = optionalInt(q, rec.indexOf(QStringLiteral("mG1")));
    row.mG2 = optionalInt(q, rec.indexOf(QStringLiteral("mG2")));
    row.mR1 = optionalInt(q, rec.indexOf(QStringLiteral("mR1")));
    row.mR2 = optionalInt(q, rec.indexOf(QStringLiteral("mR2")));
    return row;
}

struct TableColumns
{
    QString name;
    QStringList columns; // in table order
};

QString nativePath(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

void dropConnection(const QString &connection)
{
    if (!QSqlDatabase::contains(connection))
        return;
    {
        // removeDatabase() needs every handle on the connection gone; the
        // queries are all local to the statement methods.
        QSqlDatabase db = QSqlDatabase::database(connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

// The file is built under a temporary name and renamed into place, so the
// database file is either absent or complete, and a file that appears in the
// meantime is never replaced.
bool createFile(const QString &path, const QString &connection, const QString &firstTable,
                const QString &secondTable, QString &error)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder)) {
        error = QCoreApplication::translate("zelvane::Database", "Impossibile creare la cartella %1 per il database %2.")
                    .arg(nativePath(folder), nativePath(path));
        return false;
    }
    QTemporaryFile tmp(folder + u'/' + info.fileName() + QStringLiteral(".XXXXXX"));
    if (!tmp.open()) {
        error = QCoreApplication::translate("zelvane::Database", "Impossibile creare il database %1: %2")
                    .arg(nativePath(path), tmp.errorString());
        return false;
    }
    tmp.close();
    // A temporary file is made readable by its owner only; the database is an
    // ordinary file of the user's and gets the permissions any new file gets.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(tmp.fileName()).constData(), 0666 & ~mask);

    QString failure;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connection);
        db.setDatabaseName(tmp.fileName());
        if (!db.open()) {
            failure = db.lastError().text();
        } else if (!db.transaction()) {
            failure = db.lastError().text();
        } else {
            for (const QString &sql : {firstTable, secondTable}) {
                QSqlQuery q(db);
                if (!q.exec(sql)) {
                    failure = q.lastError().text();
                    break;
                }
            }
            if (failure.isEmpty() && !db.commit())
                failure = db.lastError().text();
        }
    }
    dropConnection(connection);
    if (!failure.isEmpty()) {
        error = QCoreApplication::translate("zelvane::Database", "Impossibile creare il database %1: %2").arg(nativePath(path), failure);
        return false;
    }

    if (QFile::rename(tmp.fileName(), path)) {
        tmp.setAutoRemove(false);
        return true;
    }
    // Someone else created it first: use theirs, the temporary one goes.
    if (QFileInfo::exists(path))
        return true;
    error = QCoreApplication::translate("zelvane::Database", "Impossibile creare il database %1.").arg(nativePath(path));
    return false;
}

// SQLite opens any file lazily; reading the schema is what finds out whether
// it is a database at all. Nothing is written to a file that fails this.
bool openConnection(const QString &path, const QString &connection, QString &error)
{
    QString failure = notAFileToOpen(path);
    if (!failure.isEmpty()) {
        error = QCoreApplication::translate("zelvane::Database", "Il database %1 non è leggibile: %2").arg(nativePath(path), failure);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(kDriver, connection);
        db.setDatabaseName(path);
        if (!db.open()) {
            failure = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
                failure = q.lastError().text();
        }
    }
    if (failure.isEmpty())
        return true;
    dropConnection(connection);
    error = QCoreApplication::translate("zelvane::Database", "Il database %1 non è leggibile: %2").arg(nativePath(path), failure);
    return false;
}

bool migrate(const QString &path, const QString &connection, QString &error)
{
    QSqlDatabase db = QSqlDatabase::database(connection, false);
    const auto fail = [&](const QSqlError &e) {
        error = QCoreApplication::translate("zelvane::Database", "Impossibile aggiornare il database %1: %2")
                    .arg(nativePath(path), e.text());
        return false;
    };

    // All user tables, in the order SQLite lists them; its internal sqlite_*
    // tables (sqlite_sequence, sqlite_stat1) are not the program's.
    std::vector<TableColumns> tables;
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                   "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'")))
            return fail(q.lastError());
        while (q.next())
            tables.push_back({q.value(0).toString(), {}});
    }
    for (TableColumns &t : tables) {
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        q.addBindValue(t.name);
        if (!q.exec())
            return fail(q.lastError());
        while (q.next())
            t.columns.append(q.value(0).toString());
    }

    const auto findTable = [&](const QString &lower) -> const TableColumns * {
        for (const TableColumns &t : tables)
            if (t.name.toLower() == lower)
                return &t;
        return nullptr;
    };
    // A column counts as present when any table has it among its first ten,
    // whichever table that is.
    const auto columnSeen = [&](const QString &lower) {
        for (const TableColumns &t : tables)
            for (qsizetype i = 0; i < t.columns.size() && i < kSearchedColumns; ++i)
                if (t.columns.at(i).toLower() == lower)
                    return true;
        return false;
    };

    QStringList statements;
    // A column the check did not see may still be in the table, past the
    // tenth; adding it again would fail, so there it counts as present.
    const auto addColumns = [&](const TableColumns &t,
                                std::initializer_list<std::pair<const char *, const char *>> cols) {
        for (const auto &[name, type] : cols) {
            if (t.columns.contains(QLatin1StringView(name), Qt::CaseInsensitive))
                continue;
            statements.append(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                                  .arg(quoteIdentifier(t.name), QLatin1StringView(name),
                                       QLatin1StringView(type)));
        }
    };

    if (const TableColumns *regInfo = findTable(QStringLiteral("reginfo"))) {
        if (!columnSeen(QStringLiteral("regnote")))
            addColumns(*regInfo, {{"RegNote", "TEXT"}});
        // Only mG1 decides: a table with mG1 but missing another knob stays as is.
        if (!columnSeen(QStringLiteral("mg1")))
            addColumns(*regInfo, {{"mG1", "integer"}, {"mG2", "integer"},
                                  {"mR1", "integer"}, {"mR2", "integer"}});
    } else {
        statements.append(kCreateRegInfoNoteFirst);
    }
    if (const TableColumns *marker = findTable(QStringLiteral("marker"))) {
        if (!columnSeen(QStringLiteral("marknote")))
            addColumns(*marker, {{"MarkNote", "TEXT"}});
    } else {
        statements.append(kCreateMarker);
    }

    if (statements.isEmpty())
        return true;
    // All or nothing, so a failed start-up leaves the file as it was.
    if (!db.transaction())
        return fail(db.lastError());
    for (const QString &sql : std::as_const(statements)) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            const QSqlError e = q.lastError();
            q.finish();
            db.rollback();
            return fail(e);
        }
    }
    if (!db.commit()) {
        const QSqlError e = db.lastError();
        db.rollback();
        return fail(e);
    }
    return true;
}

// Prepares, binds and runs one statement on the open connection. A success
// clears error, so callers can tell an empty result from a failed one.
std::optional<QSqlQuery> execBound(const QString &connection, const QString &path,
                                   const QString &sql, const QVariantList &values, QString &error)
{
    QSqlQuery q(QSqlDatabase::database(connection, false));
    q.setForwardOnly(true);
    if (q.prepare(sql)) {
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (q.exec()) {
            error.clear();
            return q;
        }
    }
    error = QCoreApplication::translate("zelvane::Database", "Errore nel database %1: %2").arg(nativePath(path), q.lastError().text());
    return std::nullopt;
}

} // namespace

Database::Database(QString filePath)
    : m_path(std::move(filePath))
    , m_connectionName(QStringLiteral("zelvane-db-")
                       + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
}

Database::~Database()
{
    release();
}

void Database::release()
{
    dropConnection(m_connectionName);
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName)
        && QSqlDatabase::database(m_connectionName, false).isOpen();
}

bool Database::ensureConnected(QString *error)
{
    if (isOpen()) {
        if (error)
            error->clear();
        return true;
    }
    return connectDatabase(error);
}

bool Database::connectDatabase(QString *error)
{
    m_lastError.clear();
    release();
    const bool ok = (QFileInfo::exists(m_path)
                     || createFile(m_path, m_connectionName + QStringLiteral("-create"), kCreateMarker, kCreateRegInfoNameFirst,
                                   m_lastError))
        && openConnection(m_path, m_connectionName, m_lastError);
    if (error)
        *error = m_lastError;
    return ok;
}

bool Database::checkSchema(QString *error)
{
    m_lastError.clear();
    release();
    bool ok;
    if (!QFileInfo::exists(m_path))
        ok = createFile(m_path, m_connectionName + QStringLiteral("-create"), kCreateRegInfoNoteFirst, kCreateMarker, m_lastError)
            && openConnection(m_path, m_connectionName, m_lastError);
    else
        ok = openConnection(m_path, m_connectionName, m_lastError)
            && migrate(m_path, m_connectionName, m_lastError);
    if (!ok)
        release();
    if (error)
        *error = m_lastError;
    return ok;
}

// Each statement runs after the connection check, with every value bound.

std::vector<MarkRow> Database::findMark(const QString &title, qint32 record)
{
    std::vector<MarkRow> rows;
    if (!ensureConnected(&m_lastError))
        return rows;
    if (auto q = execBound(m_connectionName, m_path,
                           QStringLiteral("SELECT * FROM marker WHERE NomeFile = ? AND NumeroRecord = ?"),
                           {nonNull(title), record}, m_lastError))
        while (q->next())
            rows.push_back(readMark(*q));
    return rows;
}

bool Database::insertMark(const QString &title, qint32 record)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("INSERT INTO marker (NomeFile, NumeroRecord) VALUES (?, ?)"),
                     {nonNull(title), record}, m_lastError);
}

std::optional<MarkRow> Database::previousMark(const QString &title, qint32 record)
{
    if (!ensureConnected(&m_lastError))
        return std::nullopt;
    auto q = execBound(m_connectionName, m_path,
                       QStringLiteral("SELECT * FROM marker WHERE NomeFile = ? AND NumeroRecord < ? "
                                      "ORDER BY NumeroRecord DESC LIMIT 1"),
                       {nonNull(title), record}, m_lastError);
    if (q && q->next())
        return readMark(*q);
    return std::nullopt;
}

std::optional<MarkRow> Database::nextMark(const QString &title, qint32 record)
{
    if (!ensureConnected(&m_lastError))
        return std::nullopt;
    auto q = execBound(m_connectionName, m_path,
                       QStringLiteral("SELECT * FROM marker WHERE NomeFile = ? AND NumeroRecord > ? "
                                      "ORDER BY NumeroRecord LIMIT 1"),
                       {nonNull(title), record}, m_lastError);
    if (q && q->next())
        return readMark(*q);
    return std::nullopt;
}

bool Database::updateMarkNote(const QString &title, qint32 record, const QString &text)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("UPDATE marker SET MarkNote = ? WHERE NomeFile = ? AND NumeroRecord = ?"),
                     {nonNull(text), nonNull(title), record}, m_lastError);
}

bool Database::deleteMark(const QString &title, qint32 record)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("DELETE FROM marker WHERE NomeFile = ? AND NumeroRecord = ?"),
                     {nonNull(title), record}, m_lastError);
}

std::vector<MarkRow> Database::listMarks(const QString &title)
{
    std::vector<MarkRow> rows;
    if (!ensureConnected(&m_lastError))
        return rows;
    if (auto q = execBound(m_connectionName, m_path,
                           QStringLiteral("SELECT * FROM marker WHERE NomeFile = ? ORDER BY NumeroRecord"),
                           {nonNull(title)}, m_lastError))
        while (q->next())
            rows.push_back(readMark(*q));
    return rows;
}

bool Database::deleteAllMarks(const QString &title)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("DELETE FROM marker WHERE NomeFile = ?"),
                     {nonNull(title)}, m_lastError);
}

std::optional<RegInfoRow> Database::findRegInfo(const QString &title)
{
    if (!ensureConnected(&m_lastError))
        return std::nullopt;
    auto q = execBound(m_connectionName, m_path,
                       QStringLiteral("SELECT * FROM RegInfo WHERE NomeFile = ? LIMIT 1"),
                       {nonNull(title)}, m_lastError);
    if (q && q->next())
        return readRegInfo(*q);
    return std::nullopt;
}

bool Database::insertNote(const QString &title, const QString &text)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("INSERT INTO RegInfo (NomeFile, RegNote) VALUES (?, ?)"),
                     {nonNull(title), nonNull(text)}, m_lastError);
}

bool Database::updateNote(const QString &title, const QString &text)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("UPDATE RegInfo SET RegNote = ? WHERE NomeFile = ?"),
                     {nonNull(text), nonNull(title)}, m_lastError);
}

bool Database::insertKnobs(const QString &title, int g1, int g2, int r1, int r2)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("INSERT INTO RegInfo (NomeFile, mG1, mG2, mR1, mR2) VALUES (?, ?, ?, ?, ?)"),
                     {nonNull(title), g1, g2, r1, r2}, m_lastError);
}

bool Database::updateKnobs(const QString &title, int g1, int g2, int r1, int r2)
{
    return ensureConnected(&m_lastError)
        && execBound(m_connectionName, m_path,
                     QStringLiteral("UPDATE RegInfo SET mG1 = ?, mG2 = ?, mR1 = ?, mR2 = ? WHERE NomeFile = ?"),
                     {g1, g2, r1, r2, nonNull(title)}, m_lastError);
}

} // namespace zelvane
