#pragma once

#include "engine/review/Events.h"

#include <QCommandLineParser>

namespace zelvane::cli {

// The options that say what an event is, shared by "events" and
// "export --events": --squares N | --volts V [--channel increspatura|marea]
// [--min-duration S] [--join S].
class EventOptions
{
public:
    EventOptions();
    void addTo(QCommandLineParser &parser) const;
    // Any of them given.
    bool anySet(const QCommandLineParser &parser) const;
    // False with the reason printed ("COMMAND: ...").
    bool rule(const QCommandLineParser &parser, const QString &command, EventRule &rule) const;

    static QString usage();

private:
    QCommandLineOption m_squares;
    QCommandLineOption m_volts;
    QCommandLineOption m_channel;
    QCommandLineOption m_minDuration;
    QCommandLineOption m_join;
};

} // namespace zelvane::cli
