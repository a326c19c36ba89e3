/*
 * Tests that TToolsMgr reads the news list and the four-category web guide list from JSON files
 * into flat string lists of alternating title and url. initTestCase sets up a temporary program
 * directory once. Each test then writes a file there, builds a TToolsMgr and compares what GetNews
 * or GetWebGuide leaves in lists that start with leftover items, so the readers must replace their
 * output rather than append to it. The two helpers build matching input and expected output from
 * the same prefix and count.
 */
#include "catalogue/logic/ToolsMgr.h"
#include "core/CoreCommon.h"
#include "support/BuildPaths.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonArray entries(const QString &prefix, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {QStringLiteral("url"), QStringLiteral("http://x/%1/%2").arg(prefix).arg(i)}});
    return list;
}

// Expected reading of entries(prefix, count): the title and then the url of each entry, flattened,
// so a count of 2 gives four strings and a count of 0 an empty list.
QStringList pairs(const QString &prefix, int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("%1%2").arg(prefix).arg(i) << QStringLiteral("http://x/%1/%2").arg(prefix).arg(i);
    return list;
}

} // namespace

// The readers of the news and site list files.
class TestLinkLists : public QObject
{
    Q_OBJECT

private slots:
    // Creates the System/Tools and System/WebGuide folders the instance readers use and makes the
    // temporary folder the program directory; every test that writes a file depends on this.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System/Tools")));
        QVERIFY(QDir(m_dir.path()).mkpath(QStringLiteral("System/WebGuide")));
        SetProgramDirectory(m_dir.path());
    }
    // Clears the program directory so nothing points into the temporary folder, which is removed
    // along with m_dir.
    void cleanupTestCase() { SetProgramDirectory({}); }

    // Every malformed row expects an empty list rather than the entries read before the problem.
    void news_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("expected");

        // The extra "result" member must be ignored; all 15 entries give 30 strings.
        QJsonObject fifteen{{QStringLiteral("result"), 1}, {QStringLiteral("news"), entries(QStringLiteral("新闻"), 15)}};
        QTest::newRow("15 entries, all read") << QJsonDocument(fifteen).toJson() << pairs(QStringLiteral("新闻"), 15);
        QTest::newRow("members of an entry in any order, others ignored")
            << QByteArray("{\"news\":[{\"url\":\"http://a\",\"id\":7,\"title\":\"甲\"}]}")
            << QStringList({QStringLiteral("甲"), QStringLiteral("http://a")});
        // Each entry yields exactly two strings even when a member is absent, so three entries
        // give six strings and titles stay paired with urls.
        QTest::newRow("missing members read empty")
            << QByteArray("{\"news\":[{\"title\":\"只有标题\"},{\"url\":\"http://b\"},{}]}")
            << QStringList({QStringLiteral("只有标题"), QString(), QString(), QStringLiteral("http://b"),
                            QString(), QString()});
        // Non-text values come back in text form: 2024 as "2024", true as "true", 1.5 as "1.5".
        QTest::newRow("numbers and Booleans in their text form")
            << QByteArray("{\"news\":[{\"title\":2024,\"url\":true},{\"title\":1.5,\"url\":false}]}")
            << QStringList({QStringLiteral("2024"), QStringLiteral("true"), QStringLiteral("1.5"),
                            QStringLiteral("false")});
        QTest::newRow("news as an object gives its values")
            << QByteArray("{\"news\":{\"a\":{\"title\":\"一\",\"url\":\"http://1\"}}}")
            << QStringList({QStringLiteral("一"), QStringLiteral("http://1")});
        QTest::newRow("news as text gives nothing") << QByteArray("{\"news\":\"none\"}") << QStringList();
        QTest::newRow("no news member") << QByteArray("{\"result\":1}") << QStringList();
        QTest::newRow("root is an array") << QByteArray("[{\"news\":[]}]") << QStringList();
        QTest::newRow("not JSON") << QByteArray("<html>error</html>") << QStringList();
        // A truncated file gives nothing, not the one entry that was complete before the cut.
        QTest::newRow("half a file")
            << QByteArray("{\"result\":1,\"news\":[{\"title\":\"甲\",\"url\":\"http://a\"},{\"ti")
            << QStringList();
        QTest::newRow("empty file") << QByteArray() << QStringList();
        // The explicit length keeps the NUL and the bytes after it in the data, so the reader must
        // stop at the NUL for the JSON to parse.
        QTest::newRow("text after a NUL is cut")
            << QByteArray("{\"news\":[{\"title\":\"甲\",\"url\":\"http://a\"}]}\0garbage", 50)
            << QStringList({QStringLiteral("甲"), QStringLiteral("http://a")});
        // The three UTF-8 byte-order-mark bytes ahead of the JSON must be skipped.
        QTest::newRow("UTF-8 byte-order mark")
            << QByteArray("\xEF\xBB\xBF{\"news\":[{\"title\":\"甲\",\"url\":\"http://a\"}]}")
            << QStringList({QStringLiteral("甲"), QStringLiteral("http://a")});
    }

    // The instance call finds the file written under the program directory. The list starts with
    // one item to prove that GetNews replaces its contents.
    void news()
    {
        QFETCH(QByteArray, content);
        QFETCH(QStringList, expected);
        write(QStringLiteral("System/Tools/News.txt"), content);
        TToolsMgr mgr{QString(), QString(), QString()};
        QStringList list{QStringLiteral("left over")};
        mgr.GetNews(list);
        QCOMPARE(list, expected);
        // Titles and urls must stay paired whatever the input.
        QCOMPARE(list.size() % 2, 0);
    }

    // The static overload takes the path directly; for a missing file it must clear the two old
    // items rather than leave them.
    void newsFileMissing()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("System/Tools/News.txt")));
        QStringList list{QStringLiteral("left over"), QStringLiteral("x")};
        TToolsMgr::GetNews(m_dir.filePath(QStringLiteral("System/Tools/News.txt")), list);
        QVERIFY(list.isEmpty());
    }

    void webGuide_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("kv");
        QTest::addColumn<int>("ks");
        QTest::addColumn<int>("xh");
        QTest::addColumn<int>("hy");

        // A negative count leaves that category out of the file altogether, while 0 would write an
        // empty array; an omitted category is expected to read as 0 entries.
        auto file = [](int kv, int ks, int xh, int hy) {
            QJsonObject root{{QStringLiteral("result"), 1}};
            if (kv >= 0) root.insert(QStringLiteral("Marrel"), entries(QStringLiteral("Marrel"), kv));
            if (ks >= 0) root.insert(QStringLiteral("考试"), entries(QStringLiteral("考试"), ks));
            if (xh >= 0) root.insert(QStringLiteral("协会"), entries(QStringLiteral("协会"), xh));
            if (hy >= 0) root.insert(QStringLiteral("行业"), entries(QStringLiteral("行业"), hy));
            return QJsonDocument(root).toJson();
        };
        QTest::newRow("all four") << file(21, 21, 28, 28) << 21 << 21 << 28 << 28;
        // All 30 entries of each category come back, so no limit below 30 applies.
        QTest::newRow("30 each, all read") << file(30, 30, 30, 30) << 30 << 30 << 30 << 30;
        QTest::newRow("no 协会") << file(3, 4, -1, 5) << 3 << 4 << 0 << 5;
        QTest::newRow("only 行业") << file(-1, -1, -1, 2) << 0 << 0 << 0 << 2;
        QTest::newRow("not JSON") << QByteArray("not json") << 0 << 0 << 0 << 0;
        // Valid JSON whose root is not an object gives four empty lists.
        QTest::newRow("root is a string") << QByteArray("\"Marrel\"") << 0 << 0 << 0 << 0;
    }

    void webGuide()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, kv);
        QFETCH(int, ks);
        QFETCH(int, xh);
        QFETCH(int, hy);
        write(QStringLiteral("System/WebGuide/WebGuide.txt"), content);
        TToolsMgr mgr{QString(), QString(), QString()};
        // Each list starts with "old" so that every category, including omitted ones, must be
        // cleared.
        QStringList a{QStringLiteral("old")}, b{QStringLiteral("old")}, c{QStringLiteral("old")},
            d{QStringLiteral("old")};
        mgr.GetWebGuide(a, b, c, d);
        // Each list gets its own category, in the order of the arguments.
        QCOMPARE(a, pairs(QStringLiteral("Marrel"), kv));
        QCOMPARE(b, pairs(QStringLiteral("考试"), ks));
        QCOMPARE(c, pairs(QStringLiteral("协会"), xh));
        QCOMPARE(d, pairs(QStringLiteral("行业"), hy));
    }

    // Reads the files in the build's system folder through the static overloads, independent of
    // the temporary program directory: at least 12 news pairs and a non-empty list in each
    // category.
    void shippedListsRead()
    {
        // The lists installed with the program read as lists.
        QStringList news;
        TToolsMgr::GetNews(TVN_SYSTEM_DIR + QStringLiteral("/Tools/News.txt"), news);
        QVERIFY(news.size() >= 2 * 12);
        QStringList kv, ks, xh, hy;
        TToolsMgr::GetWebGuide(TVN_SYSTEM_DIR + QStringLiteral("/WebGuide/WebGuide.txt"), kv, ks, xh, hy);
        QVERIFY(!kv.isEmpty() && !ks.isEmpty() && !xh.isEmpty() && !hy.isEmpty());
    }

private:
    // Truncate matters because rows are written in turn to the same path, and a shorter row must
    // not keep the tail of a longer one. A failing QVERIFY here only returns from this helper, so
    // the calling test goes on.
    void write(const QString &relative, const QByteArray &content)
    {
        QFile file(m_dir.filePath(relative));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // Program directory shared by all tests, deleted when the test object is destroyed.
    QTemporaryDir m_dir;
};

// Uses a core application only; no widgets are created in these tests.
QTEST_GUILESS_MAIN(TestLinkLists)
#include "tst_linklists.moc"
