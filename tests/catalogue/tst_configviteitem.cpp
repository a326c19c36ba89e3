/*
 * Tests the catalogue item's XML handling: reading one item element from a stream reader, loading
 * a whole catalogue file into an owning list, writing an item's child elements through a
 * caller-supplied escaper, and round-tripping through the catalogue file saver. Fields holds a
 * plain copy of every persisted member, so fieldsOf and compareFields can check a whole item at
 * once. catalogue() wraps item elements in the declaration, document element and list element that
 * a file needs. errorOf turns a raised AppError into a string, so one test can check both the
 * accepting path and the failing path. Each data-driven test gets its rows from the function of
 * the same name ending in _data.
 */
#include "catalogue/logic/CatalogueFile.h"
#include "catalogue/logic/ConfigViteItem.h"
#include "platform/core/AppError.h"

#include <QDomDocument>
#include <QFile>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {

// Its default member values match those of a new item, as defaultsOfNewItem checks, so `Fields {}`
// in a data row means "nothing was read or set".
struct Fields
{
    int Index = 0;
    int ItemID = 0;
    QString Version, FolderName, ExeName;
    int RunType = 0;
    QString Text, Description, ExeFileName, ImageFileName;
    bool IsUser = false;
    // Stored as int so it compares against `int(i.ItemType)`; the default is the normal item type.
    int ItemType = cvitNormal;
    QString Sha256;
};

// The aggregate initialiser follows the struct's member order, so reordering either one silently
// moves values into the wrong fields. DeleteImageFile is left out because it is not written to a
// file, and tests check it on its own.
Fields fieldsOf(const TConfigViteItem &i)
{
    return {i.Index, i.ItemID,      i.Version,     i.FolderName,    i.ExeName, i.RunType,
            i.Text,  i.Description, i.ExeFileName, i.ImageFileName, i.IsUser,  int(i.ItemType),
            i.Sha256};
}

// One QCOMPARE per field, so a failure names the field that differs rather than just saying "items
// differ".
void compareFields(const Fields &a, const Fields &b)
{
    QCOMPARE(a.Index, b.Index);
    QCOMPARE(a.ItemID, b.ItemID);
    QCOMPARE(a.Version, b.Version);
    QCOMPARE(a.FolderName, b.FolderName);
    QCOMPARE(a.ExeName, b.ExeName);
    QCOMPARE(a.RunType, b.RunType);
    QCOMPARE(a.Text, b.Text);
    QCOMPARE(a.Description, b.Description);
    QCOMPARE(a.ExeFileName, b.ExeFileName);
    QCOMPARE(a.ImageFileName, b.ImageFileName);
    QCOMPARE(a.IsUser, b.IsUser);
    QCOMPARE(a.ItemType, b.ItemType);
    QCOMPARE(a.Sha256, b.Sha256);
}

// With an empty argument this gives a valid catalogue that holds no items. Tests write that as a
// base file before CatalogueFile::load and save.
QByteArray catalogue(const QByteArray &items)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><ViewItems>" + items
        + "</ViewItems></Config>\n";
}

// One item element as the catalogue writer builds it, with plain XML escaping.
QString savedItem(const TConfigViteItem &item)
{
    // The element is opened and closed here, so SaveViewItem only has to append the child elements
    // and their values.
    QString text = QStringLiteral("<ViewItem>");
    TConfigViteItem::SaveViewItem(text, &item, [](QString &out, const QString &value) {
        // Escaping turns `<` into `&lt;`, so markup in values such as "a<b>&c" still leaves a
        // document that QDomDocument accepts.
        out += value.toHtmlEscaped();
    });
    return text + QStringLiteral("</ViewItem>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Comparing the written count with the input size makes a short write fail the test, instead
    // of leaving a truncated file to be parsed.
    QCOMPARE(f.write(bytes), bytes.size());
}

// Runs `action`, which must raise AppError; returns its message (empty when none was raised).
template<typename F> QString errorOf(F action)
{
    try {
        action();
    } catch (const AppError &e) {
        // An AppError with no text becomes "<empty>", so a caller can tell "raised without a
        // message" apart from "not raised", which returns the empty string. Other exception types
        // pass through uncaught.
        return e.message().isEmpty() ? QStringLiteral("<empty>") : e.message();
    }
    return {};
}

} // namespace

// Needed so addColumn<Fields> and QFETCH can carry the struct through the data table.
Q_DECLARE_METATYPE(Fields)

class TestConfigViteItem : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations, so nothing read or written here touches
    // the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void defaultsOfNewItem()
    {
        const TConfigViteItem item;
        compareFields(fieldsOf(item), Fields {});
        // A new item does not own its picture.
        QCOMPARE(item.DeleteImageFile(), false);
    }

    // The same item element through the element reader and through a whole file.
    void initViewItem_data()
    {
        // Each row is parsed twice: by the element reader directly, and as the only item of a
        // file.
        QTest::addColumn<QByteArray>("element");
        QTest::addColumn<Fields>("expected");

        QTest::newRow("no children") << QByteArray("<ViewItem/>") << Fields {};
        // Expected values after decoding: the entity-escaped description reads as "A <b> & c", the
        // CDATA section gives the URL with its ampersands unchanged, and ItemType 1 maps to
        // cvitUpdate.
        Fields all {7,           42,          "1.2.3",
                    "Calc",      "calc.exe",  1,
                    "计算器",    "A <b> & c", "http://x/?a=1&b=2",
                    "pic/c.png", true,        cvitUpdate,
                    "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"};
        QTest::newRow("every field")
            << QByteArray("<ViewItem><Index>7</Index><ItemID>42</ItemID><Version>1.2.3</Version>"
                          "<FolderName>Calc</FolderName><ExeName>calc.exe</ExeName>"
                          "<RunType>1</RunType><Text>计算器</Text>"
                          "<Description>A &lt;b&gt; &amp; c</Description>"
                          "<ExeFileName><![CDATA[http://x/?a=1&b=2]]></ExeFileName>"
                          "<ImageFileName>pic/c.png</ImageFileName><IsUser>true</IsUser>"
                          "<ItemType>1</ItemType><Sha256>0123456789abcdef0123456789abcdef"
                          "0123456789abcdef0123456789abcdef</Sha256></ViewItem>")
            << all;
        // Element names match regardless of letter case: INDEX fills Index, "TRUE" gives true, and
        // ITEMTYPE 2 gives cvitAdd.
        QTest::newRow("names in capitals")
            << QByteArray("<ViewItem><INDEX>3</INDEX><ITEMID>9</ITEMID><TEXT>T</TEXT>"
                          "<ISUSER>TRUE</ISUSER><ITEMTYPE>2</ITEMTYPE></ViewItem>")
            << Fields {3, 9, {}, {}, {}, 0, "T", {}, {}, {}, true, cvitAdd, {}};
        QTest::newRow("names in lower case")
            << QByteArray("<ViewItem><index>4</index><runtype>1</runtype>"
                          "<exefilename>a.exe</exefilename><imagefilename>i.png</imagefilename>"
                          "</ViewItem>")
            << Fields {4, 0, {}, {}, {}, 1, {}, {}, "a.exe", "i.png", false, cvitNormal, {}};
        // When a field appears twice, the later element overwrites the earlier one, even when the
        // two differ in case ("Index" 1 then "index" 2 gives 2).
        QTest::newRow("later duplicate wins")
            << QByteArray("<ViewItem><Index>1</Index><Text>a</Text><index>2</index>"
                          "<Text>b</Text></ViewItem>")
            << Fields {2, 0, {}, {}, {}, 0, "b", {}, {}, {}, false, cvitNormal, {}};
        // Integer text that does not parse leaves the default 0 and raises nothing. This covers
        // letters, empty text, a trailing letter and a decimal point.
        QTest::newRow("integers that are not integers")
            << QByteArray("<ViewItem><Index>abc</Index><RunType></RunType><ItemID>12x</ItemID>"
                          "<ItemType>1.5</ItemType></ViewItem>")
            << Fields {};
        // Unknown elements are skipped together with their nested children, and so are comments,
        // so Index 5 after them is still read.
        QTest::newRow("unknown children ignored")
            << QByteArray("<ViewItem><Colour>red</Colour><Extra><Deep>1</Deep></Extra>"
                          "<Index>5</Index><!-- note --></ViewItem>")
            << Fields {5, 0, {}, {}, {}, 0, {}, {}, {}, {}, false, cvitNormal, {}};
        // Neither reader checks the item element's name: a `<Tool>` child of ViewItems still
        // becomes an item.
        QTest::newRow("other item element name")
            << QByteArray("<Tool><Index>8</Index></Tool>")
            << Fields {8, 0, {}, {}, {}, 0, {}, {}, {}, {}, false, cvitNormal, {}};
    }

    void initViewItem()
    {
        QFETCH(QByteArray, element);
        QFETCH(Fields, expected);

        QXmlStreamReader reader(element);
        // InitViewItem expects the reader to be positioned on the item's start element, so this
        // call must come first.
        QVERIFY(reader.readNextStartElement());
        TConfigViteItem fromElement;
        TConfigViteItem::InitViewItem(reader, &fromElement);
        compareFields(fieldsOf(fromElement), expected);

        QTemporaryDir dir;
        const QString path = dir.filePath("c.xml");
        writeFile(path, catalogue(element));
        TConfigViteItemList list;
        TConfigViteItem::ReadViewItemsFile(path, list);
        // The list is expected to hold exactly this one item and no others.
        QCOMPARE(list.size(), size_t(1));
        compareFields(fieldsOf(*list.front()), expected);
    }

    // The valid values show the rule: true or false in any letter case, any integer (nonzero means
    // true, as "-1" shows), or empty for false. Anything else is rejected.
    void isUser_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("expected");
        QTest::newRow("true") << QByteArray("true") << true << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true << true;
        QTest::newRow("False") << QByteArray("False") << true << false;
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("-1") << QByteArray("-1") << true << true;
        QTest::newRow("0") << QByteArray("0") << true << false;
        QTest::newRow("empty") << QByteArray("") << true << false;
        QTest::newRow("yes") << QByteArray("yes") << false << false;
        QTest::newRow("tru") << QByteArray("tru") << false << false;
    }

    // An invalid value ends the load; the items before it stay, none after it is read.
    void isUser()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, valid);
        QFETCH(bool, expected);

        QTemporaryDir dir;
        const QString path = dir.filePath("isuser.xml");
        // Three items with the tested value in the middle one, so the test shows what survives
        // before and after a rejected value.
        writeFile(path,
                  catalogue("<ViewItem><Index>1</Index></ViewItem>"
                            "<ViewItem><Index>2</Index><IsUser>"
                            + value
                            + "</IsUser></ViewItem>"
                              "<ViewItem><Index>3</Index></ViewItem>"));
        TConfigViteItemList list;
        const QString error = errorOf([&] { TConfigViteItem::ReadViewItemsFile(path, list); });
        if (valid) {
            // A valid value loads all three items with no error.
            QCOMPARE(error, QString());
            QCOMPARE(list.size(), size_t(3));
            QCOMPARE(list[1]->IsUser, expected);
        } else {
            // The error message names the file, the rejected text and the field, so a user can
            // find the bad entry.
            QVERIFY(error.contains(path));
            QVERIFY2(error.contains(QString::fromUtf8(value)), qPrintable(error));
            QVERIFY(error.contains("IsUser"));
            // Only the item before the bad one is kept; the bad item and every item after it are
            // dropped.
            QCOMPARE(list.size(), size_t(1));
            QCOMPARE(list[0]->Index, 1);
        }

        // The same value through the element reader alone. There the test checks only whether an
        // error was raised, not its text.
        QXmlStreamReader reader("<ViewItem><IsUser>" + value + "</IsUser></ViewItem>");
        QVERIFY(reader.readNextStartElement());
        TConfigViteItem item;
        const QString itemError
            = errorOf([&] { TConfigViteItem::InitViewItem(reader, &item); });
        // An error is raised exactly when the value is invalid.
        QCOMPARE(itemError.isEmpty(), valid);
        if (valid)
            QCOMPARE(item.IsUser, expected);
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        // A document that is not well-formed is rejected whole; an invalid value ends the
        // load after the items before it.
        QTest::addColumn<int>("itemsKept");
        QTest::addColumn<QString>("errorPart");

        // The end tag `</Inde>` makes the document malformed. The first item is complete, yet
        // nothing is kept: well-formedness decides before any item is added.
        QTest::newRow("not well-formed")
            << QByteArray("<?xml version=\"1.0\"?><Config><ViewItems><ViewItem><Index>1</Index>"
                          "</ViewItem><ViewItem><Index>2</Inde></ViewItem></ViewItems></Config>")
            << 0 << "well-formed";
        // A field that holds child elements is a value error, not a parse error. The item before
        // it stays, and the message quotes the field name.
        QTest::newRow("field holding elements")
            << catalogue("<ViewItem><Index>1</Index></ViewItem>"
                         "<ViewItem><Text><b>bold</b></Text></ViewItem>")
            << 1 << "\"Text\"";
        QTest::newRow("truncated")
            << QByteArray("<Config><ViewItems><ViewItem>") << 0 << "well-formed";
        // An encoding the converter cannot find is reported by its declared name.
        QTest::newRow("unknown encoding")
            << QByteArray("<?xml version=\"1.0\" encoding=\"x-nothing\"?><Config/>") << 0
            << "x-nothing";
    }

    void badFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, itemsKept);
        QFETCH(QString, errorPart);

        QTemporaryDir dir;
        const QString path = dir.filePath("bad.xml");
        writeFile(path, content);
        TConfigViteItemList list;
        // The list starts with one item, which the reader must remove, so itemsKept counts only
        // items read from the file.
        list.push_back(std::make_unique<TConfigViteItem>()); // emptied first
        const QString error = errorOf([&] { TConfigViteItem::ReadViewItemsFile(path, list); });
        // Every failure mentions the file path.
        QVERIFY2(error.contains(path), qPrintable(error));
        QVERIFY2(error.contains(errorPart), qPrintable(error));
        QCOMPARE(int(list.size()), itemsKept);
    }

    // None of these cases raises: each one yields an empty list, and the stale item is removed as
    // well.
    void emptyCatalogues_data()
    {
        QTest::addColumn<bool>("create");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing file") << false << QByteArray();
        QTest::newRow("empty file") << true << QByteArray();
        QTest::newRow("no ViewItems")
            << true
            << QByteArray("<?xml version=\"1.0\"?><Config><Other><ViewItem/></Other>"
                          "</Config>");
        // Only a ViewItems element directly below the document element is read; a deeper one is
        // ignored.
        QTest::newRow("ViewItems not below document element")
            << true
            << QByteArray("<Config><Deep><ViewItems><ViewItem/></ViewItems></Deep>"
                          "</Config>");
    }

    void emptyCatalogues()
    {
        QFETCH(bool, create);
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("empty.xml");
        if (create)
            writeFile(path, content);
        TConfigViteItemList list;
        list.push_back(std::make_unique<TConfigViteItem>());
        // Called without errorOf, so any AppError here aborts the test as an uncaught exception.
        TConfigViteItem::ReadViewItemsFile(path, list);
        QVERIFY(list.empty());
    }

    void saveViewItemWritesEveryField()
    {
        TConfigViteItem item;
        item.Index = -3;
        item.ItemID = 17;
        item.Text = "a<b>&c";
        item.IsUser = true;
        item.ItemType = cvitAdd;
        item.Sha256 = QString(64, QLatin1Char('a'));

        const QString text = savedItem(item);
        QDomDocument doc;
        // setContent succeeds only if the escaper made the markup in Text safe.
        QVERIFY(doc.setContent(text));
        const QDomElement root = doc.documentElement();

        QStringList names;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName();
        // Every field is written, in the order of fieldNames(), even those left at their defaults.
        QCOMPARE(names, TConfigViteItem::fieldNames());
        QCOMPARE(root.firstChildElement("Index").text(), QString("-3"));
        QCOMPARE(root.firstChildElement("IsUser").text(), QString("true"));
        // The enum is written as its number, so cvitAdd appears as "2".
        QCOMPARE(root.firstChildElement("ItemType").text(), QString("2"));
        QCOMPARE(root.lastChildElement().tagName(), QString("Sha256"));
        QCOMPARE(root.lastChildElement().text(), item.Sha256);

        QXmlStreamReader reader(text);
        QVERIFY(reader.readNextStartElement());
        TConfigViteItem back;
        // What the writer produced must read back into an equal item.
        TConfigViteItem::InitViewItem(reader, &back);
        compareFields(fieldsOf(back), fieldsOf(item));
    }

    // Readers that know the twelve elements get exactly those for an item without a digest;
    // the digest element appears only for an item that carries one. Both writers agree.
    void digestWrittenOnlyWhenPresent_data()
    {
        QTest::addColumn<QString>("digest");
        QTest::newRow("no digest") << QString();
        QTest::newRow("digest") << QString(64, QLatin1Char('b'));
    }

    void digestWrittenOnlyWhenPresent()
    {
        QFETCH(QString, digest);
        // The first twelve names are the elements written for an item without a digest; the check
        // on the last one guards that assumption.
        QStringList expected = TConfigViteItem::fieldNames().mid(0, 12);
        QCOMPARE(expected.last(), QString("ItemType"));
        if (!digest.isEmpty())
            expected << QStringLiteral("Sha256");

        TConfigViteItem item;
        item.ItemID = 3;
        item.Text = "t";
        item.Sha256 = digest;

        QDomDocument doc;
        QVERIFY(doc.setContent(savedItem(item)));
        const QDomElement root = doc.documentElement();
        QStringList names;
        for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName();
        QCOMPARE(names, expected);

        QTemporaryDir dir;
        const QString path = dir.filePath("digest.xml");
        writeFile(path, catalogue(""));
        TConfigViteItemList items;
        items.push_back(std::make_unique<TConfigViteItem>());
        // Assign fills the list-owned item with a copy of every persisted field.
        items.back()->Assign(&item);
        // Saving into the base catalogue checks the file writer, not just SaveViewItem, against
        // the same list of element names.
        CatalogueFile::load(path).save(path, items, {});
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QDomDocument saved;
        QVERIFY(saved.setContent(&file));
        const QDomElement viewItem
            = saved.documentElement().firstChildElement("ViewItems").firstChildElement("ViewItem");
        QVERIFY(!viewItem.isNull());
        names.clear();
        for (QDomElement e = viewItem.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
            names << e.tagName();
        QCOMPARE(names, expected);
        // With no digest, firstChildElement returns a null element whose text is empty, so this
        // comparison also holds for that row.
        QCOMPARE(viewItem.firstChildElement("Sha256").text(), digest);

        TConfigViteItemList back;
        TConfigViteItem::ReadViewItemsFile(path, back);
        QCOMPARE(back.size(), size_t(1));
        compareFields(fieldsOf(*back[0]), fieldsOf(item));
    }

    // Writing a catalogue and reading it back gives every field but DeleteImageFile.
    void fileRoundTrip()
    {
        // The values test escaping and whitespace: leading and trailing spaces, CRLF, a "]]>"
        // sequence, both quote kinds, a character outside the BMP, and backslashes.
        QTemporaryDir dir;
        const QString path = dir.filePath("round.xml");
        writeFile(path, catalogue(""));
        TConfigViteItemList items;
        auto a = std::make_unique<TConfigViteItem>();
        a->Index = 2;
        a->ItemID = 5;
        a->Version = "2.0";
        a->FolderName = "折线";
        a->ExeName = "x.exe";
        a->RunType = 1;
        a->Text = "  spaced  ";
        a->Description = "line1\r\nline2 <&> ]]> \"q\" 'a' 😀";
        a->ExeFileName = "C:\\Tools\\x.exe";
        a->ImageFileName = "img.png";
        a->IsUser = true;
        a->ItemType = cvitUpdate;
        a->Sha256 = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
        a->setDeleteImageFile(true);
        // The item owns its picture here, and destroying the list deletes an owned picture (see
        // temporaryIconGoesWithItem). Pointing at a file that was never created keeps that
        // deletion from touching any real file.
        a->ImageFileName = dir.filePath("never-created.bmp");
        items.push_back(std::move(a));
        // A second, default item checks that empty values read back as defaults rather than being
        // dropped.
        items.push_back(std::make_unique<TConfigViteItem>());

        CatalogueFile::load(path).save(path, items, {});
        TConfigViteItemList back;
        TConfigViteItem::ReadViewItemsFile(path, back);
        QCOMPARE(back.size(), size_t(2));
        compareFields(fieldsOf(*back[0]), fieldsOf(*items[0]));
        compareFields(fieldsOf(*back[1]), Fields {});
        // DeleteImageFile is not saved, so a loaded item never owns its picture.
        QCOMPARE(back[0]->DeleteImageFile(), false);
    }

    void assignCopiesEveryField()
    {
        TConfigViteItem source;
        source.Index = 4;
        source.ItemID = 8;
        source.Version = "v";
        source.FolderName = "f";
        source.ExeName = "e";
        source.RunType = 1;
        source.Text = "t";
        source.Description = "d";
        source.ExeFileName = "x";
        source.ImageFileName = "i";
        source.IsUser = true;
        source.ItemType = cvitAdd;
        source.Sha256 = "s";
        source.setDeleteImageFile(true);
        TConfigViteItem target;
        target.Assign(&source);
        // Assign copies every persisted field.
        compareFields(fieldsOf(target), fieldsOf(source));
        // The source's temporary picture stays the source's: "i" cannot be copied, so the
        // target refers to it without owning it.
        QCOMPARE(target.DeleteImageFile(), false);
        QCOMPARE(source.DeleteImageFile(), true);
        source.ImageFileName.clear(); // nobody deletes a file "i"
    }

    void temporaryIconGoesWithItem_data()
    {
        QTest::addColumn<bool>("deleteImage");
        QTest::newRow("temporary icon") << true;
        QTest::newRow("catalogue picture") << false;
    }

    // Creating the file first lets the test see whether destroying the item removed it.
    void temporaryIconGoesWithItem()
    {
        QFETCH(bool, deleteImage);
        QTemporaryDir dir;
        const QString image = dir.filePath("tmp1234.bmp");
        // Only the file's existence is checked, so two bytes are enough content.
        writeFile(image, "BM");
        {
            TConfigViteItemList list;
            auto item = std::make_unique<TConfigViteItem>();
            item->ImageFileName = image;
            item->setDeleteImageFile(deleteImage);
            list.push_back(std::move(item));
        }
        // The picture is deleted exactly when the item owned it.
        QCOMPARE(QFile::exists(image), !deleteImage);
    }

    // The declaration's encoding is found in its usual spellings.
    void declarationForms_data()
    {
        // The encoding column is the encoder name used for the body, so the lower-case 'gbk' row
        // still encodes the body as GBK.
        QTest::addColumn<QByteArray>("declaration");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("double quotes") << QByteArray("<?xml version=\"1.0\" encoding=\"GBK\"?>")
                                       << QByteArray("GBK");
        QTest::newRow("single quotes") << QByteArray("<?xml version='1.0' encoding='gbk'?>")
                                       << QByteArray("GBK");
        QTest::newRow("spaces, standalone")
            << QByteArray("<?xml version=\"1.0\"\n  encoding = \"GBK\" standalone=\"yes\" ?>")
            << QByteArray("GBK");
        QTest::newRow("none") << QByteArray("<?xml version=\"1.0\"?>") << QByteArray("UTF-8");
        // With no declaration the file is read as UTF-8; the file then begins with the newline
        // added below.
        QTest::newRow("no declaration") << QByteArray() << QByteArray("UTF-8");
    }

    void declarationForms()
    {
        QFETCH(QByteArray, declaration);
        QFETCH(QByteArray, encoding);
        QStringEncoder encoder(encoding.constData());
        // A CJK document element name checks that element names are decoded too, not only text
        // content.
        const QByteArray body = encoder.encode(
            QStringLiteral("<配置><ViewItems><ViewItem><Text>计算器</Text></ViewItem></ViewItems>"
                           "</配置>"));
        QTemporaryDir dir;
        const QString path = dir.filePath("form.xml");
        writeFile(path, declaration + "\n" + body);
        TConfigViteItemList list;
        TConfigViteItem::ReadViewItemsFile(path, list);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->Text, QStringLiteral("计算器"));
    }

    // Files in other encodings are read by their declaration and written back in it.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("encoding");
        QTest::addColumn<bool>("bom");
        QTest::newRow("UTF-8") << QByteArray("UTF-8") << false;
        QTest::newRow("UTF-8 with BOM") << QByteArray("UTF-8") << true;
        QTest::newRow("GBK") << QByteArray("GBK") << false;
        QTest::newRow("UTF-16LE with BOM") << QByteArray("UTF-16LE") << true;
        QTest::newRow("ISO-8859-1") << QByteArray("ISO-8859-1") << false;
    }

    void encodings()
    {
        QFETCH(QByteArray, encoding);
        QFETCH(bool, bom);
        // Latin-1 cannot hold the CJK caption, so that row uses "Café", and the CJK element name
        // and comment are replaced with ASCII before encoding.
        const bool latin1 = encoding == "ISO-8859-1";
        const QString caption = latin1 ? QStringLiteral("Café") : QStringLiteral("计算器");
        const QString text
            = QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n"
                             "<配置><!-- 注释 --><ViewItems><ViewItem><Text>%2"
                             "</Text></ViewItem></ViewItems><Other>%2</Other>"
                             "</配置>\r\n")
                  .arg(QString::fromLatin1(encoding == "UTF-16LE" ? "UTF-16" : encoding), caption);
        QStringEncoder encoder(encoding.constData(),
                               bom ? QStringConverter::Flag::WriteBom
                                   : QStringConverter::Flag::Default);
        QVERIFY(encoder.isValid());
        // The comment and the trailing Other element give the saver content outside the item list
        // that it must carry over.
        QByteArray bytes = encoder.encode(
            latin1 ? QString(text).replace("配置", "Config").replace("注释", "note") : text);
        QVERIFY(!encoder.hasError());

        QTemporaryDir dir;
        const QString path = dir.filePath("enc.xml");
        writeFile(path, bytes);
        TConfigViteItemList list;
        TConfigViteItem::ReadViewItemsFile(path, list);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->Text, caption);

        // Rewritten with a text the encoding may not hold: a character reference then.
        list[0]->Text = QStringLiteral("中文 Café");
        CatalogueFile::load(path).save(path, list, {});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray written = f.readAll();
        QStringEncoder plain(encoding.constData());
        // Encoded without a BOM, so the marker can be found inside the file's bytes. `before`
        // covers everything up to and including the `<ViewItems>` start tag.
        const QByteArray marker = plain.encode(QStringLiteral("<ViewItems>"));
        const QByteArray before = bytes.left(bytes.indexOf(marker) + marker.size());
        // The saver rewrites only the item list; the bytes before it must come through unchanged.
        QVERIFY(written.startsWith(before)); // BOM, declaration and document element kept
        // The same list is reused: ReadViewItemsFile empties it first, as badFiles shows.
        TConfigViteItem::ReadViewItemsFile(path, list);
        QCOMPARE(list.size(), size_t(1));
        QCOMPARE(list[0]->Text, QStringLiteral("中文 Café"));
        if (latin1)
            QVERIFY(written.contains("&#20013;&#25991; Caf\xE9"));
    }
};

QTEST_GUILESS_MAIN(TestConfigViteItem)
#include "tst_configviteitem.moc"
