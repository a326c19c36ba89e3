#include "catalogue/logic/ToolsMgr.h"

#include "catalogue/logic/ItemTile.h"
#include "platform/core/AppError.h"
#include "core/CoreCommon.h"
#include "platform/gui/IconBitmap.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

namespace {

// Caption budget in bytes of the ANSI code page: 12 ASCII or 6 Chinese characters.
constexpr int kCaptionBytes = 12;

// The root object of a list file; empty when the file is missing, is not JSON or holds
// something else at its root.
QJsonObject ReadListFile(const QString &AFileName)
{
    if (!QFileInfo(AFileName).isFile())
        return {};
    QString text = ReadUtf8TextFile(AFileName);
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0)
        text.truncate(nul);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    return document.isObject() ? document.object() : QJsonObject();
}

// A member of an entry as text: strings as they are, numbers and Booleans in their text form,
// anything else (missing, null, arrays, objects) empty.
QString EntryText(const QJsonValue &AValue)
{
    switch (AValue.type()) {
    case QJsonValue::String:
        return AValue.toString();
    case QJsonValue::Double:
        return QString::number(AValue.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Bool:
        return AValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return {};
    }
}

// Appends title and address of every entry of a list member. An object instead of an array
// gives its member values as the entries; any other value gives none.
void AppendEntries(const QJsonValue &AMember, QStringList &AList)
{
    QJsonArray entries;
    if (AMember.isArray()) {
        entries = AMember.toArray();
    } else if (AMember.isObject()) {
        const QJsonObject object = AMember.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            entries.append(it.value());
    }
    for (const QJsonValue &entry : std::as_const(entries)) {
        const QJsonObject fields = entry.toObject();
        AList << EntryText(fields.value(QStringLiteral("title")))
              << EntryText(fields.value(QStringLiteral("url")));
    }
}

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
        CatalogueFile::writeWhole(AUserConfigFile, FXmlTemplate.toBytes({}));
    }
    FUserXmlTemplate = CatalogueFile();
    FUserXmlTemplate = CatalogueFile::load(AUserConfigFile);

    ReloadViewItems();
}

void TToolsMgr::ReloadViewItems()
{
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
    std::stable_sort(FConfigViewItems.begin(), FConfigViewItems.end(),
                     [](const auto &a, const auto &b) { return a->Index < b->Index; });
}

void TToolsMgr::SaveXml()
{
    Sort();
    // Refuse before anything is written: a document that was not read whole would lose the
    // items it still holds.
    for (const CatalogueFile *doc : {&FXmlTemplate, &FUserXmlTemplate}) {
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
    ADoc.save(AFileName, FConfigViewItems,
              [AIsUser](const TConfigViteItem &item) { return item.IsUser == AIsUser; });
}

void TToolsMgr::InitViewItemImage(TConfigViteItem *AConfigViteItem)
{
    TConfigViteItem &item = *AConfigViteItem;
    if (!item.ImageFileName.isEmpty() && QFileInfo(item.ImageFileName).isFile())
        return;
    switch (item.RunType) {
    case 0:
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
    item->Assign(AConfigViteItem);
    FConfigViewItems.push_back(std::move(item));
    return FConfigViewItems.back().get();
}

TConfigViteItem *TToolsMgr::UpdateViewItem(const TConfigViteItem *AConfigViteItem)
{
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
    item->IsUser = true;
    item->Index = AIndex;
    item->RunType = ARunType;
    item->Text = CutToAnsiBytes(AText, kCaptionBytes);
    item->Description = ADescription.isEmpty() ? AText : ADescription;
    item->ExeFileName = AExeFileName;
    item->ImageFileName = AImageFileName;
    InitViewItemImage(item);
    FConfigViewItems.push_back(std::move(created));

    if (AViewItem) {
        AViewItem->SetCaption(item->Text);
        AViewItem->setData(item);
        AViewItem->setHint(item->Description);
        AViewItem->setImageFile(item->ImageFileName);
    }
    return item;
}

// ---- link lists ----------------------------------------------------------------------------

void TToolsMgr::GetNews(QStringList &AUrlList) const
{
    GetNews(ProgramPath(QStringLiteral("System/Tools/News.txt")), AUrlList);
}

void TToolsMgr::GetNews(const QString &AFileName, QStringList &AUrlList)
{
    AUrlList.clear();
    AppendEntries(ReadListFile(AFileName).value(QStringLiteral("news")), AUrlList);
}

void TToolsMgr::GetWebGuide(QStringList &AKVList, QStringList &AKSList, QStringList &AXHList,
                            QStringList &AHYList) const
{
    GetWebGuide(ProgramPath(QStringLiteral("System/WebGuide/WebGuide.txt")), AKVList, AKSList,
                AXHList, AHYList);
}

void TToolsMgr::GetWebGuide(const QString &AFileName, QStringList &AKVList,
                            QStringList &AKSList, QStringList &AXHList, QStringList &AHYList)
{
    AKVList.clear();
    AKSList.clear();
    AXHList.clear();
    AHYList.clear();
    const QJsonObject root = ReadListFile(AFileName);
    AppendEntries(root.value(QStringLiteral("Marrel")), AKVList);
    AppendEntries(root.value(QStringLiteral("考试")), AKSList);
    AppendEntries(root.value(QStringLiteral("协会")), AXHList);
    AppendEntries(root.value(QStringLiteral("行业")), AHYList);
}
