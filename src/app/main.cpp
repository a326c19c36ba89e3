#include "app/WeatherModule.h"
#include "catalogue/ui/frmGameBox.h"
#include "core/DataFolder.h"
#include "online/ui/MoreToolsParts.h"
#include "online/ui/NewsPanel.h"
#include "online/ui/OnlineToolBox.h"
#include "online/service/ThreadUpdate.h"
#include "online/service/UsageReport.h"
#include "online/service/UserLogin.h"
#include "online/ui/WebGuideFrme.h"
#include "platform/core/AppError.h"
#include "platform/core/SingleInstance.h"
#include "platform/gui/PngFile.h"
#include "shell/Common.h"
#include "shell/FirstPaintProbe.h"
#include "shell/TvnApplication.h"
#include "shell/tvnMainFrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <cstring>

namespace {

// Tvn --copy-weather-log TARGET runs without a window (a server's console will do).
int copyWeatherLog(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    InitProgramDirectory();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--copy-weather-log"));
    const QString target = at + 1 < args.size() ? args.at(at + 1) : QString();
    try {
        return CopyWeatherLogThroughModule(target, out, err);
    } catch (const AppError &error) {
        err << QStringLiteral("晴雨表没有复制：") << error.message() << Qt::endl;
        return 1;
    }
}

} // namespace

int main(int argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--copy-weather-log") == 0)
            return copyWeatherLog(argc, argv);
    }
    RegisterReportControls();
    TvnApplication app(argc, argv);
    const DataFolderChoice data = InitProgramDirectory();
    // Catalogues name their pictures and programs relative to the program directory, which
    // is where the program runs from whatever started it. Set once, here; nothing changes it.
    QDir::setCurrent(ProgramDirectory());

    // One Tvn per data folder: a second copy would write the same catalogues, projects and
    // lists behind the first one's back. A later start shows the running window and ends.
    platform::SingleInstance instance(ProgramPath(QStringLiteral("System/Tvn.lock")),
                                      QStringLiteral("tovarin-tvn"));
    if (!instance.acquire()) {
        if (!instance.askRunningToRaise(3000))
            qWarning("Tvn already runs for this data folder but did not answer.");
        return 0;
    }

    // The pictures of the first painting are decoded on a second thread while this one builds
    // the window (the fonts take most of that time).
    platform::preloadPngs([] {
        QStringList files;
        for (QStringList (*list)() :
             {&TtvnMainFrm::FirstPaintPictures, &TOnlineToolBox::FirstPaintPictures}) {
            try {
                files += list();
            } catch (...) {
                // Those pictures are read where they are shown, and any error is told there.
            }
        }
        return files;
    });

    MainWindowParts parts;
    parts.toolBox = [](QWidget *parent) -> ShellPage * {
        auto *page = new TOnlineToolBox(parent, TUserLogin::Shared());
        page->FMoreTools = MoreToolsParts();
        page->FNewsPanel = InitNewsPanel;
        return page;
    };
    parts.games = [](QWidget *parent) -> ShellPage * { return new TfrmGameBox(parent); };
    parts.sendUsageReport = [] { SendUsageReport(); };
    parts.weather = [](QWidget *parent) -> ShellPage * { return NewWeatherPage(parent); };
    parts.webGuide = [](QWidget *parent) -> ShellPage * { return new TWebGuideFrme(parent); };
    parts.updateThread = [](QObject *window) -> QThread * { return new TThreadUpdate(window); };
    TtvnMainFrm window(std::move(parts));
    FirstPaintProbe::attachIfRequested(&window);
    window.show();
    QObject::connect(&instance, &platform::SingleInstance::raiseRequested, &window, [&window] {
        window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
        window.show();
        window.raise();
        window.activateWindow();
    });
    if (!data.errors.isEmpty()) {
        QTimer::singleShot(0, &window, [&window, &data] {
            TvnApplication::showError(QStringLiteral("无法复制数据文件：\n")
                                      + data.errors.join(QLatin1Char('\n')));
        });
    }
    return app.exec();
}
