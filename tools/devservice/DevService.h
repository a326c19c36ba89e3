#pragma once

#include <QHttpServer>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QHttpServerRequest;
class QHttpServerResponse;

// The local stand-in for the maker's web service and download server, on 127.0.0.1. It answers
// what Tvn and KvNews ask for, from a data folder:
//   lists/news.json, lists/sites.json   the answers of the news and site list handlers
//   accounts.json                       accounts with the password hash the login sends
//   site/                               pages and pictures (Register.aspx, GetPwd.aspx, ...)
//   TVNUpdate/, TVNUpdateTest/          the download tree of the two channels
// "{base}" in the lists is replaced by the service's own address. Every request gives one line
// to the log.
class DevService : public QObject
{
    Q_OBJECT
public:
    struct UsageReport
    {
        QString mac;
        QString type;
        QString minutes;
    };

    // The download tree is served from `downloadDirectory` when given, else from the data
    // folder.
    explicit DevService(const QString &dataDirectory, QObject *parent = nullptr,
                        const QString &downloadDirectory = QString());

    // The data folder that comes with the sources.
    static QString defaultDataDirectory();
    // The download tree the build makes: signed catalogues, pictures and tool packages.
    static QString defaultDownloadDirectory();

    // Listens on 127.0.0.1; port 0 takes a free one. Returns the port, 0 when it cannot listen.
    quint16 listen(quint16 port = 0);
    quint16 port() const { return FPort; }
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;
    QString dataDirectory() const { return FDataDirectory; }
    QString downloadDirectory() const { return FDownloadDirectory; }

    // Where the one-line request log goes; nowhere until set.
    void setLog(std::function<void(const QString &line)> log) { FLog = std::move(log); }
    // The usage reports received, in order.
    const QList<UsageReport> &usageReports() const { return FUsageReports; }

private:
    struct Answer
    {
        int status = 200;
        QByteArray contentType;
        QByteArray body;
        QByteArray location;
        QString note;
    };

    Answer answer(const QHttpServerRequest &request);
    Answer listHandler(const QString &file);
    Answer loginHandler(const QByteArray &body);
    Answer reportHandler(const QByteArray &body);
    Answer staticFile(const QString &root, const QString &relative);
    Answer newsListPage();
    Answer newsArticlePage(int id);
    Answer newsViewerPage();
    Answer sitePage(int id);
    Answer formPostedPage(const QString &path);
    Answer plainPage(const QString &path);

    QJsonObject readList(const QString &file) const;
    QByteArray listBytes(const QString &file) const;

    QString FDataDirectory;
    QString FDownloadDirectory;
    QHttpServer FServer;
    quint16 FPort = 0;
    std::function<void(const QString &)> FLog;
    QList<UsageReport> FUsageReports;
};
