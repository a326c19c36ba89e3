/*
 * Drives the more-tools dialog. On its first show it reads the more-tools catalogue into
 * FConfigViewItems and adds one tile per entry. Clicking a tile starts, or restarts, a
 * TMultiDownLoader job into System/MoreTools/<folder>/<folder>.exe. The job's progress and
 * finished signals find their tile through its progress tag. A finished download goes to
 * InstallMoreToolAsync, and FInstalling counts the installs still running so that done waits for
 * them. On the first close, or on destruction without one, downloads stop and SaveChanges drops
 * the installed ids from the catalogue and saves the tools manager.
 */
#include "online/ui/frmMoreTools.h"

#include "catalogue/logic/ToolsMgr.h"
#include "core/CoreCommon.h"
#include "online/ui/AddViewItem.h"
#include "online/moretools/DownloadCheck.h"
#include "online/moretools/DownloadInfo.h"
#include "online/ui/KVAddListView.h"
#include "online/moretools/MoreToolsInstall.h"
#include "online/moretools/MultiDownLoader.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>

#include <cmath>

namespace {

QString absoluteFolder(const QString &relative)
{
    // The trailing slash lets callers append a name directly, as in FMoreToolsPath + FolderName.
    return QFileInfo(ProgramPath(relative)).absoluteFilePath() + QLatin1Char('/');
}

} // namespace

TfrmMoreTools::TfrmMoreTools(QWidget *AOwner, TToolsMgr *AToolsMgr, bool ANull,
                             platform::RegistryStore AStore)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
    , FNull(ANull)
    , FToolsMgr(AToolsMgr)
    , FStore(std::move(AStore))
    , FInstallTimeoutMs(kInstallTimeoutMs)
{
    setObjectName(QStringLiteral("frmMoreTools"));
    setWindowTitle(QStringLiteral("更多小工具"));
    setFixedSize(628, 464);
    QFont windowFont(QStringLiteral("Tahoma"));
    // Families tried in order, so CJK text still renders where Tahoma has no glyphs.
    windowFont.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Microsoft YaHei"),
                            QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    windowFont.setPixelSize(11);
    setFont(windowFont);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlMain->setLineWidth(2);
    pnlMain->setGeometry(0, 0, 628, 464);

    // The title keeps its built-in picture: this window loads no skin.
    stlfm1 = new TSetTitlefame(pnlMain);
    stlfm1->setObjectName(QStringLiteral("stlfm1"));
    stlfm1->setGeometry(2, 2, 624, 31);
    stlfm1->setCaption(QStringLiteral("更多小工具"));

    lstAddListView = new TKVAddListView(pnlMain);
    lstAddListView->setObjectName(QStringLiteral("lstAddListView"));
    lstAddListView->setAccessibleName(QStringLiteral("可下载的小工具"));
    lstAddListView->setGeometry(2, 33, 624, 429);
    // 7 columns of 87 pixels take 609 of the 624-pixel width; 4 rows of 95 take 380 of the 429
    // height.
    lstAddListView->SetColCount(7);
    lstAddListView->SetRowCount(4);
    lstAddListView->SetViewItemWith(87);
    lstAddListView->SetViewItemHeight(95);
    // Says why the list is empty; over the list, which is then bare.
    lblMessage = new QLabel(pnlMain);
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setGeometry(22, 200, 584, 40);
    lblMessage->setAlignment(Qt::AlignCenter);
    lblMessage->setWordWrap(true);
    QFont messageFont = windowFont;
    messageFont.setPixelSize(14);
    lblMessage->setFont(messageFont);
    lblMessage->hide();

    lstAddListView->OnItemMouseDown
        = [this](TAddViewItem *tile) { guarded(this, [&] { lstAddListViewItemMouseDown(tile); }); };
    lstAddListView->OnItemDelete
        = [this](TAddViewItem *tile) { guarded(this, [&] { lstAddListViewItemDelete(tile); }); };

    // FormCreate
    FMultiDownLoader = new TMultiDownLoader();
    connect(FMultiDownLoader, &TMultiDownLoader::progress, this,
            [this](TDownloadItem *item, qint64 received, qint64 total) {
                guarded(this, [&] { DownloadProgress(item, received, total); });
            });
    connect(FMultiDownLoader, &TMultiDownLoader::finished, this,
            [this](TDownloadItem *item) { guarded(this, [&] { DownloadFinished(item); }); });
    FMoreToolsConfig
        = QFileInfo(ProgramPath(QStringLiteral("System/MoreTools/MoreToolsConfig.xml")))
              .absoluteFilePath();
    FToolsPath = absoluteFolder(QStringLiteral("System/Tools"));
    FMoreToolsPath = absoluteFolder(QStringLiteral("System/MoreTools"));
}

TfrmMoreTools::~TfrmMoreTools()
{
    // A window destroyed without done still stops its downloads and saves its installs; errors go
    // to the parent, because this window is being torn down.
    if (!FFinished) {
        FormDestroy();
        guarded(parentWidget(), [this] { SaveChanges(); });
    }
    // Deleted before the tiles are cleared, so no progress or finished signal reaches a tile that
    // is gone.
    delete FMultiDownLoader;
    FMultiDownLoader = nullptr;
    // The tiles point at the entries: they go first.
    lstAddListView->Clear();
    FConfigViewItems.clear();
}

void TfrmMoreTools::SetMessage(const QString &AText)
{
    lblMessage->setText(AText);
    lblMessage->setAccessibleName(AText);
    // Empty text hides the label and shows the bare list.
    lblMessage->setVisible(!AText.isEmpty());
}

void TfrmMoreTools::done(int result)
{
    // A package is running: the window closes when it has ended, so that the tool box hears
    // of the tool it installs.
    if (FInstalling > 0) {
        // The result is kept, and the install callback calls done again with it when the last
        // install ends.
        FCloseRequested = true;
        FCloseResult = result;
        SetMessage(InstallingText());
        return;
    }
    // FFinished makes stopping and saving run once, whether done or the destructor gets there
    // first.
    if (!FFinished) {
        FFinished = true;
        FormDestroy();
        guarded(this, [this] { SaveChanges(); });
    }
    QDialog::done(result);
}

void TfrmMoreTools::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show centres the window and loads the tiles; later shows leave the list as it
    // is.
    if (FShown)
        return;
    FShown = true;
    if (QWidget *owner = parentWidget()) {
        const QRect over = owner->window()->frameGeometry();
        move(over.center() - QPoint(width() / 2, height() / 2));
    }
    guarded(this, [this] { FormShow(); });
    lstAddListView->setFocus(Qt::OtherFocusReason);
}

void TfrmMoreTools::FormShow()
{
    // With ANull set, nothing is read and the list stays empty.
    if (FNull)
        return;
    TConfigViteItem::ReadViewItemsFile(FMoreToolsConfig, FConfigViewItems);
    lstAddListView->BeginUpdate();
    try {
        for (const auto &entry : FConfigViewItems) {
            TAddViewItem *tile = lstAddListView->AddItem(entry->Text, entry.get());
            tile->SetHint(entry->Description);
            // Relative picture paths are below the program directory.
            tile->SetImageFile(QDir::isAbsolutePath(entry->ImageFileName)
                                       || entry->ImageFileName.isEmpty()
                                   ? entry->ImageFileName
                                   : ProgramPath(entry->ImageFileName));
            // The entry's type reaches the tile through its numeric value.
            tile->SetShowViewItemType(TShowViewItemType(quint8(entry->ItemType)));
        }
    } catch (...) {
        // EndUpdate still runs when a tile fails to build, so the view is not left frozen.
        lstAddListView->EndUpdate();
        throw;
    }
    lstAddListView->EndUpdate();
}

void TfrmMoreTools::FormDestroy()
{
    // Downloads stop with the window.
    if (FMultiDownLoader)
        FMultiDownLoader->StopAll();
}

void TfrmMoreTools::SaveChanges()
{
    // Without an install, neither the catalogue nor the manager's files are written.
    if (!ItemChanged())
        return;
    RemoveInstalledEntries(FMoreToolsConfig, FChangeId);
    if (FToolsMgr)
        FToolsMgr->SaveXml();
}

void TfrmMoreTools::lstAddListViewItemMouseDown(TAddViewItem *AViewItem)
{
    // Tiles without a catalogue entry ignore the click.
    TConfigViteItem *entry = AViewItem ? AViewItem->DataObject() : nullptr;
    if (!entry)
        return;
    auto *job = qobject_cast<TDownloadItem *>(AViewItem->ProgressTag());
    // A tile whose job the loader still owns restarts that job instead of adding a second one, as
    // in a retry after a failure.
    if (job && FMultiDownLoader->Owns(job)) {
        FMultiDownLoader->Start(job);
        return;
    }
    // Names from the server become paths here only when they are plain names.
    if (!IsPlainName(entry->FolderName) || !IsServerPath(entry->ExeFileName)) {
        // The entry is refused without creating any folder or job.
        AViewItem->SetAddViewItemType(avitDownloadeFailed);
        return;
    }
    // Example: folder name "Calc" gives the folder .../System/MoreTools/Calc and the target
    // .../System/MoreTools/Calc/Calc.exe.
    const QString folder = FMoreToolsPath + entry->FolderName;
    QDir().mkpath(folder);
    job = FMultiDownLoader->AddItem();
    InitDownloadItem({{},
                      {},
                      entry->ExeFileName,
                      folder + QLatin1Char('/') + entry->FolderName + QStringLiteral(".exe")},
                     job, FStore);
    // The tag ties the tile to its job; TileOfJob and a later click find the job through it.
    AViewItem->SetProgressTag(job);
    FMultiDownLoader->Start(job);
}

void TfrmMoreTools::lstAddListViewItemDelete(TAddViewItem *AViewItem)
{
    if (!AViewItem)
        return;
    auto *job = qobject_cast<TDownloadItem *>(AViewItem->ProgressTag());
    // Deleting a tile stops its job; the job stays owned, so a click can start it again.
    if (job && FMultiDownLoader->Owns(job))
        FMultiDownLoader->Stop(job);
}

TAddViewItem *TfrmMoreTools::TileOfJob(const TDownloadItem *AItem) const
{
    // Linear search over the tiles; null when no tile carries this job.
    for (TAddViewItem *tile : lstAddListView->items()) {
        if (tile->ProgressTag() == AItem)
            return tile;
    }
    return nullptr;
}

void TfrmMoreTools::DownloadProgress(TDownloadItem *AItem, qint64 AReceived, qint64 ATotal)
{
    TAddViewItem *tile = TileOfJob(AItem);
    if (!tile || ATotal <= 0)
        return; // without the size nothing can be shown but the bar
    // Example: 512 bytes of 2048 gives 25; the value is rounded, not truncated.
    tile->SetProgress(int(std::lround(double(AReceived) * 100.0 / double(ATotal))));
}

void TfrmMoreTools::DownloadFinished(TDownloadItem *AItem)
{
    // A stopped transfer was the user's cancel: the view has put the tile back already.
    if (AItem->status() == TDownloadItem::dsStopped)
        return;
    TAddViewItem *tile = TileOfJob(AItem);
    if (!tile)
        return;
    if (AItem->status() != TDownloadItem::dsSucceeded) {
        // The tile says what became of it; a click starts the job again.
        tile->SetAddViewItemType(avitDownloadeFailed);
        // Stalled and failed transfers get different words over the same failed state.
        tile->SetFailText(AItem->Stalled() ? StalledText() : DownloadFailedText());
        return;
    }
    Install(tile);
}

void TfrmMoreTools::Install(TAddViewItem *AViewItem)
{
    const TConfigViteItem *entry = AViewItem->DataObject();
    // An entry-less tile ends as a failed install without running anything.
    if (!entry) {
        InstallEnded(AViewItem, nullptr);
        return;
    }
    // The package runs on a worker thread; the window stays live meanwhile.
    ++FInstalling;
    InstallMoreToolAsync(entry, TConfigViewItemType(quint8(AViewItem->ShowViewItemType())),
                         FToolsMgr, FMoreToolsPath, FToolsPath, FInstallTimeoutMs, this,
                         [this, AViewItem](TConfigViteItem *result) {
                             // The count drops before InstallEnded, so a pending close can go
                             // through once it reaches zero.
                             --FInstalling;
                             guarded(this, [&] { InstallEnded(AViewItem, result); });
                             // The second done call gets past the install check and runs the stop
                             // and save.
                             if (FCloseRequested && FInstalling == 0)
                                 done(FCloseResult);
                         });
}

void TfrmMoreTools::InstallEnded(TAddViewItem *AViewItem, TConfigViteItem *AResult)
{
    if (AResult) {
        // The id is kept for SaveChanges, which removes it from the more-tools catalogue.
        FChangeId.append(AResult->ItemID);
        AViewItem->SetProgress(100);
        AViewItem->SetAddViewItemType(avitDownloaded);
    } else {
        // A null result marks the tile failed, and a click on it starts the download again.
        AViewItem->SetAddViewItemType(avitDownloadeFailed);
        AViewItem->SetFailText(InstallFailedText());
    }
}
