#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class QXmlStreamReader;
class TConfigViteItem;

// Status of an entry of the online catalogue.
enum TConfigViewItemType : quint8 {
    cvitNormal = 0,
    cvitUpdate = 1, // update of an installed tool (same ItemID, newer version)
    cvitAdd = 2, // a tool that is not installed
};

// Lists of items own their items: removing or clearing destroys them.
using TConfigViteItemList = std::vector<std::unique_ptr<TConfigViteItem>>;

// One tile of the tool box or games page, or one entry of the online catalogue.
class TConfigViteItem
{
public:
    TConfigViteItem() = default;
    // Deletes ImageFileName when it is a temporary icon this program made.
    ~TConfigViteItem();

    TConfigViteItem(const TConfigViteItem &) = delete;
    TConfigViteItem &operator=(const TConfigViteItem &) = delete;

    int Index = 0;
    int ItemID = 0;
    QString Version;
    QString FolderName;
    QString ExeName;
    int RunType = 0; // 0 local program, 1 web address
    QString Text;
    QString Description;
    QString ExeFileName;
    QString ImageFileName;
    bool IsUser = false;
    TConfigViewItemType ItemType = cvitNormal;
    // SHA-256 of a downloadable tool's package as 64 hex digits; checked before the package
    // is copied or run.
    QString Sha256;

    // ImageFileName names a temporary icon bitmap that goes with this item.
    bool DeleteImageFile() const { return FDeleteImageFile; }
    void setDeleteImageFile(bool value) { FDeleteImageFile = value; }

    // Copies every field. A temporary picture the source owns is copied to a file this item
    // owns; a temporary picture this item owned before is deleted.
    void Assign(const TConfigViteItem *AConfigViteItem);

    // Fills the item from the item element a reader stands on; reads through its end element.
    // Field elements are matched ignoring letter case, the later of two wins, others are
    // ignored. Raises AppError for an "IsUser" that is not a Boolean and for a field element
    // that holds elements, after the item element was read to its end.
    static void InitViewItem(QXmlStreamReader &ANode, TConfigViteItem *AConfigViteItem);
    // Appends the field elements, in the catalogue's order, to the text of the just opened
    // item element; an empty digest is left out. `AEscape` appends a value as character data
    // the file's encoding can carry.
    using TextEscape = std::function<void(QString &, const QString &)>;
    static void SaveViewItem(QString &ANode, const TConfigViteItem *AConfigViteItem,
                             const TextEscape &AEscape);

    // Replaces the list's items by the items of the catalogue file. A missing or empty file
    // gives an empty list. Raises AppError naming the file when it cannot be read, is not
    // well-formed or holds an invalid value; the items read before the error stay.
    static void ReadViewItemsFile(const QString &AFileName, TConfigViteItemList &AList);

    // The field element names in the order they are written.
    static const QStringList &fieldNames();
    // The values written for the fields, in the order of fieldNames().
    QStringList fieldValues() const;
    // Whether the field at this index of fieldNames() is left out of a saved item when empty.
    static bool isOptionalField(qsizetype index);

private:
    bool FDeleteImageFile = false;
};
