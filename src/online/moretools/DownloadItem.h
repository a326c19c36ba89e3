#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;
class QTimer;
class TMultiDownLoader;

// One job of a TMultiDownLoader: an address and the local file it is stored under. The file
// is replaced only when the whole answer has arrived; a failed or stopped transfer leaves
// whatever was there before.
class TDownloadItem : public QObject
{
    Q_OBJECT
public:
    enum Status { dsReady, dsRunning, dsSucceeded, dsFailed, dsStopped };

    ~TDownloadItem() override;

    QUrl URL;
    QString LocalFile;
    int ThreadCount = 1; // connections for this file; the transfer always uses one

    Status status() const { return FStatus; }
    bool isRunning() const { return FStatus == dsRunning; }
    qint64 BytesReceived() const { return FBytesReceived; }
    // Size of the file on the server; -1 while unknown.
    qint64 BytesTotal() const { return FBytesTotal; }
    QString ErrorString() const { return FErrorString; }
    // Failed because nothing arrived for the downloader's time-out.
    bool Stalled() const { return FStalled; }
    TMultiDownLoader *Downloader() const { return FDownloader; }

private:
    friend class TMultiDownLoader;
    explicit TDownloadItem(TMultiDownLoader *AOwner);

    TMultiDownLoader *FDownloader;
    Status FStatus = dsReady;
    qint64 FBytesReceived = 0;
    qint64 FBytesTotal = -1;
    QString FErrorString;
    bool FStalled = false;
    QPointer<QNetworkReply> FReply;
    QTimer *FStallTimer = nullptr;
    std::unique_ptr<QSaveFile> FFile;
};
