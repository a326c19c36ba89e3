/*
 * Runs the more-tools check as a chain of downloads on one TMultiDownLoader: the catalogue, then
 * its signature, then the pictures of new entries. Each step is started from the `finished`
 * handler of the step before it. Every handler listens to the same downloader signal, so each one
 * filters for the item it started. A single-shot deadline covers the whole chain. End clears
 * FRunning, so whichever comes second, a late step or the deadline, returns without effect.
 */
#include "online/moretools/MoreToolsCheck.h"

#include "online/moretools/DownloadInfo.h"
#include "online/moretools/MultiDownLoader.h"

#include <QTimer>

TMoreToolsCheck::TMoreToolsCheck(platform::RegistryStore AStore, QString APublicKeyFile,
                                 QObject *AParent)
    : QObject(AParent)
    , FManage(std::move(AStore), std::move(APublicKeyFile))
    , FDownloader(new TMultiDownLoader(this))
    , FDeadline(new QTimer(this))
{
    FDownloader->SetTimeout(FManage.Timeout());
    FDeadline->setSingleShot(true);
    connect(FDeadline, &QTimer::timeout, this, [this] {
        if (!FRunning)
            return;
        // Half a check is no check: nothing of it is offered.
        FDownloader->blockSignals(true);
        FDownloader->StopAll();
        FDownloader->blockSignals(false);
        FManage.ForgetCatalogue();
        End(NoConnection);
    });
}

TMoreToolsCheck::~TMoreToolsCheck()
{
    // Any job still running is stopped without signals, so no step handler runs into an object
    // that is being destroyed.
    FDownloader->blockSignals(true);
    FDownloader->StopAll();
}

void TMoreToolsCheck::SetTimeout(int AMilliseconds)
{
    FManage.SetTimeout(AMilliseconds);
    FDownloader->SetTimeout(AMilliseconds);
}

void TMoreToolsCheck::Start()
{
    if (FRunning)
        return;
    FRunning = true;
    // An old catalogue never survives a failed check.
    FManage.ForgetCatalogue();
    // The deadline starts before the first download, so it bounds the catalogue, the signature and
    // the pictures together.
    FDeadline->start(FDeadlineMs);
    TDownloadItem *item = FDownloader->AddItem();
    InitDownloadItem(FManage.CatalogueDownload(), item, FManage.Store());
    // The handler is connected before Start because Start can fail at once and emit `finished`
    // before it returns.
    connect(FDownloader, &TMultiDownLoader::finished, this, [this, item](TDownloadItem *done) {
        if (done == item)
            CatalogueArrived(done);
    });
    FDownloader->Start(item);
}

void TMoreToolsCheck::CatalogueArrived(TDownloadItem *AItem)
{
    if (!FRunning)
        return;
    // A failed or stopped catalogue download ends as NoConnection. Either way, no catalogue file
    // from it is kept.
    if (AItem->status() != TDownloadItem::dsSucceeded) {
        FManage.ForgetCatalogue();
        End(NoConnection);
        return;
    }
    if (!FManage.CatalogueArrived()) {
        // An empty answer is nothing anybody signed.
        FManage.ForgetCatalogue();
        End(NotVerified);
        return;
    }
    TDownloadItem *item = FDownloader->AddItem();
    InitDownloadItem(FManage.SignatureDownload(), item, FManage.Store());
    connect(FDownloader, &TMultiDownLoader::finished, this, [this, item](TDownloadItem *done) {
        if (done == item)
            SignatureArrived(done);
    });
    FDownloader->Start(item);
}

void TMoreToolsCheck::SignatureArrived(TDownloadItem *AItem)
{
    if (!FRunning)
        return;
    // The catalogue came from the server: a signature that did not come is one missing, a
    // stall or a broken connection is no connection.
    if (AItem->status() != TDownloadItem::dsSucceeded && AItem->Stalled()) {
        FManage.ForgetCatalogue();
        End(NoConnection);
        return;
    }
    if (!FManage.VerifyCatalogue()) {
        End(NotVerified);
        return;
    }
    if (!FManage.InitAddToolsConfig()) {
        End(NothingNew);
        return;
    }
    const QList<TDownloadInfo> pictures = FManage.PictureDownloads();
    FPicturesLeft = int(pictures.size());
    // With no pictures to fetch, PictureArrived is called directly; the count is 0, so the check
    // saves and ends Found.
    if (FPicturesLeft == 0) {
        PictureArrived();
        return;
    }
    QList<TDownloadItem *> items;
    for (const TDownloadInfo &picture : pictures) {
        TDownloadItem *item = FDownloader->AddItem();
        InitDownloadItem(picture, item, FManage.Store());
        items.append(item);
    }
    connect(FDownloader, &TMultiDownLoader::finished, this, [this, items](TDownloadItem *done) {
        // A picture that does not come leaves its tile without one, as before.
        if (items.contains(done)) {
            // The count drops whatever the picture's outcome. Example: with 3 pictures, one of
            // them failing, the third `finished` brings it to 0 and the check ends Found.
            --FPicturesLeft;
            PictureArrived();
        }
    });
    // All items are created and the handler connected before any job starts, so a job that fails
    // at once is still counted.
    for (TDownloadItem *item : items)
        FDownloader->Start(item);
}

void TMoreToolsCheck::PictureArrived()
{
    if (!FRunning || FPicturesLeft > 0)
        return;
    FManage.SaveMoreTools();
    End(Found);
}

void TMoreToolsCheck::End(Result AResult)
{
    // FRunning is cleared first, so any handler or deadline that fires later returns without
    // acting.
    FRunning = false;
    FDeadline->stop();
    FResult = AResult;
    emit finished(int(AResult));
}
