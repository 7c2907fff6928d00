#pragma once

// The main window on fakes, loaded in a folder of its own with the update
// question answered No, for suites that drive it through its widgets.

#include "fakes/FakeClock.h"
#include "fakes/ScriptedPrompts.h"
#include "fakes/ScriptedRecorder.h"
#include "platform/AppPaths.h"
#include "app/MainWindow.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace zelvane::test {

struct MainWindowRig
{
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedRecorder recorder;
    ScriptedPrompts prompts;
    std::unique_ptr<MainWindow> form;

    MainWindowRig()
    {
        setProgramFolder(dir.path());
        prompts.answers.push_back(false); // no update check
        form = std::make_unique<MainWindow>(recorder, clock, prompts);
        form->load();
    }

    template<typename T = QPushButton>
    T *child(const QString &name) const
    {
        T *c = form->findChild<T *>(name);
        if (!c)
            qFatal("no control %s", qPrintable(name));
        return c;
    }

    // Writes `bytes` as the file `title` in the rig's folder.
    QString write(const QString &title, const QByteArray &bytes)
    {
        const QString path = dir.filePath(title);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
};

} // namespace zelvane::test
