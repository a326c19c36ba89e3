/*
 * Exercises TToolsMgr, which loads tool view items from a default catalogue file and a user file,
 * merges them into FConfigViewItems sorted by Index, and writes each item back to the file its
 * IsUser flag names while keeping the rest of each document byte for byte. Each slot starts in
 * init with a wiped temporary folder, fresh file paths and a placeholder image. It builds
 * catalogues from the item and document helpers and compares results through indexes, fileIndexes
 * and outsideItems. Further slots cover adding and updating items, icon choice and ownership of
 * temporary pictures, caption truncation, load and save failures reported as AppError, and
 * GBK-encoded files.
 */
#include "catalogue/logic/ConfigViteItem.h"
#include "catalogue/logic/ItemTile.h"
#include "catalogue/logic/ToolsMgr.h"
#include "platform/core/AppError.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds one ViewItem element with its fields in the order Index, ItemID, Text, IsUser; text is
// spliced in as raw bytes, so item(2, true, "u2") gives
// <Index>2</Index><ItemID>0</ItemID><Text>u2</Text><IsUser>true</IsUser> inside the ViewItem tags.
QByteArray item(int index, bool isUser, const QByteArray &text = {}, int itemId = 0)
{
    return "<ViewItem><Index>" + QByteArray::number(index) + "</Index><ItemID>"
        + QByteArray::number(itemId) + "</ItemID><Text>" + text + "</Text><IsUser>"
        + (isUser ? "true" : "false") + "</IsUser></ViewItem>";
}

// A default catalogue with content beside "ViewItems" that a rewrite must keep.
QByteArray document(const QByteArray &items)
{
    // CRLF line ends, a comment, a root with an attribute, a Settings sibling and a non-ASCII
    // Footer give outsideItems several things a rewrite could disturb; items go between the
    // ViewItems tags with no whitespace.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
           "<!-- shipped catalogue -->\r\n"
           "<ToolsConfig version=\"2\">\r\n"
           "  <Settings a=\"1\"><Column>4</Column></Settings>\r\n"
           "  <ViewItems>"
        + items
        + "</ViewItems>\r\n"
          "  <Footer>工具</Footer>\r\n"
          "</ToolsConfig>\r\n";
}

// Returns an empty array when the file can't be opened, so a missing file and an empty file
// compare equal; the before and after snapshots in loadFailures rely on this.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed QVERIFY or QCOMPARE here records the failure and returns from this helper only, so the
// calling slot keeps running; the write must report the full byte count.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The document text outside the content of "ViewItems".
QByteArray outsideItems(const QByteArray &bytes)
{
    // Takes the first opening tag and the first closing tag, so a document with repeated ViewItems
    // is compared only around that pair.
    const qsizetype start = bytes.indexOf("<ViewItems>");
    const qsizetype end = bytes.indexOf("</ViewItems>");
    if (start < 0 || end < 0)
        return "<no ViewItems>";
    // Adding 11, the length of "<ViewItems>", keeps the opening tag, and mid(end) keeps the
    // closing tag and everything after it, so only the item content is cut out.
    return bytes.left(start + 11) + bytes.mid(end);
}

// Collects each item's Index in list order, which makes both membership and order visible to a
// single QCOMPARE.
QList<int> indexes(const TConfigViteItemList &list)
{
    QList<int> result;
    for (const auto &i : list)
        result << i->Index;
    return result;
}

// Reads through the same TConfigViteItem::ReadViewItemsFile the manager uses, so a saved file is
// checked by reading it back rather than by matching its bytes.
QList<int> fileIndexes(const QString &path)
{
    TConfigViteItemList list;
    TConfigViteItem::ReadViewItemsFile(path, list);
    return indexes(list);
}

// Returns the message of an AppError the action throws, an empty string when nothing is thrown, or
// "<empty>" when the message itself is blank, so a silent success and a blank error stay
// distinguishable; other exception types pass through.
template<typename F> QString errorOf(F action)
{
    try {
        action();
    } catch (const AppError &e) {
        return e.message().isEmpty() ? QStringLiteral("<empty>") : e.message();
    }
    return {};
}

// Records what the manager hands a tile through the four overrides, so tests can compare caption,
// hint, image file and item pointer without a widget; data is only observed, not owned.
class FakeTile : public ItemTile
{
public:
    void SetCaption(const QString &c) override { caption = c; }
    void setData(TConfigViteItem *i) override { data = i; }
    void setHint(const QString &h) override { hint = h; }
    void setImageFile(const QString &f) override { imageFile = f; }
    QString caption, hint, imageFile;
    TConfigViteItem *data = nullptr;
};

} // namespace

// m_dir is created once with the test object; init rebuilds its folder between slots instead of
// making a new one.
class TestToolsMgr : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Default catalogue, user catalogue and placeholder image paths; init writes only the
    // placeholder, and each catalogue exists only once a slot writes it.
    QString m_default, m_user, m_noImage;

private slots:
    // Test mode makes QStandardPaths resolve to test-only folders instead of the user's real ones.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void init()
    {
        // Wiping and recreating the folder removes the user file and anything a previous slot left
        // behind, so each slot starts from only what it writes.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        m_default = m_dir.filePath("ToolsConfig.xml");
        m_user = m_dir.filePath("UserToolsConfig.xml");
        m_noImage = m_dir.filePath("NoImage.png");
        // The placeholder's content doesn't matter; tests only compare its path and check that it
        // still exists.
        writeFile(m_noImage, "png");
    }

    // With only a default catalogue, the load should sort the items, create the user file as a
    // copy of the default with an empty ViewItems, and leave the default file byte-identical.
    void firstStartCreatesEmptyUserFile()
    {
        const QByteArray original = document(item(3, false) + item(1, false) + item(2, false));
        writeFile(m_default, original);
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();

        // The items were written as 3, 1, 2, so 1, 2, 3 shows a sort by Index on load.
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({1, 2, 3}));
        QVERIFY(QFile::exists(m_user));
        const QByteArray user = readFile(m_user);
        // Comparing outside the items checks that the copy keeps the declaration, comment, CRLFs
        // and sibling elements.
        QCOMPARE(outsideItems(user), outsideItems(original));
        QCOMPARE(fileIndexes(m_user), QList<int>());
        QCOMPARE(readFile(m_default), original); // loading writes nothing else

        // The next start finds the user file and still shows the default items once.
        mgr.InitConfigFile();
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({1, 2, 3}));
    }

    // When the default has no ViewItems, the user copy is expected to gain an empty ViewItems as
    // the root's last child, with no whitespace added.
    void firstStartWithoutViewItems()
    {
        writeFile(m_default, "<?xml version=\"1.0\"?><Config><A>1</A></Config>");
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        QVERIFY(mgr.FConfigViewItems.empty());
        QCOMPARE(readFile(m_user),
                 QByteArray("<?xml version=\"1.0\"?><Config><A>1</A><ViewItems></ViewItems>"
                            "</Config>"));
    }

    // Each item goes to the file its own IsUser names, whichever file it came from.
    void itemsMoveByIsUser()
    {
        // Item 4 sits in the default file but is flagged user, and item 3 the reverse; after the
        // save each has moved, giving default {1, 3} and user {2, 4}.
        const QByteArray defaults = document(item(1, false, "d1") + item(4, true, "d4-user"));
        const QByteArray users = document(item(2, true, "u2") + item(3, false, "u3-default"));
        writeFile(m_default, defaults);
        writeFile(m_user, users);
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        // Load merges both files into one list sorted by Index, whatever file each item came from.
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({1, 2, 3, 4}));

        mgr.SaveXml();
        QCOMPARE(fileIndexes(m_default), QList<int>({1, 3}));
        QCOMPARE(fileIndexes(m_user), QList<int>({2, 4}));
        QCOMPARE(outsideItems(readFile(m_default)), outsideItems(defaults));
        QCOMPARE(outsideItems(readFile(m_user)), outsideItems(users));
    }

    // An unknown child such as Colour is not kept on save, while absent known fields are written
    // with their defaults, so ItemID 0 follows Index.
    void saveKeepsDocumentAndDropsUnknownChildren()
    {
        const QByteArray original
            = document("<ViewItem><Index>1</Index><Colour>red</Colour></ViewItem>");
        writeFile(m_default, original);
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        mgr.SaveXml();
        const QByteArray saved = readFile(m_default);
        QCOMPARE(outsideItems(saved), outsideItems(original));
        QVERIFY(!saved.contains("Colour"));
        // Only the first two fields are checked, pinning the order Index then ItemID.
        QVERIFY(saved.contains("<ViewItem><Index>1</Index><ItemID>0</ItemID>"));
        QCOMPARE(fileIndexes(m_default), QList<int>({1}));
    }

    // Removing an item from FConfigViewItems and then saving must drop it from its file, so the
    // next load shows only item 2.
    void deletedDefaultItemLeavesFile()
    {
        writeFile(m_default, document(item(1, false) + item(2, false)));
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        mgr.FConfigViewItems.erase(mgr.FConfigViewItems.begin());
        mgr.SaveXml();
        mgr.InitConfigFile();
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({2}));
    }

    // Each row is a document without a usable ViewItems, written as both files; expectedStart is
    // the prefix the saved default must begin with.
    void documentWithoutViewItemsGetsOne_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("expectedStart");
        QTest::newRow("element with content")
            << QByteArray("<?xml version=\"1.0\"?><Config><A/></Config>")
            << QByteArray("<?xml version=\"1.0\"?><Config><A/><ViewItems><ViewItem>");
        QTest::newRow("empty document element")
            << QByteArray("<?xml version=\"1.0\"?><Config/>")
            << QByteArray("<?xml version=\"1.0\"?><Config><ViewItems><ViewItem>");
        // A self-closing ViewItems is reopened with its original spacing before '>', so
        // "<ViewItems />" becomes "<ViewItems >" followed by the new item, and the later sibling B
        // stays after it.
        QTest::newRow("empty ViewItems element")
            << QByteArray("<?xml version=\"1.0\"?><Config><ViewItems /><B/></Config>")
            << QByteArray("<?xml version=\"1.0\"?><Config><ViewItems ><ViewItem>");
        // With no XML declaration the save is expected to prepend a UTF-8 declaration and a
        // newline; a leading processing instruction does not count as a declaration.
        QTest::newRow("processing instruction, no declaration")
            << QByteArray("<?xml-stylesheet href=\"a.xsl\"?><Config/>")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet "
                          "href=\"a.xsl\"?><Config><ViewItems><ViewItem>");
        QTest::newRow("no declaration")
            << QByteArray("<Config></Config>")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><ViewItems>");
    }

    // Item 9 is added with IsUser left unset and is expected in the default file, so an unset flag
    // lands in the default catalogue.
    void documentWithoutViewItemsGetsOne()
    {
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, expectedStart);
        writeFile(m_default, content);
        writeFile(m_user, content);
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        TConfigViteItem added;
        added.Index = 9;
        mgr.AddedViewItem(&added);
        mgr.SaveXml();
        const QByteArray saved = readFile(m_default);
        QVERIFY2(saved.startsWith(expectedStart), saved.constData());
        QCOMPARE(fileIndexes(m_default), QList<int>({9}));
    }

    // InitAddedViewItem appends without sorting; SaveXml sorts, so afterwards the new Index 0 item
    // comes first, and as a user item it is the only entry in the user file.
    void sortPutsNewUserItemFirst()
    {
        writeFile(m_default, document(item(2, false) + item(1, false)));
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        FakeTile tile;
        // Index 0 and run type 1 with a URL as the program; description and the last argument are
        // left empty.
        mgr.InitAddedViewItem(&tile, 0, 1, "new", {}, "http://a", {});
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({1, 2, 0})); // appended, not sorted
        mgr.SaveXml();
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({0, 1, 2}));
        QCOMPARE(fileIndexes(m_user), QList<int>({0}));
    }

    // An ItemID that is in the loaded list (7) against one that is not (99).
    void updateViewItem_data()
    {
        QTest::addColumn<int>("itemId");
        QTest::addColumn<bool>("found");
        QTest::newRow("installed tool") << 7 << true;
        QTest::newRow("unknown tool") << 99 << false;
    }

    void updateViewItem()
    {
        QFETCH(int, itemId);
        QFETCH(bool, found);
        writeFile(m_default, document(item(1, false, "a", 3) + item(5, false, "old", 7)));
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();

        // The online item differs from item 5 in every compared field; a match by ItemID must copy
        // Text, Version, ItemType and IsUser but keep the local Index 5 rather than 42.
        TConfigViteItem online;
        online.ItemID = itemId;
        online.Index = 42;
        online.Text = "new";
        online.Version = "2.0";
        online.ItemType = cvitUpdate;
        online.IsUser = true;
        TConfigViteItem *updated = mgr.UpdateViewItem(&online);
        // UpdateViewItem returns the matched item or null; either way the list keeps its two items
        // in the same order, so an unknown ID appends nothing.
        QCOMPARE(updated != nullptr, found);
        QCOMPARE(mgr.FConfigViewItems.size(), size_t(2));
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({1, 5}));
        TConfigViteItem &second = *mgr.FConfigViewItems[1];
        if (found) {
            QCOMPARE(updated, &second);
            QCOMPARE(second.Index, 5);
            QCOMPARE(second.Text, QString("new"));
            QCOMPARE(second.Version, QString("2.0"));
            QCOMPARE(second.ItemType, cvitUpdate);
            QCOMPARE(second.IsUser, true);
        } else {
            QCOMPARE(second.Text, QString("old"));
        }
        // The item matched by neither ID stays untouched.
        QCOMPARE(mgr.FConfigViewItems[0]->Text, QString("a"));
    }

    // AddedViewItem stores a new copy owned by the list, appends it at the end without sorting,
    // and does not save.
    void addedViewItemAppendsCopy()
    {
        writeFile(m_default, document(item(3, false)));
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        TConfigViteItem source;
        source.Index = 1;
        source.ItemID = 12;
        TConfigViteItem *added = mgr.AddedViewItem(&source);
        QVERIFY(added != &source);
        QCOMPARE(mgr.FConfigViewItems.back().get(), added);
        QCOMPARE(added->ItemID, 12);
        QCOMPARE(indexes(mgr.FConfigViewItems), QList<int>({3, 1}));
        QCOMPARE(fileIndexes(m_default), QList<int>({3})); // not saved
    }

    // expected names the path InitViewItemImage should leave: the placeholder, or the given image
    // path unchanged.
    void initViewItemImage_data()
    {
        QTest::addColumn<int>("runType");
        QTest::addColumn<QString>("program"); // relative to the temp dir, or absent
        QTest::addColumn<QString>("image"); // relative to the temp dir, or absent
        QTest::addColumn<bool>("imageExists");
        QTest::addColumn<QString>("expected"); // "noimage", "same" or "empty"

        // none.exe is never created; tool.sh is a script made executable in the slot, a program
        // with no icon to extract.
        QTest::newRow("missing program") << 0 << "none.exe"
                                         << "" << false << "noimage";
        QTest::newRow("program without icon") << 0 << "tool.sh"
                                              << "" << false << "noimage";
        QTest::newRow("local with missing image") << 0 << "tool.sh"
                                                  << "gone.png" << false << "noimage";
        // For run type 0 an existing image is kept even when the program is missing.
        QTest::newRow("local with image") << 0 << "none.exe"
                                          << "pic.png" << true << "same";
        QTest::newRow("web without image") << 1 << ""
                                           << "" << false << "noimage";
        QTest::newRow("web with image") << 1 << ""
                                        << "pic.png" << true << "same";
        // For run type 2 the image path stays as given although the file doesn't exist, so this
        // row's run type is not checked against the disk.
        QTest::newRow("other run type") << 2 << ""
                                        << "gone.png" << false << "same";
    }

    // Every row expects DeleteImageFile to stay false, since none of these paths is a picture made
    // by the manager.
    void initViewItemImage()
    {
        QFETCH(int, runType);
        QFETCH(QString, program);
        QFETCH(QString, image);
        QFETCH(bool, imageExists);
        QFETCH(QString, expected);

        writeFile(m_dir.filePath("tool.sh"), "#!/bin/sh\necho hi\n");
        // Owner read and execute only, enough for the script to count as a runnable program.
        QFile::setPermissions(m_dir.filePath("tool.sh"), QFile::ReadOwner | QFile::ExeOwner);
        const QString imagePath = image.isEmpty() ? QString() : m_dir.filePath(image);
        if (imageExists)
            writeFile(imagePath, "png");

        TToolsMgr mgr(m_default, m_user, m_noImage);
        TConfigViteItem item;
        item.RunType = runType;
        // Empty data values stay empty paths instead of becoming the temporary folder itself.
        item.ExeFileName = program.isEmpty() ? QString() : m_dir.filePath(program);
        item.ImageFileName = imagePath;
        mgr.InitViewItemImage(&item);
        QCOMPARE(item.ImageFileName, expected == "noimage" ? m_noImage : imagePath);
        QCOMPARE(item.DeleteImageFile(), false);
    }

    // A program with an icon gets a temporary bitmap that goes with its item.
    void programIconIsTemporary()
    {
        // A desktop entry points at a 16 by 16 icon; the manager is expected to render a new
        // bitmap under the system temporary path, sized 71 by 74, not the placeholder.
        QImage icon(16, 16, QImage::Format_ARGB32);
        icon.fill(Qt::red);
        QVERIFY(icon.save(m_dir.filePath("icon.png")));
        const QString program = m_dir.filePath("tool.desktop");
        writeFile(program,
                  "[Desktop Entry]\nType=Application\nIcon=" + m_dir.filePath("icon.png").toUtf8()
                      + "\nExec=true\n");
        TToolsMgr mgr(m_default, m_user, m_noImage);
        QString bitmap;
        {
            TConfigViteItem item;
            item.ExeFileName = program;
            mgr.InitViewItemImage(&item);
            bitmap = item.ImageFileName;
            QVERIFY(bitmap != m_noImage);
            QVERIFY(bitmap.startsWith(QDir::tempPath()));
            QCOMPARE(item.DeleteImageFile(), true);
            QCOMPARE(QImage(bitmap).size(), QSize(71, 74));
        }
        // The inner block has ended the item's lifetime, so this checks that destroying the item
        // removed its bitmap.
        QVERIFY(!QFile::exists(bitmap));
    }

    // Captions are expected to hold at most 12 bytes, counting a Chinese character as two and
    // dropping one that would cross the limit: "abcdefghijk中" is 11 + 2 = 13, so 11 letters
    // remain, while "ab" and five Chinese characters make exactly 12 and stay whole. The hint is
    // the full text unless a description is given.
    void initAddedViewItem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::newRow("14 ASCII letters") << "abcdefghijklmn"
                                          << ""
                                          << "abcdefghijkl"
                                          << "abcdefghijklmn";
        QTest::newRow("7 Chinese characters") << "一二三四五六七"
                                              << ""
                                              << "一二三四五六"
                                              << "一二三四五六七";
        QTest::newRow("11 letters and a Chinese character") << "abcdefghijk中"
                                                            << ""
                                                            << "abcdefghijk"
                                                            << "abcdefghijk中";
        QTest::newRow("12 bytes unchanged") << "ab一二三四五"
                                            << ""
                                            << "ab一二三四五"
                                            << "ab一二三四五";
        QTest::newRow("own description") << "abcdefghijklmn"
                                         << "工具说明"
                                         << "abcdefghijkl"
                                         << "工具说明";
    }

    // The program path doesn't exist, so the image falls back to the placeholder; the returned
    // item, the list's last entry and the tile must all agree.
    void initAddedViewItem()
    {
        QFETCH(QString, text);
        QFETCH(QString, description);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        writeFile(m_default, document(item(1, false)));
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();

        FakeTile tile;
        TConfigViteItem *added = mgr.InitAddedViewItem(&tile, 6, 0, text, description,
                                                       m_dir.filePath("missing.exe"), {});
        QCOMPARE(mgr.FConfigViewItems.size(), size_t(2));
        QCOMPARE(mgr.FConfigViewItems.back().get(), added);
        QCOMPARE(added->Text, caption);
        QCOMPARE(added->Description, hint);
        QCOMPARE(added->IsUser, true);
        QCOMPARE(added->Index, 6);
        QCOMPARE(added->RunType, 0);
        QCOMPARE(added->ExeFileName, m_dir.filePath("missing.exe"));
        QCOMPARE(added->ImageFileName, m_noImage);
        QCOMPARE(tile.caption, caption);
        QCOMPARE(tile.hint, hint);
        QCOMPARE(tile.data, added);
        QCOMPARE(tile.imageFile, m_noImage);
    }

    // Each failure names its file; what was done before stays, nothing is half-written.
    void loadFailures_data()
    {
        QTest::addColumn<QByteArray>("defaultContent"); // empty: missing
        QTest::addColumn<QByteArray>("userContent"); // empty: missing
        QTest::addColumn<bool>("userDirMissing");
        QTest::addColumn<QString>("failingFile"); // "default" or "user"
        QTest::addColumn<QList<int>>("itemsAfter");

        // previous is the list from the earlier load; rows that expect it show a failed load left
        // the old items in place.
        const QByteArray good = document(item(1, false) + item(2, false) + item(3, false));
        const QList<int> previous {7, 8};
        QTest::newRow("missing default")
            << QByteArray() << QByteArray() << false << "default" << previous;
        QTest::newRow("default not well-formed") << QByteArray("<Config><ViewItems></Config>")
                                                 << QByteArray() << false << "default" << previous;
        QTest::newRow("user not well-formed")
            << good << QByteArray("<Config><ViewItems>") << false << "user" << previous;
        // The user path points into a folder that doesn't exist, so the user copy can't be
        // created.
        QTest::newRow("user file cannot be created")
            << good << QByteArray() << true << "user" << previous;
        // IsUser "yes" is rejected; the expected {1} shows the old items are gone and only the
        // item read before the bad one remains.
        QTest::newRow("invalid IsUser in default")
            << document(item(1, false) + "<ViewItem><Index>2</Index><IsUser>yes</IsUser></ViewItem>"
                        + item(3, false))
            << QByteArray() << false << "default" << QList<int> {1};
        // A Text holding an element fails in the user file after the whole default file and item 4
        // were read, leaving {1, 2, 3, 4}.
        QTest::newRow("field with elements in user file")
            << good << document(item(4, true) + "<ViewItem><Text><b/></Text></ViewItem>") << false
            << "user" << QList<int> {1, 2, 3, 4};
    }

    void loadFailures()
    {
        QFETCH(QByteArray, defaultContent);
        QFETCH(QByteArray, userContent);
        QFETCH(bool, userDirMissing);
        QFETCH(QString, failingFile);
        QFETCH(QList<int>, itemsAfter);

        // A manager holding items of an earlier load.
        const QString oldDefault = m_dir.filePath("old.xml");
        const QString oldUser = m_dir.filePath("olduser.xml");
        // Loads old.xml first, so the failing load below has an earlier state to keep or replace.
        writeFile(oldDefault, document(item(7, false) + item(8, false)));
        TToolsMgr mgr(oldDefault, oldUser, m_noImage);
        mgr.InitConfigFile();
        const QByteArray oldDefaultBytes = readFile(oldDefault);

        if (!defaultContent.isEmpty())
            writeFile(m_default, defaultContent);
        const QString user = userDirMissing ? m_dir.filePath("absent/User.xml") : m_user;
        if (!userContent.isEmpty())
            writeFile(m_user, userContent);

        // The two-argument InitConfigFile switches the manager to the new paths; the error must
        // contain the path of the file that failed.
        const QString error = errorOf([&] { mgr.InitConfigFile(m_default, user); });
        const QString failing = failingFile == "default" ? m_default : user;
        QVERIFY2(error.contains(failing), qPrintable(error));
        QCOMPARE(indexes(mgr.FConfigViewItems), itemsAfter);

        // No save rewrites a file that could not be read whole, nor writes anything at all.
        const QByteArray defaultBefore = readFile(m_default);
        const QByteArray userBefore = readFile(user);
        // Saving after a failed load must throw again naming the same file and leave every file,
        // old.xml included, unchanged.
        const QString saveError = errorOf([&] { mgr.SaveXml(); });
        QVERIFY2(saveError.contains(failing), qPrintable(saveError));
        QCOMPARE(readFile(m_default), defaultBefore);
        QCOMPARE(readFile(user), userBefore);
        QCOMPARE(readFile(oldDefault), oldDefaultBytes);
        // No file matching *.xml.* may remain, so the save left no side files in the folder.
        QCOMPARE(QDir(m_dir.path()).entryList({"*.xml.*"}, QDir::Files), QStringList());
    }

    // Replacing the user file's folder with a plain file makes the user write fail; the error must
    // name the user path, the blocking file keep its bytes, and the default file still read back
    // with item 1.
    void failedSaveLeavesNoPartialFile()
    {
        const QString sub = m_dir.filePath("sub");
        QVERIFY(QDir().mkpath(sub));
        const QString user = sub + "/User.xml";
        writeFile(m_default, document(item(1, false)));
        TToolsMgr mgr(m_default, user, m_noImage);
        mgr.InitConfigFile();
        TConfigViteItem added;
        added.Index = 2;
        added.IsUser = true;
        mgr.AddedViewItem(&added);

        // The user file's folder is gone and a file stands in its place.
        QVERIFY(QDir(sub).removeRecursively());
        writeFile(sub, "not a folder");
        const QString error = errorOf([&] { mgr.SaveXml(); });
        QVERIFY2(error.contains(user), qPrintable(error));
        QCOMPARE(readFile(sub), QByteArray("not a folder"));
        // QDir::Hidden also lists dot files, so a hidden leftover from the failed write would show
        // up in the comparison.
        QStringList files = QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden);
        files.sort();
        QCOMPARE(files, QStringList({"NoImage.png", "ToolsConfig.xml", "sub"}));
        QCOMPARE(fileIndexes(m_default), QList<int>({1}));
    }

    // A catalogue in a Chinese code page stays in it: its copy and its rewrites.
    void gbkCatalogue()
    {
        // The default file is GBK-encoded with non-ASCII element names; the user copy must start
        // with the same GBK bytes, and after adding a web item and saving, a fresh manager must
        // read both texts back.
        QStringEncoder gbk("GBK");
        const QByteArray bytes = gbk.encode(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<工具><ViewItems><ViewItem><Index>1"
            "</Index><Text>计算器</Text></ViewItem></ViewItems><说明>默认</说明></工具>\n"));
        writeFile(m_default, bytes);
        TToolsMgr mgr(m_default, m_user, m_noImage);
        mgr.InitConfigFile();
        QCOMPARE(mgr.FConfigViewItems.size(), size_t(1));
        QCOMPARE(mgr.FConfigViewItems[0]->Text, QStringLiteral("计算器"));
        QStringEncoder again("GBK");
        const QByteArray userStart = again.encode(
            QStringLiteral("<?xml version=\"1.0\" encoding=\"GBK\"?>\n<工具><ViewItems>"));
        QVERIFY(readFile(m_user).startsWith(userStart));

        FakeTile tile;
        mgr.InitAddedViewItem(&tile, 2, 1, QStringLiteral("网站"), {}, "http://a", {});
        mgr.SaveXml();
        TToolsMgr reread(m_default, m_user, m_noImage);
        reread.InitConfigFile();
        QCOMPARE(reread.FConfigViewItems.size(), size_t(2));
        QCOMPARE(reread.FConfigViewItems[0]->Text, QStringLiteral("计算器"));
        QCOMPARE(reread.FConfigViewItems[1]->Text, QStringLiteral("网站"));
        // The default file outside its items must still be the original GBK bytes, so the rewrite
        // did not re-encode the rest of the document.
        QCOMPARE(outsideItems(readFile(m_default)), outsideItems(bytes));
    }

    // Each temporary picture should have exactly one owning item: AddedViewItem gives its copy a
    // file of its own, an update replaces and deletes the old one, and clearing the list deletes
    // the last.
    void temporaryPictureHasOneOwner()
    {
        const auto temporaryPicture = [this](const QByteArray &bytes) {
            // Names each picture from a hash of its content, so the two pictures get different
            // files in the test folder.
            const QString path = m_dir.filePath(QStringLiteral("tmp%1.bmp").arg(qHash(bytes)));
            writeFile(path, bytes);
            return path;
        };
        TToolsMgr mgr(m_default, m_user, m_noImage);
        QString added, replaced;
        {
            // A dialog's item that owns its extracted icon, added to the manager and freed.
            TConfigViteItem source;
            source.ItemID = 7;
            source.ImageFileName = temporaryPicture("icon-a");
            source.setDeleteImageFile(true);
            TConfigViteItem *item = mgr.AddedViewItem(&source);
            added = item->ImageFileName;
            QVERIFY(item->DeleteImageFile());
            // The copy's path differs from the source's, so the source deleting its own file at
            // the end of this block can't take the copy's picture.
            QVERIFY(added != source.ImageFileName);
        }
        // The source took its own file away, the manager's item keeps its picture.
        QCOMPARE(readFile(added), QByteArray("icon-a"));

        {
            TConfigViteItem update;
            update.ItemID = 7;
            update.ImageFileName = temporaryPicture("icon-b");
            update.setDeleteImageFile(true);
            TConfigViteItem *item = mgr.UpdateViewItem(&update);
            QVERIFY(item);
            replaced = item->ImageFileName;
        }
        // The update's picture now belongs to the manager's item, and that item's earlier
        // temporary picture has been deleted.
        QCOMPARE(readFile(replaced), QByteArray("icon-b"));
        QVERIFY2(!QFile::exists(added), "the replaced temporary picture is not leaked");

        // An installed picture is never owned by a copy.
        TConfigViteItem shipped;
        shipped.ItemID = 8;
        shipped.ImageFileName = m_noImage;
        QVERIFY(!mgr.AddedViewItem(&shipped)->DeleteImageFile());
        // Clearing the list destroys the items, which deletes the owned replacement picture but
        // leaves the shared placeholder.
        mgr.FConfigViewItems.clear();
        QVERIFY(!QFile::exists(replaced));
        QVERIFY(QFile::exists(m_noImage));
    }
};

// Runs the slots without a GUI application; the moc include supplies the meta-object code for the
// class declared in this source file.
QTEST_GUILESS_MAIN(TestToolsMgr)
#include "tst_toolsmgr.moc"
