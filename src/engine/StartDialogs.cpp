/*
 * Asks the questions that come before a live session or a playback and stores the chosen file in
 * MainState. startClicked runs askStartQuestions, which runs askRecordingRequest, which runs
 * chooseFile. chooseFile writes the dialog's answer into state.fileName and state.fileTitle before
 * anything checks it. So each refusal or cancel further on clears both fields again.
 * askScheduleName and playClicked use the same stored name as the starting point of their dialogs.
 */
#include "engine/StartDialogs.h"

#include "engine/LiveSession.h"
#include "engine/MarkCommands.h"
#include "engine/Playback.h"
#include "engine/RecordingControl.h"
#include "engine/Scheduler.h"

#include <QCoreApplication>

namespace zelvane {

namespace {
const QString kSaveFilter = QStringLiteral("Text files (*.txt)|*.txt");

// The save dialog; its answer is the current recording from then on.
FileChoice chooseFile(MainState &state, Prompts &prompts, const QString &initial)
{
    // The dialog opens on `initial`, and the answer is stored even when it is a cancel.
    const FileChoice choice = prompts.saveFile(kSaveFilter, initial);
    state.fileName = choice.fileName;
    state.fileTitle = choice.fileTitle;
    return choice;
}
} // namespace

std::optional<RecordingRequest> askRecordingRequest(MainState &state, Prompts &prompts)
{
    const FileChoice choice = chooseFile(state, prompts, state.fileName);
    if (choice.cancelled())
        return std::nullopt;
    // A non-empty refusal text means the name cannot be used; it is shown, and the stored file is
    // forgotten.
    const QString refusal = RecordingControl::nameRefusal(choice.fileName);
    if (!refusal.isEmpty()) {
        prompts.message(refusal);
        state.fileName.clear();
        state.fileTitle.clear();
        return std::nullopt;
    }

    RecordingRequest request;
    request.path = choice.fileName;
    // Only a file that already exists raises the replace question; declining it ends the request
    // like a cancel.
    request.replace = RecordingControl::chosenExists(choice.fileName);
    if (request.replace
        && !prompts.askYesNo(RecordingControl::replaceQuestion(choice.fileTitle), {}, Prompts::Icon::Warning, true)) {
        state.fileName.clear();
        state.fileTitle.clear();
        return std::nullopt;
    }
    // A cancelled comment box gives no text, so the comment is empty rather than absent.
    request.comment =
        prompts.inputText(QCoreApplication::translate("zelvane::RecordingControl", "Inserisci un commento sul file che stai per registrare")).value_or(QString());
    request.wavPair = prompts.askYesNo(QCoreApplication::translate("zelvane::RecordingControl", "Vuoi registrare anche in formato WAV ?"));
    return request;
}

QString askScheduleName(MainState &state, Prompts &prompts, const QString &lastChosen)
{
    // A scheduler reuses its last chosen name as the starting point, and falls back to the current
    // recording when it has none yet.
    return chooseFile(state, prompts, lastChosen.isEmpty() ? state.fileName : lastChosen).fileName;
}

void startClicked(LiveSession &session, const Scheduler *scheduler, MainState &state, Prompts &prompts)
{
    if (session.isRunning())
        return;
    // The scheduler owns the recording from its Start to its Stop.
    if (scheduler && scheduler->isActive()) {
        prompts.message(kSchedulerBusyText);
        return;
    }
    const StartAnswer answer = askStartQuestions(state, prompts);
    if (answer.cancelled) {
        // The user chose to record but then backed out of the file questions, so the session's
        // stop action runs and nothing starts.
        session.stopAction();
        return;
    }
    // If the user did not want a recording, the request is empty and the session starts without
    // one.
    session.start(answer.recording);
}

StartAnswer askStartQuestions(MainState &state, Prompts &prompts)
{
    if (!prompts.askYesNo(
            QCoreApplication::translate("zelvane::LiveSession", "Vuoi attivare la registrazione? (lunghezza max nome file è di 45 caratteri) ")))
        return {};
    StartAnswer answer;
    answer.recording = askRecordingRequest(state, prompts);
    if (!answer.recording) {
        answer.cancelled = true;
        state.fileName.clear();
        state.fileTitle.clear();
    }
    return answer;
}

void playClicked(Playback &playback, const LiveSession &session, const MainState &state, Prompts &prompts)
{
    if (session.isRunning())
        return;
    // The open dialog starts at the current recording, and whatever it returns goes straight to
    // play().
    playback.play(prompts.openFile(kRecordingFilter, state.fileName));
}

} // namespace zelvane
