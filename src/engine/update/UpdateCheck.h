#pragma once

#include "platform/Clock.h"
#include "platform/Prompts.h"
#include "platform/UpdateSource.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace zelvane {

// The update check: loads the version page, reads the version from the
// cookie it leaves and tells the user whether a newer program exists.
//
// It runs as timer-driven steps on the window's thread and never blocks: the
// page is given 20 s, then the cookie is asked for again every 5 s for up to
// 30 s, all measured on the clock's monotonic time. step() runs what is due;
// the timer calls it, tests call it after moving a fake clock. Every message
// goes through the prompts, titled "Zelvane".
class UpdateCheck : public QObject
{
    Q_OBJECT

public:
    enum class Result {
        UpToDate,      // every version named was not newer than the program's
        NewerVersion,  // a newer version exists; the caller ends the program
        NoConnection,  // no cookie came
        NoVersion,     // the page answered, but its cookie names no version or none came
    };
    Q_ENUM(Result)

    static constexpr std::int64_t kPageWaitMs = 20000;
    static constexpr std::int64_t kCookieWaitMs = 30000;
    static constexpr std::int64_t kCookieRetryMs = 5000;

    static inline const QString kTitle = QStringLiteral("Zelvane");
    static inline const QString kSlowPageText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
        "problema durante il caricamento pagina cookie, non ti preoccupare la tua linea adsl o il tuo PC sono un "
        "po' lenti, premi ok e continua"));
    static inline const QString kNoConnectionText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
        "Problemi con il collegamento al server: verifica la connessione ad internet e riprova"));
    // The page answered but, after every retry, left no version.
    static inline const QString kNoVersionText = QStringLiteral(QT_TRANSLATE_NOOP("zelvane::Texts",
        "La pagina degli aggiornamenti non indica la versione del programma: riprova più tardi"));
    static QString upToDateText(const QString &version);
    static QString newerVersionText(const QString &version);

    UpdateCheck(UpdateSource &source, Clock &clock, Prompts &prompts, QObject *parent = nullptr);

    void setHost(const QUrl &host) { m_host = host; }
    QUrl host() const { return m_host; }
    // The program's major and minor numbers; those of the build by default.
    void setProgramVersion(int major, int minor);
    // How long the cookie is asked for again (kCookieWaitMs); the tool's own
    // tests shorten it.
    void setCookieWait(std::int64_t ms) { m_cookieWaitMs = ms; }

    bool isRunning() const { return m_phase != Phase::Idle; }
    // The version that was found newer, once the result is NewerVersion.
    const QString &newerVersion() const { return m_newerVersion; }

public Q_SLOTS:
    // Starts the check; a check already running goes on alone.
    void check();
    // Opens the download page in the browser, nothing else.
    void openDownloadPage();
    // Runs what is due. Called by the timer; tests call it on a fake clock.
    void step();

Q_SIGNALS:
    void waitWindowChanged(bool shown); // the please-wait window
    void finished(zelvane::UpdateCheck::Result result);
    // No browser could be opened on the download page: the window shows its
    // address instead (the command line prints it anyway).
    void browserNotOpened(const QUrl &page);

private:
    enum class Phase { Idle, Page, Cookie };

    void startCookieWait();
    bool askCookie();
    Result evaluate(const QByteArray &cookieText);
    void finish(Result result);
    void schedule(std::int64_t atMs);

    UpdateSource &m_source;
    Clock &m_clock;
    Prompts &m_prompts;
    QUrl m_host;
    double m_programNumber = 0;

    QTimer m_timer;
    Phase m_phase = Phase::Idle;
    bool m_inStep = false;
    // Bumped at every start, so a late answer to an earlier load is ignored.
    std::shared_ptr<int> m_generation = std::make_shared<int>(0);
    bool m_pageDone = false;
    bool m_pageAnswered = false; // the server answered the page's load
    std::int64_t m_cookieWaitMs = kCookieWaitMs;
    std::int64_t m_pageDeadline = 0;
    std::int64_t m_cookieDeadline = 0;
    std::int64_t m_nextAsk = 0;
    QString m_newerVersion;
};

} // namespace zelvane
