#pragma once

#include "catalogue/logic/ConfigViteItem.h"
#include "online/moretools/DownloadInfo.h"
#include "platform/core/RegistryStore.h"

#include <QList>
#include <QString>

// The check behind the tool box's more button: fetches the online catalogue with its
// signature, keeps the tools that are not installed or are newer than the installed ones,
// fetches their pictures and leaves the result in System/MoreTools/MoreToolsConfig.xml.
class TToolsUpdateManage
{
public:
    // Paths come from ProgramPath; the store picks the channel, the key checks the catalogue.
    explicit TToolsUpdateManage(platform::RegistryStore AStore = platform::RegistryStore(),
                                QString APublicKeyFile = QString());
    ~TToolsUpdateManage();

    TToolsUpdateManage(const TToolsUpdateManage &) = delete;
    TToolsUpdateManage &operator=(const TToolsUpdateManage &) = delete;

    // Downloads the catalogue and its detached signature. True when the catalogue is there,
    // not empty and signed with the maker's key; otherwise no catalogue file is left.
    bool CheckUpdate();
    // Keeps the entries that are valid and new (cvitAdd) or newer (cvitUpdate) than the
    // installed tool with their ItemID. True when any is left.
    bool InitAddToolsConfig();
    // Fetches the picture of each entry whose folder does not exist yet and points every
    // entry at its local picture.
    void InitAddToolsImage();
    // Writes the remaining entries back into the catalogue file.
    void SaveMoreTools();

    // The steps of CheckUpdate and InitAddToolsImage, for the check that runs on the event
    // loop (TMoreToolsCheck). The two files the check fetches, in order:
    TDownloadInfo CatalogueDownload() const;
    TDownloadInfo SignatureDownload() const;
    // Removes the catalogue and its signature.
    void ForgetCatalogue() const;
    // Whether the catalogue arrived with something in it.
    bool CatalogueArrived() const;
    // True when the catalogue is signed with the maker's key; otherwise both files go.
    bool VerifyCatalogue() const;
    // The pictures to fetch (for entries whose folder did not exist; the folders are made
    // now), with every entry pointed at its local picture.
    QList<TDownloadInfo> PictureDownloads();

    const platform::RegistryStore &Store() const { return FStore; }
    int Timeout() const { return FTimeoutMs; }

    int UpdateCount() const { return int(FConfigViewItems.size()); }
    const TConfigViteItemList &ConfigViewItems() const { return FConfigViewItems; }

    QString MoreToolsConfig() const { return FMoreToolsConfig; }
    QString SignatureFile() const { return FMoreToolsConfig + QStringLiteral(".sig"); }
    QString ToolsConfig() const { return FToolsConfig; }
    QString MoreToolsPath() const { return FMoreToolsPath; }

    // Transfer time-out of every download (no data for this long: stalled), in milliseconds.
    void SetTimeout(int AMilliseconds) { FTimeoutMs = AMilliseconds; }

private:
    QString FMoreToolsConfig;
    QString FToolsConfig;
    QString FMoreToolsPath;
    TConfigViteItemList FConfigViewItems;
    platform::RegistryStore FStore;
    QString FPublicKeyFile;
    int FTimeoutMs = 20000;
};
