#pragma once

#include "catalogue/logic/ConfigViteItem.h"
#include "platform/core/RegistryStore.h"

#include <QDialog>
#include <QList>

class QFrame;
class QLabel;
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

    // What the empty window says: why there is nothing to list.
    static QString NoConnectionText() { return QStringLiteral("无法连接下载服务器，请检查网络后再试"); }
    static QString NothingNewText() { return QStringLiteral("没有新的小工具"); }
    static QString NotVerifiedText()
    {
        return QStringLiteral("小工具目录未通过校验，暂不提供下载");
    }
    // The line shown over the list (empty: none).
    void SetMessage(const QString &AText);
    QLabel *lblMessage = nullptr;

    // The words a tile shows over its retry badge.
    static QString StalledText() { return QStringLiteral("下载无响应"); }
    static QString DownloadFailedText() { return QStringLiteral("下载失败"); }
    static QString InstallFailedText() { return QStringLiteral("安装失败"); }
    static QString InstallingText() { return QStringLiteral("正在安装，安装结束后窗口将关闭"); }
    // Whether an installation is running; closing waits for it (the window closes itself
    // when it ends).
    bool Installing() const { return FInstalling > 0; }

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
    void Install(TAddViewItem *AViewItem);
    void InstallEnded(TAddViewItem *AViewItem, TConfigViteItem *AResult);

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
    int FInstalling = 0;
    bool FCloseRequested = false;
    int FCloseResult = 0;
};
