#pragma once

#include "catalogue/ConfigViteItem.h"
#include "platform/RegistryStore.h"

#include <QDialog>
#include <QList>

class QFrame;
class TAddViewItem;
class TDownloadItem;
class TKVAddListView;
class TMultiDownLoader;
class TSetTitlefame;
class TToolsMgr;

// The more-tools window: lists the tools the last catalogue check found new or newer, and
// installs one when its tile is clicked: the package is downloaded, checked against the
// catalogue's digest, copied into System/Tools/<folder>/ and run there, and the tool box's
// catalogue gains or updates the tool. When the window goes, installed tools leave the
// more-tools catalogue and the tool box's catalogue files are saved.
class TfrmMoreTools : public QDialog
{
    Q_OBJECT
public:
    // AToolsMgr: the tool box's catalogue manager, not owned. ANull: nothing to list.
    TfrmMoreTools(QWidget *AOwner, TToolsMgr *AToolsMgr, bool ANull,
                  platform::RegistryStore AStore = platform::RegistryStore());
    ~TfrmMoreTools() override;

    // True when a tool was installed into the manager while the window was open.
    bool ItemChanged() const { return !FChangeId.isEmpty(); }
    const QList<int> &ChangeId() const { return FChangeId; }

    TSetTitlefame *stlfm1 = nullptr;
    QFrame *pnlMain = nullptr;
    TKVAddListView *lstAddListView = nullptr;

    TMultiDownLoader *Downloader() const { return FMultiDownLoader; }
    // How long a package may run before its installation counts as failed.
    void SetInstallTimeout(int AMilliseconds) { FInstallTimeoutMs = AMilliseconds; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void FormDestroy();
    void SaveChanges();
    void lstAddListViewItemMouseDown(TAddViewItem *AViewItem);
    void lstAddListViewItemDelete(TAddViewItem *AViewItem);
    void DownloadProgress(TDownloadItem *AItem, qint64 AReceived, qint64 ATotal);
    void DownloadFinished(TDownloadItem *AItem);
    TAddViewItem *TileOfJob(const TDownloadItem *AItem) const;
    bool Install(TAddViewItem *AViewItem);

    bool FNull;
    TToolsMgr *FToolsMgr;
    QString FMoreToolsConfig;
    QString FToolsPath;
    QString FMoreToolsPath;
    TConfigViteItemList FConfigViewItems;
    TMultiDownLoader *FMultiDownLoader = nullptr;
    QList<int> FChangeId;

    platform::RegistryStore FStore;
    int FInstallTimeoutMs;
    bool FShown = false;
    bool FFinished = false;
};
