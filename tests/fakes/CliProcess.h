#pragma once

// Runs zelvane-cli as a script on a headless machine would: nothing it
// inherits may point Qt at a display or at the offscreen platform. The suites
// that use it are given the tool's path as ZELVANE_CLI.

#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace zelvane::test {

struct CliRun
{
    int code = -1; // -1 when it crashed or had to be killed
    QByteArray out;
    QString err;

    QString text() const { return QString::fromUtf8(out); }
    QStringList lines() const { return text().split(u'\n', Qt::SkipEmptyParts); }
};

struct CliSetup
{
    QString workDir;
    int timeoutMs = 20000;
    QStringList via;                       // a program the tool is started through, such as prlimit
    QList<QPair<QString, QString>> env;    // test-only settings of the tool
    QString stdoutFile = {};               // where stdout goes instead of the test, such as /dev/full
};

inline CliRun runTool(const QStringList &args, const CliSetup &setup = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        env.remove(QString::fromLatin1(name));
    for (const auto &[name, value] : setup.env)
        env.insert(name, value);
    process.setProcessEnvironment(env);
    if (!setup.workDir.isEmpty())
        process.setWorkingDirectory(setup.workDir);
    if (!setup.stdoutFile.isEmpty())
        process.setStandardOutputFile(setup.stdoutFile);
#ifdef ZELVANE_CLI
    const QString tool = QStringLiteral(ZELVANE_CLI);
#else
    const QString tool = qEnvironmentVariable("ZELVANE_CLI");
#endif
    if (setup.via.isEmpty())
        process.start(tool, args);
    else
        process.start(setup.via.first(), setup.via.mid(1) + QStringList{tool} + args);
    CliRun run;
    if (!process.waitForFinished(setup.timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    if (process.exitStatus() == QProcess::NormalExit)
        run.code = process.exitCode();
    run.out = process.readAllStandardOutput();
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace zelvane::test
