/*
 * Keeps the tools catalogue as one list of items taken from two catalogue documents: a shared one
 * and a user one. InitConfigFile loads both, creating the user file first when it is missing, and
 * ReloadViewItems moves their items into FConfigViewItems sorted by Index. Items are then added or
 * changed in that list by AddedViewItem, UpdateViewItem and InitAddedViewItem. SaveXml splits the
 * list by IsUser and writes each part back through the document it came from, which keeps the rest
 * of each file's text.
 */
#include "catalogue/ToolsMgr.h"

#include "catalogue/ItemTile.h"
#include "platform/AppError.h"
#include "core/CoreCommon.h"
#include "platform/IconBitmap.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Caption budget in bytes of the ANSI code page: 12 ASCII or 6 Chinese characters.
constexpr int kCaptionBytes = 12;

} // namespace

TToolsMgr::TToolsMgr(const QString &configFile, const QString &userConfigFile,
                     const QString &noImageFile)
    : FConfigFile(configFile)
    , FUserConfigFile(userConfigFile)
    , FNoImageFile(noImageFile)
{
}

TToolsMgr::~TToolsMgr() = default;

void TToolsMgr::InitConfigFile()
{
    // Reuses the paths given to the constructor, so this reloads both documents from the same
    // files.
    InitConfigFile(FConfigFile, FUserConfigFile);
}

void TToolsMgr::InitConfigFile(const QString &AConfigFile, const QString &AUserConfigFile)
{
    FConfigFile = AConfigFile;
    FUserConfigFile = AUserConfigFile;

    // A document that fails to load is left unloaded, so no later save rewrites a file that
    // could not be read.
    FXmlTemplate = CatalogueFile();
    FXmlTemplate = CatalogueFile::load(AConfigFile);

    if (!QFileInfo::exists(AUserConfigFile)) {
        // The first user catalogue is the default document with no items, written in one
        // go, so that no copy holding the default items is ever left behind.
        FUserXmlTemplate = CatalogueFile();
        // The new file is built from the shared document's text, so it has the shared document's
        // encoding and layout around an empty ViewItems. It is loaded again just below like any
        // existing user file.
        CatalogueFile::writeWhole(AUserConfigFile, FXmlTemplate.toBytes({}));
    }
    FUserXmlTemplate = CatalogueFile();
    FUserXmlTemplate = CatalogueFile::load(AUserConfigFile);

    ReloadViewItems();
}

void TToolsMgr::ReloadViewItems()
{
    // takeItems raises after moving the items it read. An invalid value in the shared document
    // therefore leaves the user document's items unread and the list unsorted.
    FConfigViewItems.clear();
    ReadViewItems(FXmlTemplate);
    ReadViewItems(FUserXmlTemplate);
    Sort();
}

void TToolsMgr::ReadViewItems(CatalogueFile &ADoc)
{
    ADoc.takeItems(FConfigViewItems);
}

void TToolsMgr::Sort()
{
    // The sort is stable, so items with the same Index keep their load order: shared items come
    // before user items, and added items come last.
    std::stable_sort(FConfigViewItems.begin(), FConfigViewItems.end(),
                     [](const auto &a, const auto &b) { return a->Index < b->Index; });
}

void TToolsMgr::SaveXml()
{
    Sort();
    // Refuse before anything is written: a document that was not read whole would lose the
    // items it still holds.
    for (const CatalogueFile *doc : {&FXmlTemplate, &FUserXmlTemplate}) {
        // Both documents are checked before either is written, so a refusal leaves both files
        // untouched. A failure while writing the user file comes after the shared file has already
        // been written.
        const QString file = doc == &FXmlTemplate ? FConfigFile : FUserConfigFile;
        if (!doc->isLoaded())
            throw AppError(
                QStringLiteral("Catalogue file \"%1\": not saved, it was not loaded").arg(file));
        if (!doc->itemsComplete())
            throw AppError(QStringLiteral("Catalogue file \"%1\": not saved, not all of its "
                                          "items could be read")
                               .arg(file));
    }
    WriteViewItems(FXmlTemplate, FConfigFile, false);
    WriteViewItems(FUserXmlTemplate, FUserConfigFile, true);
}

void TToolsMgr::WriteViewItems(const CatalogueFile &ADoc, const QString &AFileName, bool AIsUser)
{
    // Each item goes to exactly one file by its IsUser flag, in the sorted order of the whole
    // list.
    ADoc.save(AFileName, FConfigViewItems,
              [AIsUser](const TConfigViteItem &item) { return item.IsUser == AIsUser; });
}

void TToolsMgr::InitViewItemImage(TConfigViteItem *AConfigViteItem)
{
    TConfigViteItem &item = *AConfigViteItem;
    // An image that already names an existing file is kept. Otherwise the picture is chosen by
    // RunType, and other RunType values leave ImageFileName as it was.
    if (!item.ImageFileName.isEmpty() && QFileInfo(item.ImageFileName).isFile())
        return;
    switch (item.RunType) {
    case 0:
        // The extracted icon is a file this item owns and deletes when it ends. The shared
        // no-image file is never marked that way.
        item.setDeleteImageFile(true);
        item.ImageFileName = platform::extractIconBitmap(item.ExeFileName);
        if (item.ImageFileName.isEmpty()) {
            item.ImageFileName = FNoImageFile;
            item.setDeleteImageFile(false);
        }
        break;
    case 1:
        item.ImageFileName = FNoImageFile;
        break;
    default:
        break;
    }
}

TConfigViteItem *TToolsMgr::AddedViewItem(const TConfigViteItem *AConfigViteItem)
{
    auto item = std::make_unique<TConfigViteItem>();
    // Assign gives the copy a temporary picture of its own. The returned pointer stays valid until
    // the item leaves the list, for example when ReloadViewItems clears it.
    item->Assign(AConfigViteItem);
    FConfigViewItems.push_back(std::move(item));
    return FConfigViewItems.back().get();
}

TConfigViteItem *TToolsMgr::UpdateViewItem(const TConfigViteItem *AConfigViteItem)
{
    // Only the first item with the same ItemID is changed. Its Index is kept, so the item stays in
    // its place in the order, and nullptr is returned when no ItemID matches.
    for (const auto &item : FConfigViewItems) {
        if (item->ItemID != AConfigViteItem->ItemID)
            continue;
        const int index = item->Index;
        item->Assign(AConfigViteItem);
        item->Index = index;
        return item.get();
    }
    return nullptr;
}

TConfigViteItem *TToolsMgr::InitAddedViewItem(ItemTile *AViewItem, int AIndex, int ARunType,
                                              const QString &AText, const QString &ADescription,
                                              const QString &AExeFileName,
                                              const QString &AImageFileName)
{
    auto created = std::make_unique<TConfigViteItem>();
    TConfigViteItem *item = created.get();
    // IsUser puts the item in the user file when it is saved.
    item->IsUser = true;
    item->Index = AIndex;
    item->RunType = ARunType;
    // The caption is cut to 12 ANSI bytes, while the description keeps the whole text. For
    // example, a text of 8 Chinese characters gets a caption of 6 characters and a description of
    // all 8.
    item->Text = CutToAnsiBytes(AText, kCaptionBytes);
    item->Description = ADescription.isEmpty() ? AText : ADescription;
    item->ExeFileName = AExeFileName;
    item->ImageFileName = AImageFileName;
    InitViewItemImage(item);
    FConfigViewItems.push_back(std::move(created));

    // The tile is optional. When one is given, it points at the item now owned by the list.
    if (AViewItem) {
        AViewItem->SetCaption(item->Text);
        AViewItem->setData(item);
        AViewItem->setHint(item->Description);
        AViewItem->setImageFile(item->ImageFileName);
    }
    return item;
}
