#pragma once

#include "fakes/ScriptedPrompts.h"
#include "core/Database.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

namespace zelvane::test {

// Recording files for the marks, export and viewer tests, spelled out as
// literal bytes: each record is four 513-byte fields.
inline QByteArray padded(const QByteArray &text, char pad = ' ')
{
    return text + QByteArray(513 - text.size(), pad);
}

inline QByteArray headerRecordBytes(const QByteArray &info, const QByteArray &comment)
{
    return padded(comment) + padded(info) + QByteArray(513 * 2, '\0');
}

// A data record whose samples are all `increspature` and `marea`, completed
// at `stamp` ("dd/mm/yyyy-hh:mm:ss"), marked or not.
inline QByteArray dataRecordBytes(char increspature, char marea, const QByteArray &stamp, bool marked = false)
{
    return QByteArray(512, marea) + '-' + QByteArray(512, increspature) + '-' + QByteArray(513, '\0')
        + padded((marked ? "1" : "0") + stamp);
}

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A temporary folder with a fresh database and scripted prompts.
struct MarksRig
{
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    std::unique_ptr<Database> db;

    MarksRig()
        : db(std::make_unique<Database>(path(QStringLiteral("zelvane.mdb"))))
    {
        db->checkSchema();
    }
    QString path(const QString &name) const { return QDir(dir.path()).filePath(name); }
    // Damages the database file: every later statement fails.
    void breakDatabase()
    {
        db->release();
        writeBytes(db->filePath(), QByteArray(4096, 'x'));
    }
};

inline FileChoice choiceOf(const QString &path)
{
    return FileChoice{path, QFileInfo(path).fileName()};
}

} // namespace zelvane::test
