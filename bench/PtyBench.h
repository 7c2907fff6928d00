#pragma once

// What the benches with many devices on pseudo-terminals share: their
// command line, their devices (socat pairs under by-id-style links in one
// folder), the two processes that keep both cores busy, and an end that
// leaves no device, feeder or spinner behind.

#include "PtyDevice.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <memory>
#include <vector>

namespace zelvane::bench {

struct PtyBench
{
    double seconds = 600;
    int count = 8;
    double rate = 100;
    bool load = true;
    bool unplugOne = true;
    std::vector<std::unique_ptr<PtyDevice>> devices;
    std::vector<std::unique_ptr<QProcess>> spinners;

    ~PtyBench() { cleanUp(); }

    // [--seconds S] [--recorders N] [--rate R] [--no-load] [--no-unplug];
    // false, with the usage on stderr, for anything else.
    bool parse(const QStringList &args, const char *name)
    {
        for (int i = 1; i < args.size(); ++i) {
            if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
                seconds = args[++i].toDouble();
            else if (args[i] == QLatin1String("--recorders") && i + 1 < args.size())
                count = args[++i].toInt();
            else if (args[i] == QLatin1String("--rate") && i + 1 < args.size())
                rate = args[++i].toDouble();
            else if (args[i] == QLatin1String("--no-load"))
                load = false;
            else if (args[i] == QLatin1String("--no-unplug"))
                unplugOne = false;
            else {
                std::fprintf(stderr, "usage: %s [--seconds S] [--recorders N] [--rate R] [--no-load] [--no-unplug]\n",
                             name);
                return false;
            }
        }
        if (seconds < 30 && unplugOne) {
            std::fprintf(stderr, "%s: the unplug needs --seconds 30 or more\n", name);
            return false;
        }
        return true;
    }

    // `count` devices, by-id-pianta-N read by the recorder and feed-N written
    // by the bench, in `folder`; false, said on stderr, when socat did not start.
    bool plugAll(const QString &folder, const char *name)
    {
        for (int i = 0; i < count; ++i) {
            auto d = std::make_unique<PtyDevice>();
            d->dev = folder + QStringLiteral("/by-id-pianta-%1").arg(i + 1);
            d->feed = folder + QStringLiteral("/feed-%1").arg(i + 1);
            const bool plugged = d->plug();
            devices.push_back(std::move(d));
            if (!plugged) {
                std::fprintf(stderr, "%s: socat did not start (bash scripts/setup.sh installs it)\n", name);
                return false;
            }
        }
        return true;
    }

    void startRamps()
    {
        for (auto &d : devices)
            startRamp(*d, rate);
    }

    // Two processes spinning, when the load was asked for.
    void spin()
    {
        if (!load)
            return;
        for (int i = 0; i < 2; ++i) {
            spinners.push_back(std::make_unique<QProcess>());
            spinners.back()->start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        }
    }

    void cleanUp()
    {
        for (auto &d : devices)
            d->stop();
        for (auto &s : spinners) {
            s->kill();
            s->waitForFinished();
        }
        spinners.clear();
    }
};

} // namespace zelvane::bench
