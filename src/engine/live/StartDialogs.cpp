/*
 * Runs the question sequences before a live recording or a scheduled run, and turns the answers
 * into a RecordingRequest, or nothing when the user backs out. Each save dialog's answer is
 * written to CurrentRecording at once. In askRecordingRequest, a refused name or a declined
 * replacement clears it again. startClicked and playClicked ask nothing while the session is
 * running.
 */
#include "engine/live/StartDialogs.h"

#include "engine/live/LiveSession.h"
#include "engine/review/MarkCommands.h"
#include "engine/review/Playback.h"
#include "engine/live/RecordingControl.h"
#include "engine/schedule/Scheduler.h"

#include <QCoreApplication>

namespace zelvane {

namespace {
const QString kSaveFilter = QStringLiteral("Text files (*.txt)|*.txt");

// The save dialog; its answer is the current recording from then on.
FileChoice chooseFile(CurrentRecording &current, Prompts &prompts, const QString &initial)
{
    const FileChoice choice = prompts.saveFile(kSaveFilter, initial);
    current.set(choice);
    return choice;
}
} // namespace

std::optional<RecordingRequest> askRecordingRequest(CurrentRecording &current, Prompts &prompts)
{
    const FileChoice choice = chooseFile(current, prompts, current.path());
    // A cancelled dialog returns before the name check, and its choice has already gone to
    // current.set.
    if (choice.cancelled())
        return std::nullopt;
    const QString refusal = RecordingControl::nameRefusal(choice.fileName);
    if (!refusal.isEmpty()) {
        prompts.message(refusal);
        current.clear();
        return std::nullopt;
    }

    RecordingRequest request;
    request.path = choice.fileName;
    // replace is set only when the chosen file exists, and then only a Yes keeps the request
    // going.
    request.replace = RecordingControl::chosenExists(choice.fileName);
    if (request.replace
        && !prompts.askYesNo(RecordingControl::replaceQuestion(choice.fileTitle), {}, Prompts::Icon::Warning, true)) {
        current.clear();
        return std::nullopt;
    }
    // A dismissed comment box gives an empty comment rather than cancelling the request.
    request.comment =
        prompts.inputText(QCoreApplication::translate("zelvane::RecordingControl", "Inserisci un commento sul file che stai per registrare")).value_or(QString());
    request.wavPair = prompts.askYesNo(QCoreApplication::translate("zelvane::RecordingControl", "Vuoi registrare anche in formato WAV ?"));
    return request;
}

QString askScheduleName(CurrentRecording &current, Prompts &prompts, const QString &lastChosen)
{
    // lastChosen wins when it is set; otherwise the dialog opens on the current recording's path.
    return chooseFile(current, prompts, lastChosen.isEmpty() ? current.path() : lastChosen).fileName;
}

void startClicked(LiveSession &session, const Scheduler *scheduler, CurrentRecording &current, Prompts &prompts)
{
    if (session.isRunning())
        return;
    // The scheduler owns the recording from its Start to its Stop.
    if (scheduler && scheduler->isActive()) {
        prompts.message(kSchedulerBusyText);
        return;
    }
    const StartAnswer answer = askStartQuestions(current, prompts);
    if (answer.cancelled) {
        // Agreeing to record and then giving up on the request runs Stop, not a start without
        // recording.
        session.stopAction();
        return;
    }
    session.start(answer.recording);
}

StartAnswer askStartQuestions(CurrentRecording &current, Prompts &prompts)
{
    if (!prompts.askYesNo(
            QCoreApplication::translate("zelvane::LiveSession", "Vuoi attivare la registrazione? (lunghezza max nome file è di 45 caratteri) ")))
        return {};
    StartAnswer answer;
    answer.recording = askRecordingRequest(current, prompts);
    if (!answer.recording) {
        answer.cancelled = true;
        current.clear();
    }
    return answer;
}

void playClicked(Playback &playback, const LiveSession &session, const CurrentRecording &current, Prompts &prompts)
{
    if (session.isRunning())
        return;
    // The open dialog's answer goes to play() as it is, cancelled or not.
    playback.play(prompts.openFile(kRecordingFilter, current.path()));
}

} // namespace zelvane
