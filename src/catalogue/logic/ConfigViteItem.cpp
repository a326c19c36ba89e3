/*
 * Converts one catalogue item to and from its child elements, and keeps track of the temporary
 * picture an item may own. The Field order, kFieldNames and fieldValues line up position by
 * position. InitViewItem matches child names to fields without regard to case and converts their
 * text, and SaveViewItem writes the fields back in that order through an escaping callback. Assign
 * copies one item onto another so that at most one of them owns a temporary picture, and the
 * destructor deletes a picture the item owns. ReadViewItemsFile loads a whole file into a list
 * through CatalogueFile.
 */
#include "catalogue/logic/ConfigViteItem.h"

#include "catalogue/logic/CatalogueFile.h"
#include "platform/core/AppError.h"
#include "core/CoreCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// The order must match kFieldNames and fieldValues. fNone is both the count of fields, 13, and the
// answer for an unknown name.
enum Field {
    fIndex,
    fItemID,
    fVersion,
    fFolderName,
    fExeName,
    fRunType,
    fText,
    fDescription,
    fExeFileName,
    fImageFileName,
    fIsUser,
    fItemType,
    fSha256,
    fNone
};

const char *const kFieldNames[]
    = {"Index", "ItemID",      "Version",     "FolderName",    "ExeName", "RunType",
       "Text",  "Description", "ExeFileName", "ImageFileName", "IsUser",  "ItemType",
       "Sha256"};

Field fieldOf(QStringView name)
{
    for (int i = 0; i < fNone; ++i) {
        // The match ignores case: "itemid" gives fItemID, and a name that matches no field gives
        // fNone.
        if (name.compare(QLatin1StringView(kFieldNames[i]), Qt::CaseInsensitive) == 0)
            return Field(i);
    }
    return fNone;
}

QString holdsElementsError(QStringView name)
{
    return QStringLiteral("the element \"%1\" holds elements instead of a value").arg(name);
}

// Converts one field value by the rules of its type. Raises AppError for an invalid Boolean.
void assignField(TConfigViteItem *item, Field field, const QString &value)
{
    // Every field is converted from the element's text through a QVariant that holds the string.
    const QVariant v(value);
    switch (field) {
    case fIndex:
        item->Index = VariantToInt(v);
        break;
    case fItemID:
        item->ItemID = VariantToInt(v);
        break;
    case fVersion:
        item->Version = VariantToText(v);
        break;
    case fFolderName:
        item->FolderName = VariantToText(v);
        break;
    case fExeName:
        item->ExeName = VariantToText(v);
        break;
    case fRunType:
        item->RunType = VariantToInt(v);
        break;
    case fText:
        item->Text = VariantToText(v);
        break;
    case fDescription:
        item->Description = VariantToText(v);
        break;
    case fExeFileName:
        item->ExeFileName = VariantToText(v);
        break;
    case fImageFileName:
        item->ImageFileName = VariantToText(v);
        break;
    case fIsUser:
        try {
            item->IsUser = VariantToBool(v);
        } catch (const AppError &) {
            // The conversion failure is raised again with the field's name and the raw text, so
            // the message can point at the value in the file.
            throw AppError(QStringLiteral("the value \"%1\" of \"IsUser\" is not a Boolean "
                                          "(true, false or a number)")
                               .arg(value));
        }
        break;
    case fItemType:
        // Only the low 8 bits of the number are kept: 257 becomes 1.
        item->ItemType = TConfigViewItemType(quint8(VariantToInt(v)));
        break;
    case fSha256:
        item->Sha256 = VariantToText(v);
        break;
    case fNone:
        break;
    }
}

// A copy of a temporary picture under a new temporary name; empty when it cannot be made.
QString copyTemporaryPicture(const QString &picture)
{
    QFile source(picture);
    if (!source.open(QIODevice::ReadOnly))
        return {};
    const QString suffix = QFileInfo(picture).suffix();
    // The copy keeps the original's suffix. For example, "a.png" becomes a name like tmpXXXXXX.png
    // in the temporary folder, with the X's filled in.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/tmpXXXXXX")
                        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix));
    // The file must outlive the QTemporaryFile object, because its new owner is the item.
    copy.setAutoRemove(false);
    if (!copy.open())
        return {};
    const QByteArray bytes = source.readAll();
    // A short or unflushed write removes the copy, so no partial picture is handed out.
    if (copy.write(bytes) != bytes.size() || !copy.flush()) {
        copy.remove();
        return {};
    }
    return copy.fileName();
}

} // namespace

TConfigViteItem::~TConfigViteItem()
{
    // Only a picture the item owns is deleted. Shared files such as the no-image picture are never
    // marked as owned.
    if (FDeleteImageFile && !ImageFileName.isEmpty())
        DeleteFileIfExists(ImageFileName);
}

void TConfigViteItem::Assign(const TConfigViteItem *AConfigViteItem)
{
    // A null source or the item itself leaves the item unchanged.
    if (!AConfigViteItem || AConfigViteItem == this)
        return;
    // The old owned picture is noted before ImageFileName is overwritten, so it can be deleted
    // once the new picture is settled.
    const QString ownImage = FDeleteImageFile ? ImageFileName : QString();
    Index = AConfigViteItem->Index;
    ItemID = AConfigViteItem->ItemID;
    Version = AConfigViteItem->Version;
    FolderName = AConfigViteItem->FolderName;
    ExeName = AConfigViteItem->ExeName;
    RunType = AConfigViteItem->RunType;
    Text = AConfigViteItem->Text;
    Description = AConfigViteItem->Description;
    ExeFileName = AConfigViteItem->ExeFileName;
    ImageFileName = AConfigViteItem->ImageFileName;
    IsUser = AConfigViteItem->IsUser;
    ItemType = AConfigViteItem->ItemType;
    Sha256 = AConfigViteItem->Sha256;
    // Exactly one item owns a temporary picture: the copy gets a file of its own, so neither
    // item's end takes the other's picture away.
    FDeleteImageFile = false;
    // When the copy cannot be made, the item keeps the source's path without owning it, and only
    // the source deletes that file.
    if (AConfigViteItem->FDeleteImageFile && !ImageFileName.isEmpty()) {
        const QString copy = copyTemporaryPicture(ImageFileName);
        if (!copy.isEmpty()) {
            ImageFileName = copy;
            FDeleteImageFile = true;
        }
    }
    // The old picture is deleted only if it is not the one now used.
    if (!ownImage.isEmpty() && ownImage != ImageFileName)
        DeleteFileIfExists(ownImage);
}

bool TConfigViteItem::isOptionalField(qsizetype index)
{
    // The digest came later than the twelve elements other readers of these files know; an
    // item without one is written as those readers expect it.
    return index == fSha256;
}

const QStringList &TConfigViteItem::fieldNames()
{
    // The list is built once, on first use.
    static const QStringList names = [] {
        QStringList list;
        for (const char *name : kFieldNames)
            list << QLatin1String(name);
        return list;
    }();
    return names;
}

void TConfigViteItem::InitViewItem(QXmlStreamReader &ANode, TConfigViteItem *AConfigViteItem)
{
    // Read the element to its end even after an invalid value, so that the caller can go on
    // with the rest of the document; the first error is raised at the end.
    std::optional<QString> error;
    while (!ANode.atEnd()) {
        const QXmlStreamReader::TokenType token = ANode.readNext();
        if (token == QXmlStreamReader::EndElement)
            break;
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Children that are not fields are skipped whole, so fields added by other writers do not
        // fail the read.
        const Field field = fieldOf(ANode.qualifiedName());
        if (field == fNone) {
            ANode.skipCurrentElement();
            continue;
        }
        const QString name = ANode.qualifiedName().toString();
        QString value;
        bool holdsElements = false;
        // The value joins all text pieces up to the field's end tag. Child elements are skipped
        // but mark the field as invalid.
        while (!ANode.atEnd()) {
            const QXmlStreamReader::TokenType part = ANode.readNext();
            if (part == QXmlStreamReader::Characters) {
                value += ANode.text();
            } else if (part == QXmlStreamReader::StartElement) {
                holdsElements = true;
                ANode.skipCurrentElement();
            } else if (part == QXmlStreamReader::EndElement) {
                break;
            }
        }
        // After the first error, fields are still read to their end but no longer assigned.
        if (error)
            continue;
        if (holdsElements) {
            error = holdsElementsError(name);
            continue;
        }
        try {
            assignField(AConfigViteItem, field, value);
        } catch (const AppError &e) {
            error = e.message();
        }
    }
    // When the reader itself failed, no value error is raised, so the caller reports the XML error
    // instead.
    if (error && !ANode.hasError())
        throw AppError(*error);
}

QStringList TConfigViteItem::fieldValues() const
{
    // Numbers are written in decimal, IsUser as "true" or "false", and ItemType as its number, in
    // kFieldNames order.
    return {QString::number(Index),
            QString::number(ItemID),
            Version,
            FolderName,
            ExeName,
            QString::number(RunType),
            Text,
            Description,
            ExeFileName,
            ImageFileName,
            IsUser ? QStringLiteral("true") : QStringLiteral("false"),
            QString::number(int(ItemType)),
            Sha256};
}

void TConfigViteItem::SaveViewItem(QString &ANode, const TConfigViteItem *AConfigViteItem,
                                   const TextEscape &AEscape)
{
    const QStringList values = AConfigViteItem->fieldValues();
    for (int i = 0; i < fNone; ++i) {
        // A Sha256 that is empty is left out entirely. Any other empty value is written as an
        // empty element such as "<Version/>".
        if (isOptionalField(i) && values.at(i).isEmpty())
            continue;
        const QLatin1StringView name(kFieldNames[i]);
        if (values.at(i).isEmpty()) {
            ANode += QLatin1Char('<') + name + QLatin1StringView("/>");
            continue;
        }
        ANode += QLatin1Char('<') + name + QLatin1Char('>');
        AEscape(ANode, values.at(i));
        ANode += QLatin1StringView("</") + name + QLatin1Char('>');
    }
}

void TConfigViteItem::ReadViewItemsFile(const QString &AFileName, TConfigViteItemList &AList)
{
    // The list is emptied even when the file turns out missing or empty. Both of those cases give
    // an empty list without an error.
    AList.clear();
    const QFileInfo info(AFileName);
    if (!info.exists())
        return;
    if (info.isFile() && info.size() == 0)
        return; // no content
    // A bad file raises from load with the list still empty. An invalid value raises from
    // takeItems after the items before it have been moved into the list.
    CatalogueFile::load(AFileName).takeItems(AList);
}
