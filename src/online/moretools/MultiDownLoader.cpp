/*
 * Downloads files over HTTP, one QSaveFile and one network reply per item. A job goes from Start,
 * through ReadAvailable on each readyRead, to Finish; Fail and Stop can end it sooner. Only Finish
 * commits the save file, so the target is replaced only by a complete answer. Detach is the shared
 * teardown: it stops the stall timer, aborts the reply and cancels the file. Each of Fail,
 * Finish's success path and Stop sets the status before it emits `finished`. StartSync and
 * StartAllSync wrap Start in a local event loop.
 */
#include "online/moretools/MultiDownLoader.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

TDownloadItem::TDownloadItem(TMultiDownLoader *AOwner)
    : QObject(AOwner)
    , FDownloader(AOwner)
{
}

TDownloadItem::~TDownloadItem()
{
    // An item destroyed mid-transfer aborts its reply and discards the temporary file, leaving the
    // target as it was.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
    if (FFile)
        FFile->cancelWriting();
}

TMultiDownLoader::TMultiDownLoader(QObject *AParent)
    : QObject(AParent)
    , FManager(new QNetworkAccessManager(this))
{
}

TMultiDownLoader::~TMultiDownLoader()
{
    // Stop quietly: nobody listens any more.
    blockSignals(true);
    StopAll();
}

TDownloadItem *TMultiDownLoader::AddItem()
{
    auto *item = new TDownloadItem(this);
    FItems.append(item);
    return item;
}

bool TMultiDownLoader::Owns(const QObject *AObject) const
{
    for (const TDownloadItem *item : FItems) {
        if (item == AObject)
            return true;
    }
    return false;
}

void TMultiDownLoader::Detach(TDownloadItem *AItem)
{
    if (AItem->FStallTimer)
        AItem->FStallTimer->stop();
    // FReply is cleared before abort. The reply's finished handler compares against FReply, so it
    // will not run Finish for this reply.
    if (AItem->FReply) {
        QNetworkReply *reply = AItem->FReply;
        AItem->FReply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    if (AItem->FFile) {
        // cancelWriting throws away the temporary file; the target file is never touched here.
        AItem->FFile->cancelWriting();
        AItem->FFile.reset();
    }
}

void TMultiDownLoader::Start(TDownloadItem *AItem)
{
    // Items belonging to another downloader, or null, are ignored.
    if (!AItem || AItem->FDownloader != this)
        return;
    // A restart first drops any old reply and temporary file, and the counters are reset, so the
    // job begins again from 0.
    Detach(AItem);
    AItem->FBytesReceived = 0;
    AItem->FBytesTotal = -1;
    AItem->FErrorString.clear();
    AItem->FStalled = false;
    AItem->FStatus = TDownloadItem::dsRunning;

    // A bad item fails at once, which emits `finished` before Start returns.
    if (!AItem->URL.isValid() || AItem->LocalFile.isEmpty()) {
        Fail(AItem, QStringLiteral("no address or no local file"));
        return;
    }
    QDir().mkpath(QFileInfo(AItem->LocalFile).absolutePath());
    AItem->FFile = std::make_unique<QSaveFile>(AItem->LocalFile);
    // With the fallback off, QSaveFile never writes straight into the target, even when it cannot
    // create a temporary file.
    AItem->FFile->setDirectWriteFallback(false);
    if (!AItem->FFile->open(QIODevice::WriteOnly)) {
        Fail(AItem, AItem->FFile->errorString());
        return;
    }

    QNetworkRequest request(AItem->URL);
    QNetworkReply *reply = FManager->get(request);
    AItem->FReply = reply;
    // Silence from the server is timed here, from the start and anew with every piece that
    // arrives, so that a stall is told apart from other failures.
    if (FTimeoutMs > 0) {
        // One stall timer is made per item and parented to it, then reused on every restart. Its
        // handler ignores timeouts once the item is no longer running.
        if (!AItem->FStallTimer) {
            AItem->FStallTimer = new QTimer(AItem);
            AItem->FStallTimer->setSingleShot(true);
            connect(AItem->FStallTimer, &QTimer::timeout, this, [this, AItem] {
                if (!AItem->isRunning())
                    return;
                Fail(AItem, QStringLiteral("nothing arrived for %1 ms").arg(FTimeoutMs), true);
            });
        }
        AItem->FStallTimer->start(FTimeoutMs);
        // Arriving headers also count as activity; start() without an argument reuses the last
        // interval.
        connect(reply, &QNetworkReply::metaDataChanged, this, [AItem, reply] {
            if (AItem->FReply == reply && AItem->FStallTimer)
                AItem->FStallTimer->start();
        });
    }
    // Progress is counted here from what arrives: the reply's own progress signal is held
    // back for data that arrives in one burst.
    connect(reply, &QNetworkReply::readyRead, this, [this, AItem] { ReadAvailable(AItem); });
    // A reply replaced by a restart no longer matches FReply, so its late `finished` is ignored.
    connect(reply, &QNetworkReply::finished, this, [this, AItem, reply] {
        if (AItem->FReply == reply)
            Finish(AItem);
    });
}

void TMultiDownLoader::ReadAvailable(TDownloadItem *AItem)
{
    QNetworkReply *reply = AItem->FReply;
    if (!reply || !AItem->FFile)
        return;
    const QByteArray bytes = reply->isOpen() ? reply->readAll() : QByteArray();
    if (bytes.isEmpty())
        return;
    // The timer is restarted only while active, so a timer already stopped by Detach stays
    // stopped.
    if (AItem->FStallTimer && AItem->FStallTimer->isActive())
        AItem->FStallTimer->start();
    if (AItem->FFile->write(bytes) != bytes.size()) {
        Fail(AItem, AItem->FFile->errorString());
        return;
    }
    AItem->FBytesReceived += bytes.size();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // The total comes from Content-Length, or -1 when the header is absent. Example: with the
    // header at 5000 and two pieces of 2048, progress reports 2048/5000, then 4096/5000.
    AItem->FBytesTotal = length.isValid() ? length.toLongLong() : -1;
    emit progress(AItem, AItem->FBytesReceived, AItem->FBytesTotal);
}

void TMultiDownLoader::Fail(TDownloadItem *AItem, const QString &AError, bool AStalled)
{
    Detach(AItem);
    AItem->FStatus = TDownloadItem::dsFailed;
    AItem->FErrorString = AError;
    AItem->FStalled = AStalled;
    emit finished(AItem);
}

void TMultiDownLoader::Finish(TDownloadItem *AItem)
{
    QNetworkReply *reply = AItem->FReply;
    // The last bytes are drained first. A write failure there has already called Fail, and then
    // the status is no longer dsRunning.
    ReadAvailable(AItem);
    if (AItem->FStatus != TDownloadItem::dsRunning)
        return; // failed while writing
    if (reply->error() != QNetworkReply::NoError) {
        Fail(AItem, reply->errorString());
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Only 200 counts as success; any other code, such as 206 or 404, fails with that code.
    if (status != 200) {
        Fail(AItem, QStringLiteral("HTTP status %1").arg(status));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const qint64 written = AItem->FFile->pos();
    // Example: Content-Length 5000 with only 4096 bytes written fails with "the answer ended after
    // 4096 of 5000 bytes".
    if (length.isValid() && length.toLongLong() != written) {
        Fail(AItem,
             QStringLiteral("the answer ended after %1 of %2 bytes")
                 .arg(written)
                 .arg(length.toLongLong()));
        return;
    }
    // flush() notices a full disk that commit() alone would not.
    if (!AItem->FFile->flush() || !AItem->FFile->commit()) {
        Fail(AItem, AItem->FFile->errorString());
        return;
    }
    // Once committed, the target holds the new file. FReply is cleared before the reply is
    // scheduled for deletion.
    AItem->FFile.reset();
    AItem->FReply = nullptr;
    if (AItem->FStallTimer)
        AItem->FStallTimer->stop();
    reply->deleteLater();
    AItem->FBytesReceived = written;
    // Without a Content-Length, the total becomes the byte count actually written.
    if (AItem->FBytesTotal < 0)
        AItem->FBytesTotal = written;
    AItem->FStatus = TDownloadItem::dsSucceeded;
    emit finished(AItem);
}

void TMultiDownLoader::Stop(TDownloadItem *AItem)
{
    // Only running jobs are stopped; finished jobs, or jobs never started, emit nothing.
    if (!AItem || AItem->FDownloader != this || AItem->FStatus != TDownloadItem::dsRunning)
        return;
    Detach(AItem);
    AItem->FStatus = TDownloadItem::dsStopped;
    emit finished(AItem);
}

void TMultiDownLoader::StopAll()
{
    // The loop runs over a copy, so items added by handlers during the `finished` signals do not
    // disturb it.
    const QList<TDownloadItem *> items = FItems;
    for (TDownloadItem *item : items)
        Stop(item);
}

void TMultiDownLoader::StartSync(TDownloadItem *AItem)
{
    if (!AItem || AItem->FDownloader != this)
        return;
    QEventLoop loop;
    const QMetaObject::Connection done
        = connect(this, &TMultiDownLoader::finished, &loop, [&loop, AItem](TDownloadItem *item) {
              if (item == AItem)
                  loop.quit();
          });
    Start(AItem);
    // If Start has already ended the job, its `finished` came before exec; the loop is skipped,
    // since nothing would ever quit it.
    if (AItem->isRunning())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    disconnect(done);
}

void TMultiDownLoader::StartAllSync()
{
    const QList<TDownloadItem *> items = FItems;
    // Succeeded jobs are skipped, so calling it again retries only the jobs that did not succeed.
    for (TDownloadItem *item : items) {
        if (item->status() != TDownloadItem::dsSucceeded)
            StartSync(item);
    }
}
