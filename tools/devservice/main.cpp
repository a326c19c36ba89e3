// devservice [--port N] [--data DIR] [--downloads DIR]
// The local stand-in for the maker's web service and download server on 127.0.0.1, for
// scripts/run.sh and manual checks: the lists, the login, the usage report, the pages the
// program opens in the browser, the news viewer's page and the download tree. Each request is
// logged on one line. Nothing leaves the machine.
#include "devservice/DevService.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("N"), QStringLiteral("8731"));
    QCommandLineOption dataOption(QStringLiteral("data"),
                                  QStringLiteral("Data folder (lists/, accounts.json, site/, "
                                                 "TVNUpdate/, TVNUpdateTest/)."),
                                  QStringLiteral("DIR"), DevService::defaultDataDirectory());
    QCommandLineOption downloadsOption(QStringLiteral("downloads"),
                                       QStringLiteral("Download tree (TVNUpdate/, TVNUpdateTest/); "
                                                      "the one the build makes by default."),
                                       QStringLiteral("DIR"),
                                       DevService::defaultDownloadDirectory());
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.addOption(downloadsOption);
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(portOption).toUInt(&portOk);
    if (!portOk || port > 65535) {
        std::fprintf(stderr, "devservice: not a port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }
    const QString data = parser.value(dataOption);
    if (!QDir(data).exists()) {
        std::fprintf(stderr, "devservice: no data folder %s\n", qPrintable(data));
        return 2;
    }

    DevService service(data, nullptr, parser.value(downloadsOption));
    service.setLog([](const QString &line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
    if (service.listen(quint16(port)) == 0) {
        std::fprintf(stderr, "devservice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("devservice listening on %s, data %s\n", qPrintable(service.baseUrl()),
                qPrintable(QDir(data).absolutePath()));
    std::fflush(stdout);
    return app.exec();
}
