#pragma once

#include <QObject>
#include <QString>

namespace zelvane {

// Plays a WAV file between two positions in milliseconds. While a play runs
// it reports the position every update interval; when the play reaches its
// end or is stopped it reports completion once. Everything happens on the
// thread that owns the player; every call returns at once.
class WavePlayer : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~WavePlayer() override = default;

    // False with a reason when the file cannot be played.
    virtual bool open(const QString &path, QString *error = nullptr) = 0;
    // False when there is no sound output to play on; a play still runs, in
    // silence, so the cursor and the completion come as usual.
    virtual bool hasSoundOutput() const = 0;
    virtual void setUpdateInterval(int ms) = 0; // 0: no position reports
    virtual void play(qint64 fromMs, qint64 toMs) = 0;
    virtual void pause() = 0;
    virtual void stop() = 0; // ends a running or paused play; completion follows
    virtual void close() = 0; // no completion
    virtual qint64 position() const = 0;

signals:
    void positionChanged(qint64 ms);
    void completed();
    // The play could not go on; completion follows.
    void failed(const QString &reason);
};

} // namespace zelvane
