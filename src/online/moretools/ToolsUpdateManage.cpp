/*
 * Holds the fixed paths and the separate steps of an online tools check: download descriptions for
 * the catalogue and its signature, signature verification, comparison with the installed tools,
 * the picture list, and saving the result. CheckUpdate and InitAddToolsImage run these steps
 * synchronously. TMoreToolsCheck calls the same steps one by one around asynchronous downloads.
 * InitAddToolsConfig fills FConfigViewItems, which PictureDownloads and SaveMoreTools then read
 * and change. So the order is: verify, compare, pictures, save.
 */
#include "online/moretools/ToolsUpdateManage.h"

#include "catalogue/logic/CatalogueFile.h"
#include "core/CoreCommon.h"
#include "online/moretools/DownloadCheck.h"
#include "online/moretools/DownloadInfo.h"
#include "online/moretools/MultiDownLoader.h"

#include <QDir>
#include <QFileInfo>

namespace {

QString absolute(const QString &relative)
{
    return QFileInfo(ProgramPath(relative)).absoluteFilePath();
}

} // namespace

TToolsUpdateManage::TToolsUpdateManage(platform::RegistryStore AStore, QString APublicKeyFile)
    : FMoreToolsConfig(absolute(QStringLiteral("System/MoreTools/MoreToolsConfig.xml")))
    , FToolsConfig(absolute(QStringLiteral("System/ToolsConfig.xml")))
    , FMoreToolsPath(absolute(QStringLiteral("System/MoreTools")) + QLatin1Char('/'))
    , FStore(std::move(AStore))
    , FPublicKeyFile(APublicKeyFile.isEmpty() ? DownloadKeyFile() : std::move(APublicKeyFile))
{
}

TToolsUpdateManage::~TToolsUpdateManage() = default;

TDownloadInfo TToolsUpdateManage::CatalogueDownload() const
{
    // The catalogue is saved over FMoreToolsConfig itself, with ID and Version left empty.
    return {{}, {}, QStringLiteral("MoreTools/MoreToolsConfig.xml"), FMoreToolsConfig};
}

TDownloadInfo TToolsUpdateManage::SignatureDownload() const
{
    return {{}, {}, QStringLiteral("MoreTools/MoreToolsConfig.xml.sig"), SignatureFile()};
}

void TToolsUpdateManage::ForgetCatalogue() const
{
    DeleteFileIfExists(FMoreToolsConfig);
    DeleteFileIfExists(SignatureFile());
}

bool TToolsUpdateManage::CatalogueArrived() const
{
    return !IsFileMissingOrEmpty(FMoreToolsConfig);
}

bool TToolsUpdateManage::VerifyCatalogue() const
{
    // A catalogue that is not the maker's names packages nobody vouches for: none at all.
    if (VerifyDetachedSignature(FMoreToolsConfig, SignatureFile(), FPublicKeyFile))
        return true;
    ForgetCatalogue();
    return false;
}

bool TToolsUpdateManage::CheckUpdate()
{
    // An old catalogue never survives a failed check.
    ForgetCatalogue();
    // The result of the download is ignored. The file was deleted just before, and a download only
    // replaces it once complete, so its presence means this download succeeded.
    DownloadFileNow(CatalogueDownload(), FStore, FTimeoutMs);
    if (!CatalogueArrived()) {
        ForgetCatalogue();
        return false;
    }
    // Here too the result is ignored: a missing or broken signature is left for VerifyCatalogue to
    // reject.
    DownloadFileNow(SignatureDownload(), FStore, FTimeoutMs);
    return VerifyCatalogue();
}

bool TToolsUpdateManage::InitAddToolsConfig()
{
    TConfigViteItem::ReadViewItemsFile(FMoreToolsConfig, FConfigViewItems);
    TConfigViteItemList installed;
    TConfigViteItem::ReadViewItemsFile(FToolsConfig, installed);

    // The loop walks backwards because erase returns the next element, which has already been
    // visited. Example: in [A,B,C], erasing C returns end(), and --it then moves to B.
    for (auto it = FConfigViewItems.end(); it != FConfigViewItems.begin();) {
        --it;
        TConfigViteItem *entry = it->get();
        if (!IsValidOnlineEntry(*entry)) {
            it = FConfigViewItems.erase(it);
            continue;
        }
        const auto found = std::find_if(installed.cbegin(), installed.cend(),
                                        [entry](const std::unique_ptr<TConfigViteItem> &item) {
                                            return item->ItemID == entry->ItemID;
                                        });
        // An entry not installed becomes cvitAdd, and one with a newer version becomes cvitUpdate.
        // An entry with the same or an older version is dropped.
        if (found == installed.cend()) {
            entry->ItemType = cvitAdd;
        } else if (IsNewerVersion(entry->Version, (*found)->Version)) {
            entry->ItemType = cvitUpdate;
        } else {
            it = FConfigViewItems.erase(it);
        }
    }
    // The result is true only when at least one entry is left to offer.
    return !FConfigViewItems.empty();
}

QList<TDownloadInfo> TToolsUpdateManage::PictureDownloads()
{
    QList<TDownloadInfo> pictures;
    for (const auto &entry : FConfigViewItems) {
        const QString folder = FMoreToolsPath + entry->FolderName;
        // A picture is fetched only for a tool folder that does not exist yet; the folder is
        // created now so the download has a place. Before it is rewritten, ImageFileName holds the
        // server path below the channel folder.
        if (!QFileInfo::exists(folder)) {
            QDir().mkpath(folder);
            if (!entry->ImageFileName.isEmpty())
                pictures.append({{},
                                 {},
                                 entry->ImageFileName,
                                 folder + QLatin1Char('/') + entry->FolderName
                                     + QStringLiteral(".png")});
        }
        // Every entry is then pointed at the local picture path, whether or not it was downloaded.
        // Calling this again queues nothing, because the folders exist by then.
        entry->ImageFileName = QStringLiteral("System/MoreTools/") + entry->FolderName
            + QLatin1Char('/') + entry->FolderName + QStringLiteral(".png");
    }
    return pictures;
}

void TToolsUpdateManage::InitAddToolsImage()
{
    // A local downloader that is finished with when the call returns; StartAllSync waits for each
    // picture in turn.
    TMultiDownLoader downloader;
    downloader.SetTimeout(FTimeoutMs);
    for (const TDownloadInfo &picture : PictureDownloads())
        InitDownloadItem(picture, downloader.AddItem(), FStore);
    downloader.StartAllSync();
}

void TToolsUpdateManage::SaveMoreTools()
{
    if (IsFileMissingOrEmpty(FMoreToolsConfig))
        return;
    // The catalogue is rewritten with only the entries InitAddToolsConfig kept, using the picture
    // paths set by PictureDownloads.
    CatalogueFile::load(FMoreToolsConfig).save(FMoreToolsConfig, FConfigViewItems, {});
}
