// Longest gap between ticks of a 10 ms timer on the GUI thread while each network operation
// runs against a local server that is silent or drips its answer one byte every 50 ms, and
// while a package installs. The baseline of the same run is the timer alone over the same
// time; each figure is the median of five runs. Deadlines are shortened to 2 s so that a run
// takes a minute: the operations behave the same with their real deadlines, only for longer.
#include "FaultServer.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "catalogue/logic/ToolsMgr.h"
#include "core/CoreCommon.h"
#include "online/moretools/DownloadCheck.h"
#include "online/moretools/MoreToolsCheck.h"
#include "online/moretools/MoreToolsInstall.h"
#include "online/moretools/MultiDownLoader.h"
#include "online/service/UserLogin.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kDeadlineMs = 2000;

// Runs `start` (which calls `done` once when its operation has ended) and returns the
// longest gap between two ticks of a 10 ms timer meanwhile, in milliseconds.
double longestStall(const std::function<void(std::function<void()> done)> &start,
                    double *tookMs = nullptr)
{
    QEventLoop loop;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = qMax(longest, now - last);
        last = now;
    });
    bool ended = false;
    clock.start();
    tick.start(10);
    start([&] {
        ended = true;
        loop.quit();
    });
    // The operation's own work counts as well as the waiting.
    const qint64 startedAt = clock.nsecsElapsed();
    longest = qMax(longest, startedAt - last);
    if (!ended)
        loop.exec();
    const qint64 now = clock.nsecsElapsed();
    longest = qMax(longest, now - last);
    if (tookMs)
        *tookMs = double(now) / 1e6;
    return double(longest) / 1e6;
}

constexpr int kRepeats = 5;

// The median over kRepeats runs of longestStall: one stall of a loaded machine is no figure.
double medianStall(const std::function<void(std::function<void()> done)> &start, double *tookMs)
{
    std::vector<double> stalls;
    for (int i = 0; i < kRepeats; ++i)
        stalls.push_back(longestStall(start, tookMs));
    std::sort(stalls.begin(), stalls.end());
    return stalls[stalls.size() / 2];
}

void report(const char *what, double stall, double took, double baseline)
{
    std::printf("%-40s longest stall %6.1f ms (timer alone %5.1f ms), ran %5.0f ms\n", what,
                stall, baseline, took);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    SetProgramDirectory(dir.path());
    QDir(dir.path()).mkpath(QStringLiteral("System/MoreTools"));
    QDir(dir.path()).mkpath(QStringLiteral("System/Tools"));
    const platform::RegistryStore store(dir.filePath(QStringLiteral("TvN.ini")), {});

    double worst = 0;
    double took = 0;
    // The timer alone, for reading the figures.
    const double baseline = medianStall(
        [](std::function<void()> done) { QTimer::singleShot(kDeadlineMs, std::move(done)); },
        nullptr);

    for (const auto fault : {faults::Fault::Silent, faults::Fault::Drip}) {
        const char *how = fault == faults::Fault::Silent ? "silent" : "dripping";
        faults::FaultServer server;
        server.set("/Data/fmHandler.ashx", fault);
        server.set("/TVNUpdate/MoreTools/MoreToolsConfig.xml", fault);
        server.set("/TVNUpdate/MoreTools/Tool/Tool.exe", fault);
        WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"),
                           QStringLiteral("DownloadUrl"), server.baseUrl());

        TUserLogin login(store, [&] { return server.baseUrl(); });
        login.SetDeadline(kDeadlineMs);
        QObject context;
        double stall = medianStall(
            [&](std::function<void()> done) {
                login.BeginCheckLogin(QStringLiteral("demo"), TUserLogin::PassWordHash("pw"),
                                      &context, [done](TUserLogin::Outcome) { done(); });
            },
            &took);
        report(qPrintable(QStringLiteral("login, %1 server").arg(how)), stall, took, baseline);
        worst = qMax(worst, stall);

        stall = medianStall(
            [&](std::function<void()> done) {
                auto *check = new TMoreToolsCheck(store, QString(), &context);
                check->SetDeadline(kDeadlineMs);
                QObject::connect(check, &TMoreToolsCheck::finished, check, [check, done] {
                    check->deleteLater();
                    done();
                });
                check->Start();
            },
            &took);
        report(qPrintable(QStringLiteral("more-tools check, %1 server").arg(how)), stall, took,
               baseline);
        worst = qMax(worst, stall);

        // A silent download stalls after the (shortened) time-out; a dripping one is not
        // stalled and is cancelled after the same time.
        TMultiDownLoader downloader;
        downloader.SetTimeout(kDeadlineMs);
        stall = medianStall(
            [&](std::function<void()> done) {
                TDownloadItem *job = downloader.AddItem();
                job->URL
                    = QUrl(server.baseUrl(QStringLiteral("/TVNUpdate/MoreTools/Tool/Tool.exe")));
                job->LocalFile = dir.filePath(QStringLiteral("System/MoreTools/Tool/Tool.exe"));
                QObject::connect(&downloader, &TMultiDownLoader::finished, job,
                                 [done, job](TDownloadItem *item) {
                                     if (item == job)
                                         done();
                                 });
                downloader.Start(job);
                QTimer::singleShot(kDeadlineMs + 500, job,
                                   [&downloader, job] { downloader.Stop(job); });
            },
            &took);
        report(qPrintable(QStringLiteral("download, %1 server").arg(how)), stall, took, baseline);
        worst = qMax(worst, stall);
    }

    // An installation whose package runs for a second and leaves its program.
    {
        const QString folder = dir.filePath(QStringLiteral("System/MoreTools/Tool"));
        QDir().mkpath(folder);
        QFile package(folder + QStringLiteral("/Tool.exe"));
        package.open(QIODevice::WriteOnly);
        package.write("#!/bin/sh\nsleep 1\necho tool > tool\n");
        package.close();
        QFile picture(folder + QStringLiteral("/Tool.png"));
        picture.open(QIODevice::WriteOnly);
        picture.write("png");
        picture.close();
        TConfigViteItem entry;
        entry.ItemID = 900;
        entry.FolderName = QStringLiteral("Tool");
        entry.ExeName = QStringLiteral("tool");
        entry.Text = QStringLiteral("工具");
        entry.Sha256 = FileSha256(package.fileName());
        TToolsMgr manager(dir.filePath(QStringLiteral("System/ToolsConfig.xml")),
                          dir.filePath(QStringLiteral("System/UserToolsConfig.xml")),
                          dir.filePath(QStringLiteral("System/NoImage.png")));
        bool installed = false;
        QObject context;
        const double stall = medianStall(
            [&](std::function<void()> done) {
                InstallMoreToolAsync(&entry, cvitAdd, &manager,
                                     dir.filePath(QStringLiteral("System/MoreTools/")),
                                     dir.filePath(QStringLiteral("System/Tools/")), 60000,
                                     &context, [&, done](TConfigViteItem *result) {
                                         installed = result != nullptr;
                                         done();
                                     });
            },
            &took);
        report(installed ? "installation (package runs 1 s)"
                         : "installation (package runs 1 s) FAILED",
               stall, took, baseline);
        worst = qMax(worst, stall);
    }

    std::printf("longest event-loop stall of all: %.1f ms (target <= 100 ms)\n", worst);
    SetProgramDirectory(QString());
    return 0;
}
