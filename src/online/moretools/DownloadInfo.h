#pragma once

#include "platform/core/RegistryStore.h"

#include <QString>

class TDownloadItem;

// One file to fetch from the download server.
struct TDownloadInfo
{
    QString ID; // carried empty
    QString Version; // carried empty
    QString URLFile; // path below the channel folder, with '/' ("MoreTools/MoreToolsConfig.xml")
    QString SaveFile; // full local path the file is stored under
};

// The channel folder: "/TVNUpdate/", or "/TVNUpdateTest/" when the installation store's
// UpdateTest is true. Read anew for every address.
QString GetUpdateFolder(const platform::RegistryStore &AStore = platform::RegistryStore());
// Download base address + channel folder + URLFile, joined as they are.
QString DownloadAddress(const QString &AURLFile,
                        const platform::RegistryStore &AStore = platform::RegistryStore());
// Points the item at the address of AInfo.URLFile and at AInfo.SaveFile, one connection.
void InitDownloadItem(const TDownloadInfo &AInfo, TDownloadItem *AItem,
                      const platform::RegistryStore &AStore = platform::RegistryStore());
// Fetches one file and returns when the transfer has ended. Errors are swallowed: the file
// is there, whole, or it is not. Returns whether the transfer succeeded.
bool DownloadFileNow(const TDownloadInfo &AInfo,
                     const platform::RegistryStore &AStore = platform::RegistryStore(),
                     int ATimeoutMs = -1);
