#pragma once

#include "online/moretools/DownloadItem.h"

#include <QList>
#include <QObject>

class QNetworkAccessManager;

// A downloader of several files at once over HTTP. Transfers run in the network stack's
// own workers; progress and the end of each job are signalled on the thread that owns the
// downloader (the user-interface thread). A job can be stopped and started again, from 0.
class TMultiDownLoader : public QObject
{
    Q_OBJECT
public:
    explicit TMultiDownLoader(QObject *AParent = nullptr);
    ~TMultiDownLoader() override;

    // A new job, owned by the downloader.
    TDownloadItem *AddItem();
    const QList<TDownloadItem *> &Items() const { return FItems; }
    bool Owns(const QObject *AObject) const;

    // Starts the job (again, from the beginning when it ran before); returns at once.
    void Start(TDownloadItem *AItem);
    // Starts the job and waits in a local loop until it has ended; user input is held back
    // meanwhile. Not for windows: they use Start and the signals.
    void StartSync(TDownloadItem *AItem);
    // Every job not yet succeeded, one after another, waiting for each.
    void StartAllSync();
    // Stops a running job; its file stays as it was. `finished` is signalled with dsStopped.
    void Stop(TDownloadItem *AItem);
    void StopAll();

    // A transfer that receives nothing for this long has stalled and fails, Stalled() set
    // (0: never).
    void SetTimeout(int AMilliseconds) { FTimeoutMs = AMilliseconds; }
    int Timeout() const { return FTimeoutMs; }

signals:
    void progress(TDownloadItem *item, qint64 received, qint64 total);
    void finished(TDownloadItem *item);

private:
    void ReadAvailable(TDownloadItem *AItem);
    void Finish(TDownloadItem *AItem);
    void Detach(TDownloadItem *AItem);
    void Fail(TDownloadItem *AItem, const QString &AError, bool AStalled = false);

    QNetworkAccessManager *FManager;
    QList<TDownloadItem *> FItems;
    int FTimeoutMs = 20000;
};
