#include "online/moretools/MoreToolsInstall.h"

#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ToolsMgr.h"
#include "core/CoreCommon.h"
#include "online/moretools/DownloadCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <memory>

#include <algorithm>

namespace {

bool replaceCopy(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace

namespace {

// What can be judged on the owner's thread before anything is copied or run.
bool MayInstall(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                const TToolsMgr *AToolsMgr)
{
    if (!AEntry || !AToolsMgr || !IsPlainName(AEntry->FolderName) || !IsPlainName(AEntry->ExeName))
        return false;
    if (AShowType != cvitUpdate && AShowType != cvitAdd)
        return false;
    // Nothing to update: run nothing.
    return AShowType != cvitUpdate
        || std::any_of(AToolsMgr->FConfigViewItems.cbegin(), AToolsMgr->FConfigViewItems.cend(),
                       [AEntry](const auto &item) { return item->ItemID == AEntry->ItemID; });
}

// The files and the package run: touches no shared state, so it may run on a worker thread.
// A folder this installation makes goes again when it fails: no half-installed tool stays.
bool InstallFiles(const QString &AFolder, const QString &AExeName, const QString &ASha256,
                  const QString &AMoreToolsPath, const QString &AToolsPath, int ATimeoutMs)
{
    const QString package
        = AMoreToolsPath + AFolder + QLatin1Char('/') + AFolder + QStringLiteral(".exe");
    const QString picture
        = AMoreToolsPath + AFolder + QLatin1Char('/') + AFolder + QStringLiteral(".png");
    if (IsFileMissingOrEmpty(package))
        return false;
    // Nothing that does not match the signed catalogue's digest is kept, copied or run.
    if (!FileMatchesSha256(package, ASha256)) {
        QFile::remove(package);
        return false;
    }
    if (!QFileInfo(picture).isFile())
        return false;

    const QString installFolder = AToolsPath + AFolder;
    const bool freshFolder = !QFileInfo::exists(installFolder);
    auto failed = [&] {
        if (freshFolder)
            QDir(installFolder).removeRecursively();
        return false;
    };
    if (!QDir().mkpath(installFolder))
        return failed();
    const QString installedPackage
        = installFolder + QLatin1Char('/') + AFolder + QStringLiteral(".exe");
    const QString installedPicture
        = installFolder + QLatin1Char('/') + AFolder + QStringLiteral(".png");
    if (!replaceCopy(package, installedPackage) || !replaceCopy(picture, installedPicture))
        return failed();
    // The copy is what runs: check it again.
    if (!FileMatchesSha256(installedPackage, ASha256)) {
        QFile::remove(installedPackage);
        return failed();
    }
    QFile::setPermissions(installedPackage,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (!RunInstaller(installedPackage, ATimeoutMs))
        return failed();
    // A package that ran but left no program would give a tile that starts nothing.
    if (!QFileInfo(installFolder + QLatin1Char('/') + AExeName).isFile())
        return failed();
    return true;
}

// Back on the owner's thread: the tool box entry gains the installed tool.
TConfigViteItem *ApplyInstalled(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                                TToolsMgr *AToolsMgr, const QString &AToolsPath, bool AFreshFolder)
{
    const QString installFolder = AToolsPath + AEntry->FolderName;
    TConfigViteItem *result = AShowType == cvitUpdate ? AToolsMgr->UpdateViewItem(AEntry)
                                                      : AToolsMgr->AddedViewItem(AEntry);
    if (!result) {
        if (AFreshFolder)
            QDir(installFolder).removeRecursively();
        return nullptr;
    }
    result->ExeFileName
        = QFileInfo(installFolder + QLatin1Char('/') + AEntry->ExeName).absoluteFilePath();
    result->ImageFileName = QFileInfo(installFolder + QLatin1Char('/') + AEntry->FolderName
                                      + QStringLiteral(".png"))
                                .absoluteFilePath();
    return result;
}

} // namespace

TConfigViteItem *InstallMoreTool(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                                 TToolsMgr *AToolsMgr, const QString &AMoreToolsPath,
                                 const QString &AToolsPath, int ATimeoutMs)
{
    if (!MayInstall(AEntry, AShowType, AToolsMgr))
        return nullptr;
    const bool freshFolder = !QFileInfo::exists(AToolsPath + AEntry->FolderName);
    if (!InstallFiles(AEntry->FolderName, AEntry->ExeName, AEntry->Sha256, AMoreToolsPath,
                      AToolsPath, ATimeoutMs))
        return nullptr;
    return ApplyInstalled(AEntry, AShowType, AToolsMgr, AToolsPath, freshFolder);
}

void InstallMoreToolAsync(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                          TToolsMgr *AToolsMgr, const QString &AMoreToolsPath,
                          const QString &AToolsPath, int ATimeoutMs, QObject *AContext,
                          std::function<void(TConfigViteItem *)> ADone)
{
    if (!MayInstall(AEntry, AShowType, AToolsMgr)) {
        QTimer::singleShot(0, AContext, [done = std::move(ADone)] { done(nullptr); });
        return;
    }
    // The worker gets copies of what it needs; the entry itself is used again only back on
    // the context's thread, which owns it as long as the context lives.
    const QString folder = AEntry->FolderName;
    const QString exeName = AEntry->ExeName;
    const QString sha256 = AEntry->Sha256;
    const bool freshFolder = !QFileInfo::exists(AToolsPath + folder);
    auto installed = std::make_shared<bool>(false);
    QThread *worker = QThread::create(
        [folder, exeName, sha256, AMoreToolsPath, AToolsPath, ATimeoutMs, installed] {
            *installed
                = InstallFiles(folder, exeName, sha256, AMoreToolsPath, AToolsPath, ATimeoutMs);
        });
    QObject::connect(worker, &QThread::finished, AContext,
                     [AEntry, AShowType, AToolsMgr, AToolsPath, freshFolder, installed,
                      done = std::move(ADone)] {
                         TConfigViteItem *result = *installed
                             ? ApplyInstalled(AEntry, AShowType, AToolsMgr, AToolsPath,
                                              freshFolder)
                             : nullptr;
                         done(result);
                     });
    // Without its context the worker still cleans up after itself.
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start();
}

void RemoveInstalledEntries(const QString &AMoreToolsConfig, const QList<int> &AChangeId)
{
    if (IsFileMissingOrEmpty(AMoreToolsConfig))
        return;
    CatalogueFile doc = CatalogueFile::load(AMoreToolsConfig);
    TConfigViteItemList entries;
    doc.takeItems(entries);
    doc.save(AMoreToolsConfig, entries, [&AChangeId](const TConfigViteItem &entry) {
        return !AChangeId.contains(entry.ItemID);
    });
}
