// devservice [--port N] [--data DIR]
// Answers the requests Tvn makes of the maker's web service on 127.0.0.1: the usage report,
// the news and site lists (from the shipped lists), and plain pages for every address the
// program opens in the browser. Nothing leaves the machine.
#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QUrlQuery>

#include <cstdio>

namespace {

QByteArray readList(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return R"({"result":0})";
    return in.readAll();
}

QHttpServerResponse json(const QByteArray &body)
{
    return QHttpServerResponse("application/json; charset=utf-8", body);
}

QByteArray page(const QString &path)
{
    return QStringLiteral("<!DOCTYPE html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
                          "<title>Tovarin</title></head><body style=\"font-family:sans-serif\">"
                          "<h2>Tovarin 本地服务</h2><p>%1</p></body></html>")
        .arg(path.toHtmlEscaped())
        .toUtf8();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on."),
                                  QStringLiteral("N"), QStringLiteral("8731"));
    QCommandLineOption dataOption(QStringLiteral("data"),
                                  QStringLiteral("Folder holding Tools/News.txt and WebGuide/WebGuide.txt."),
                                  QStringLiteral("DIR"), QStringLiteral(TVN_DEVSERVICE_DATA));
    parser.addOption(portOption);
    parser.addOption(dataOption);
    parser.process(app);
    const QString data = parser.value(dataOption);

    QHttpServer server;
    server.route(QStringLiteral("/Data/infoHandler.ashx"), QHttpServerRequest::Method::Post,
                 [](const QHttpServerRequest &request) {
                     const QUrlQuery form(QString::fromUtf8(request.body()));
                     std::printf("usage report: MAC=%s TYPE=%s MIN=%s\n",
                                 qPrintable(form.queryItemValue(QStringLiteral("MAC"))),
                                 qPrintable(form.queryItemValue(QStringLiteral("TYPE"))),
                                 qPrintable(form.queryItemValue(QStringLiteral("MIN"))));
                     std::fflush(stdout);
                     return json(R"({"result":1})");
                 });
    server.route(QStringLiteral("/Data/newsHandler.ashx"), QHttpServerRequest::Method::Post,
                 [data] { return json(readList(data + QStringLiteral("/Tools/News.txt"))); });
    server.route(QStringLiteral("/Data/siteHandler.ashx"), QHttpServerRequest::Method::Post,
                 [data] { return json(readList(data + QStringLiteral("/WebGuide/WebGuide.txt"))); });
    server.setMissingHandler([](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
        responder.write(page(request.url().path()), "text/html; charset=utf-8");
    });

    const quint16 port = quint16(parser.value(portOption).toUInt());
    if (server.listen(QHostAddress::LocalHost, port) == 0) {
        std::fprintf(stderr, "devservice: cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("devservice listening on http://127.0.0.1:%u\n", port);
    std::fflush(stdout);
    return app.exec();
}
