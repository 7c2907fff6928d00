#pragma once

#include "engine/live/LiveSession.h"
#include "platform/Prompts.h"

#include <QCoreApplication>
#include <QObject>

namespace zelvane {

// A recorder that can fail (a device unplugged or gone silent) says so with
// a failed(QString) signal. A live session on it then ends as Stop ends it,
// keeping every whole record written, and the user reads why; while no
// session runs the message alone is shown. A template so that the session's
// library need not know any real recorder.
template <class FailingRecorder>
void endSessionOnRecorderFailure(FailingRecorder &recorder, LiveSession &session, Prompts &prompts)
{
    // One that goes away for a while does not end it; its ledger says so.
    QObject::connect(&recorder, &FailingRecorder::respondingChanged, &session, &LiveSession::recorderResponding);
    QObject::connect(&recorder, &FailingRecorder::failed, &session, [&session, &prompts](const QString &message) {
        if (!session.isRunning()) {
            prompts.message(message);
            return;
        }
        session.stopAction();
        prompts.message(message + QCoreApplication::translate("zelvane::RecorderFailure", " La sessione è stata fermata."));
    });
}

} // namespace zelvane
