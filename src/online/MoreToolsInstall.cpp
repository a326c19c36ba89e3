/*
 * Installs one more-tools entry and prunes the more-tools catalogue. InstallMoreTool checks the
 * entry's names, the request kind and the downloaded package and picture. It then copies both into
 * the tools folder, checks the copy again, runs the package and registers the result with the tool
 * box's manager. RemoveInstalledEntries afterwards drops the installed IDs from the more-tools
 * catalogue file.
 */
#include "online/MoreToolsInstall.h"

#include "catalogue/CatalogueFile.h"
#include "catalogue/ToolsMgr.h"
#include "core/CoreCommon.h"
#include "online/DownloadCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// QFile::copy does not overwrite an existing file, so the old target is removed first; a target
// that cannot be removed fails the copy.
bool replaceCopy(const QString &source, const QString &target)
{
    if (QFileInfo::exists(target) && !QFile::remove(target))
        return false;
    return QFile::copy(source, target);
}

} // namespace

TConfigViteItem *InstallMoreTool(const TConfigViteItem *AEntry, TConfigViewItemType AShowType,
                                 TToolsMgr *AToolsMgr, const QString &AMoreToolsPath,
                                 const QString &AToolsPath, int ATimeoutMs)
{
    // Plain names keep the folder and program inside the tools folder: "..", separators or drive
    // letters are refused before any path is built.
    if (!AEntry || !AToolsMgr || !IsPlainName(AEntry->FolderName) || !IsPlainName(AEntry->ExeName))
        return nullptr;
    if (AShowType != cvitUpdate && AShowType != cvitAdd)
        return nullptr;
    const QString folder = AEntry->FolderName;
    // Paths are joined by plain concatenation, so AMoreToolsPath and AToolsPath must end with a
    // separator: ".../More/" and "Calc" give ".../More/Calc/Calc.exe".
    const QString package
        = AMoreToolsPath + folder + QLatin1Char('/') + folder + QStringLiteral(".exe");
    const QString picture
        = AMoreToolsPath + folder + QLatin1Char('/') + folder + QStringLiteral(".png");
    if (IsFileMissingOrEmpty(package))
        return nullptr;
    // Nothing that does not match the signed catalogue's digest is kept, copied or run.
    if (!FileMatchesSha256(package, AEntry->Sha256)) {
        // The mismatched package is deleted so that a later attempt cannot use it.
        QFile::remove(package);
        return nullptr;
    }
    if (!QFileInfo(picture).isFile())
        return nullptr;
    // An update needs a manager item with the same ItemID; without one nothing is copied or run.
    if (AShowType == cvitUpdate
        && std::none_of(AToolsMgr->FConfigViewItems.cbegin(), AToolsMgr->FConfigViewItems.cend(),
                        [AEntry](const auto &item) { return item->ItemID == AEntry->ItemID; }))
        return nullptr; // nothing to update: run nothing

    const QString installFolder = AToolsPath + folder;
    // A folder this installation makes goes again when it fails: no half-installed tool stays.
    const bool freshFolder = !QFileInfo::exists(installFolder);
    auto failed = [&]() -> TConfigViteItem * {
        if (freshFolder)
            QDir(installFolder).removeRecursively();
        return nullptr;
    };
    if (!QDir().mkpath(installFolder))
        return failed();
    const QString installedPackage
        = installFolder + QLatin1Char('/') + folder + QStringLiteral(".exe");
    const QString installedPicture
        = installFolder + QLatin1Char('/') + folder + QStringLiteral(".png");
    if (!replaceCopy(package, installedPackage) || !replaceCopy(picture, installedPicture))
        return failed();
    // The copy is what runs: check it again.
    if (!FileMatchesSha256(installedPackage, AEntry->Sha256)) {
        QFile::remove(installedPackage);
        return failed();
    }
    // The owner gets read, write and execute; group and others get read and execute (0755), so the
    // package can be run.
    QFile::setPermissions(installedPackage,
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                              | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (!RunInstaller(installedPackage, ATimeoutMs))
        return failed();
    const QString program = installFolder + QLatin1Char('/') + AEntry->ExeName;
    // A package that ran but left no program would give a tile that starts nothing.
    if (!QFileInfo(program).isFile())
        return failed();

    // A null from the manager also counts as failure, so the new folder goes.
    TConfigViteItem *result = AShowType == cvitUpdate ? AToolsMgr->UpdateViewItem(AEntry)
                                                      : AToolsMgr->AddedViewItem(AEntry);
    if (!result)
        return failed();
    // The stored paths are absolute, so the tile does not depend on the current directory.
    result->ExeFileName = QFileInfo(program).absoluteFilePath();
    result->ImageFileName = QFileInfo(installedPicture).absoluteFilePath();
    return result;
}

// The file is rewritten keeping only entries whose ItemID is not in AChangeId; with {3, 7},
// entries 3 and 7 go. A missing or empty file is left untouched.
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
