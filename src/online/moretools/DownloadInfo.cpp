/*
 * Turns a download description into a server address and runs single downloads. The store's
 * UpdateTest flag picks the test or the regular update folder. DownloadFileNow fills one item and
 * waits for it, reporting success only for a finished, succeeded item.
 */
#include "online/moretools/DownloadInfo.h"

#include "core/CoreCommon.h"
#include "online/moretools/MultiDownLoader.h"

QString GetUpdateFolder(const platform::RegistryStore &AStore)
{
    return AStore.readBool(QStringLiteral("UpdateTest")) ? QStringLiteral("/TVNUpdateTest/")
                                                         : QStringLiteral("/TVNUpdate/");
}

QString DownloadAddress(const QString &AURLFile, const platform::RegistryStore &AStore)
{
    // For "Tools/a.exe" on the regular channel this gives DownloadBaseUrl() +
    // "/TVNUpdate/Tools/a.exe".
    return DownloadBaseUrl() + GetUpdateFolder(AStore) + AURLFile;
}

void InitDownloadItem(const TDownloadInfo &AInfo, TDownloadItem *AItem,
                      const platform::RegistryStore &AStore)
{
    if (!AItem)
        return;
    // Each item is fetched over one connection.
    AItem->ThreadCount = 1;
    AItem->URL = QUrl(DownloadAddress(AInfo.URLFile, AStore));
    AItem->LocalFile = AInfo.SaveFile;
}

bool DownloadFileNow(const TDownloadInfo &AInfo, const platform::RegistryStore &AStore,
                     int ATimeoutMs)
{
    TMultiDownLoader downloader;
    // A negative timeout keeps the downloader's own default.
    if (ATimeoutMs >= 0)
        downloader.SetTimeout(ATimeoutMs);
    TDownloadItem *item = downloader.AddItem();
    InitDownloadItem(AInfo, item, AStore);
    downloader.StartSync(item);
    // Any status but succeeded, a timeout included, gives false.
    return item->status() == TDownloadItem::dsSucceeded;
}
