#pragma once

#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ConfigViteItem.h"

#include <QString>
#include <QStringList>

class ItemTile;

// The catalogue of one page: the items of the default catalogue file and of the user's
// catalogue file, merged into one list in display order. Each item is written back into the
// file its IsUser names.
class TToolsMgr
{
public:
    // The files of the page and the picture of items without one; the program passes
    // ProgramPath("System/ToolsConfig.xml") ... and ProgramPath("System/NoImage.png").
    TToolsMgr(const QString &configFile, const QString &userConfigFile, const QString &noImageFile);
    ~TToolsMgr();

    TToolsMgr(const TToolsMgr &) = delete;
    TToolsMgr &operator=(const TToolsMgr &) = delete;

    // Loads both files, creating the user file (the default file with no items) when it is
    // missing; everything in memory is replaced. Raises AppError naming the file that failed;
    // the steps done before stay done.
    void InitConfigFile(const QString &AConfigFile, const QString &AUserConfigFile);
    void InitConfigFile();
    // Sorts the list and writes both files, each whole or not at all.
    void SaveXml();
    // Ascending Index; items with equal Index keep their order.
    void Sort();
    // Gives an item without an existing image the program's icon or the NoImage picture.
    void InitViewItemImage(TConfigViteItem *AConfigViteItem);
    // Appends a copy of the item; nothing is sorted or saved.
    TConfigViteItem *AddedViewItem(const TConfigViteItem *AConfigViteItem);
    // Replaces the first item with the same ItemID, keeping its Index; nullptr when none.
    TConfigViteItem *UpdateViewItem(const TConfigViteItem *AConfigViteItem);
    // Makes the user item of a tile just added, appends it and sets the tile up.
    TConfigViteItem *InitAddedViewItem(ItemTile *AViewItem, int AIndex, int ARunType,
                                       const QString &AText, const QString &ADescription,
                                       const QString &AExeFileName, const QString &AImageFileName);

    // The link lists the update thread downloads, as title, address, title, address ...
    // Each list is emptied first; a missing file, a file that is not JSON or whose root is no
    // object, and a missing member all give empty lists.
    // News headlines of System/Tools/News.txt (member "news").
    void GetNews(QStringList &AUrlList) const;
    static void GetNews(const QString &AFileName, QStringList &AUrlList);
    // Site links of System/WebGuide/WebGuide.txt: "Marrel", "考试", "协会" and "行业".
    void GetWebGuide(QStringList &AKVList, QStringList &AKSList, QStringList &AXHList,
                     QStringList &AHYList) const;
    static void GetWebGuide(const QString &AFileName, QStringList &AKVList, QStringList &AKSList,
                            QStringList &AXHList, QStringList &AHYList);

    QString configFile() const { return FConfigFile; }
    QString userConfigFile() const { return FUserConfigFile; }
    QString noImageFile() const { return FNoImageFile; }

    // The merged catalogue in display order. The page reads it to make its tiles and removes
    // an item from it when the user deletes a tile.
    TConfigViteItemList FConfigViewItems;

private:
    void ReloadViewItems();
    void ReadViewItems(CatalogueFile &ADoc);
    void WriteViewItems(const CatalogueFile &ADoc, const QString &AFileName, bool AIsUser);

    QString FConfigFile;
    QString FUserConfigFile;
    QString FNoImageFile;
    CatalogueFile FXmlTemplate;
    CatalogueFile FUserXmlTemplate;
};
