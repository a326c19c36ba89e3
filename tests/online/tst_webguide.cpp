/*
 * Tests the web guide page, the news panel, the tool box and the main window against files written
 * into a fresh temporary program directory, reading each widget's labels by object name.
 * initTestCase routes http, https and file openings to an OpenRecorder, so a click is recorded and
 * no browser starts. init gives every test function its own directory holding System/Tools and
 * System/WebGuide, and points the program directory at it. Each test writes its input files first,
 * then builds and fills the widget. The last test runs the whole chain from a local service,
 * through the update thread and the main window, to the pages.
 */
#include "catalogue/logic/ToolsMgr.h"
#include "catalogue/ui/frmToolBox.h"
#include "core/CoreCommon.h"
#include "devservice/DevService.h"
#include "online/ui/LinkLabels.h"
#include "online/ui/NewsPanel.h"
#include "online/ui/SoftEdgePanel.h"
#include "online/service/ThreadUpdate.h"
#include "online/ui/WebGuideFrme.h"
#include "shell/KvUrlLabel.h"
#include "shell/MainWindowParts.h"
#include "shell/tvnMainFrm.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

QJsonArray entries(const QString &prefix, int count)
{
    QJsonArray list;
    for (int i = 1; i <= count; ++i)
        list.append(QJsonObject{{QStringLiteral("title"), QStringLiteral("%1%2").arg(prefix).arg(i)},
                                {QStringLiteral("url"), QStringLiteral("http://site.cn/%1").arg(i)}});
    return list;
}

} // namespace

// Stands in for the browser and the desktop: records what the shell was asked to open.
class OpenRecorder : public QObject
{
    Q_OBJECT
public:
    // Addresses in the order open received them, as strings; init empties the list so each test
    // function sees only its own clicks.
    QStringList opened;
public slots:
    // QDesktopServices calls this slot by the name "open" given to setUrlHandler, so the name and
    // the const QUrl& parameter must stay as they are.
    void open(const QUrl &url) { opened.append(url.toString()); }
};

class TestWebGuide : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void pageLayout();
    void boxLinks_data();
    void boxLinks();
    void firstShowLoadsOnce();
    void manyEntriesFillOnlyTheLabels();
    void missingCategoryKeepsItsBox();
    void unreadableFileKeepsTheLinks();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void clickOpensTheAddress();

    void newsPanelLayout();
    void fifteenHeadlinesFillTwelve();
    void shorterListKeepsLaterLabels();
    void newsPanelReadsTheNewsFile();
    void longHeadlineKeepsFullTitleInHint();
    void toolBoxShowsTheNews();

    void threadFillsThePagesThroughTheWindow();

private:
    void writeFile(const QString &relative, const QByteArray &content);
    void writeGuide(int kv, int ks, int xh, int hy, const QString &tag);

    std::unique_ptr<QTemporaryDir> m_dir;
    OpenRecorder m_recorder;
};

void TestWebGuide::initTestCase()
{
    // Test mode makes QStandardPaths give test locations in place of the user's own.
    QStandardPaths::setTestModeEnabled(true);
    // Every openUrl for these three schemes ends in m_recorder.open, so clicks in the tests never
    // start a browser or a file manager.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_recorder, "open");
}

void TestWebGuide::cleanupTestCase()
{
    // Undoes initTestCase's handlers and clears the program directory, which would otherwise still
    // name the last temporary directory after it is deleted.
    for (const char *scheme : {"http", "https", "file"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    SetProgramDirectory({});
}

void TestWebGuide::init()
{
    // Replacing the pointer deletes the previous directory and its files, so a file written by one
    // test never reaches the next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // writeFile creates no directories, so both folders must exist before any test writes News.txt
    // or WebGuide.txt into them.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("System/Tools")));
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("System/WebGuide")));
    // From here on, every ProgramPath and program-relative file used by the code under test
    // resolves inside this directory.
    SetProgramDirectory(m_dir->path());
    m_recorder.opened.clear();
}

void TestWebGuide::writeFile(const QString &relative, const QByteArray &content)
{
    QFile file(m_dir->filePath(relative));
    // A failed open records the failure and returns from this helper only; the calling test goes
    // on with the file unwritten.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Writes WebGuide.txt with result 1 and one array per category. A negative count leaves that
// category's key out, which missingCategoryKeepsItsBox relies on. Titles are the tag, a category
// character and the index: tag 甲 with kv 2 gives 甲站1 and 甲站2.
void TestWebGuide::writeGuide(int kv, int ks, int xh, int hy, const QString &tag)
{
    QJsonObject root{{QStringLiteral("result"), 1}};
    if (kv >= 0) root.insert(QStringLiteral("Marrel"), entries(tag + QStringLiteral("站"), kv));
    if (ks >= 0) root.insert(QStringLiteral("考试"), entries(tag + QStringLiteral("考"), ks));
    if (xh >= 0) root.insert(QStringLiteral("协会"), entries(tag + QStringLiteral("协"), xh));
    if (hy >= 0) root.insert(QStringLiteral("行业"), entries(tag + QStringLiteral("行"), hy));
    writeFile(QStringLiteral("System/WebGuide/WebGuide.txt"), QJsonDocument(root).toJson());
}

// ---- web guide page -------------------------------------------------------------------------

void TestWebGuide::pageLayout()
{
    // The four boxes stack without gaps: 106 + 106 + 124 = 336, and the last box takes the 123
    // left of the 459-high frame.
    TWebGuideFrme page;
    page.resize(899, 459);
    QCOMPARE(page.pnlKV->geometry(), QRect(0, 0, 899, 106));
    QCOMPARE(page.pnlKS->geometry(), QRect(0, 106, 899, 106));
    QCOMPARE(page.pnlXH->geometry(), QRect(0, 212, 899, 124));
    QCOMPARE(page.pnlHY->geometry(), QRect(0, 336, 899, 123));
    // Only the last box is drawn without a soft edge.
    QVERIFY(page.pnlKV->hasEdge() && page.pnlKS->hasEdge() && page.pnlXH->hasEdge());
    QVERIFY(!page.pnlHY->hasEdge());
    // In the main window's 483-high page area the frame keeps its 459: the last box too.
    page.resize(899, 483);
    QCOMPARE(page.pnlHY->geometry(), QRect(0, 336, 899, 123));
    // Back to the design height, so the heading positions below are checked at 459.
    page.resize(899, 459);

    // Each entry is a heading label, its text and its position inside its box; the first heading
    // sits two pixels lower than the other three.
    const QList<std::tuple<QLabel *, QString, QPoint>> headings = {
        {page.lblKv, QStringLiteral("Marrel"), QPoint(12, 9)},
        {page.lblKS, QStringLiteral("考试"), QPoint(12, 7)},
        {page.lblXH, QStringLiteral("协会"), QPoint(12, 7)},
        {page.lblHY, QStringLiteral("行业"), QPoint(12, 7)}};
    for (const auto &[label, text, at] : headings) {
        QCOMPARE(label->text(), text);
        QCOMPARE(label->pos(), at);
        QVERIFY(label->font().bold());
        QCOMPARE(label->font().pixelSize(), 11);
    }
    // The last box takes what the 459-high frame has left: in a taller page the frame keeps
    // its height, in a lower one the box shrinks.
    page.show();
    page.resize(899, 500);
    QCOMPARE(page.pnlHY->geometry(), QRect(0, 336, 899, 123));
    // A 400-high page leaves 400 − 336 = 64 for the last box.
    page.resize(899, 400);
    QCOMPARE(page.pnlHY->geometry(), QRect(0, 336, 899, 64));
}

void TestWebGuide::boxLinks_data()
{
    // Each row names the label prefix, the box holding the labels, the exact label count and the
    // top of the first row. Labels run in rows of seven, so 21 labels make three rows and 28 make
    // four.
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("firstRowTop");
    QTest::newRow("Marrel") << "lblKV" << "pnlKV" << 21 << 35;
    QTest::newRow("考试") << "lblKS" << "pnlKS" << 21 << 31;
    QTest::newRow("协会") << "lblXH" << "pnlXH" << 28 << 28;
    QTest::newRow("行业") << "lblHY" << "pnlHY" << 28 << 27;
}

void TestWebGuide::boxLinks()
{
    QFETCH(QString, prefix);
    QFETCH(QString, panel);
    QFETCH(int, count);
    QFETCH(int, firstRowTop);
    TWebGuideFrme page;
    auto *box = page.findChild<QWidget *>(panel);
    QVERIFY(box);
    for (int k = 1; k <= count; ++k) {
        auto *label = box->findChild<TKvUrlLabel *>(prefix + QString::number(k));
        QVERIFY2(label, qPrintable(prefix + QString::number(k)));
        // For k = 9: row 1, column 1, so the label sits at x 19 + 125 = 144 and, in the first box,
        // y 35 + 23 = 58, always 100 by 17.
        const int row = (k - 1) / 7, column = (k - 1) % 7;
        QCOMPARE(label->geometry(), QRect(19 + 125 * column, firstRowTop + 23 * row, 100, 17));
        QCOMPARE(label->font().pixelSize(), 11);
        // A page that has not been shown has read no file, so every label starts with empty text
        // and address.
        QVERIFY(label->text().isEmpty());
        QVERIFY(label->Url().isEmpty());
    }
    // The count is exact: no label numbered one past the last exists.
    QVERIFY(!page.findChild<TKvUrlLabel *>(prefix + QString::number(count + 1)));
}

void TestWebGuide::firstShowLoadsOnce()
{
    writeGuide(2, 2, 2, 2, QStringLiteral("甲"));
    TWebGuideFrme page;
    auto *kv1 = page.findChild<TKvUrlLabel *>(QStringLiteral("lblKV1"));
    QVERIFY(kv1->text().isEmpty()); // nothing read before the first show

    // IniData's first call reads WebGuide.txt and fills the labels; title goes to both text and
    // tool tip, url to Url.
    page.IniData();
    QCOMPARE(kv1->text(), QStringLiteral("甲站1"));
    QCOMPARE(kv1->toolTip(), QStringLiteral("甲站1"));
    QCOMPARE(kv1->Url(), QStringLiteral("http://site.cn/1"));
    QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblHY2"))->text(), QStringLiteral("甲行2"));

    writeGuide(2, 2, 2, 2, QStringLiteral("乙"));
    page.IniData(); // later shows read nothing
    // The label still shows 甲 because only IniData's first call reads the file, whereas
    // InitWebGuide reads it on every call.
    QCOMPARE(kv1->text(), QStringLiteral("甲站1"));
    page.InitWebGuide(); // a replaced list is read again
    QCOMPARE(kv1->text(), QStringLiteral("乙站1"));
}

void TestWebGuide::manyEntriesFillOnlyTheLabels()
{
    // Thirty entries per category, more than any box has labels.
    writeGuide(30, 30, 30, 30, QStringLiteral("多"));
    TWebGuideFrme page;
    page.InitWebGuide();
    // Each category fills its labels 1 to last in list order, last being the box's label count, 21
    // or 28.
    for (const auto &[prefix, title, last] : {std::tuple{"lblKV", "多站", 21}, std::tuple{"lblKS", "多考", 21},
                                             std::tuple{"lblXH", "多协", 28}, std::tuple{"lblHY", "多行", 28}}) {
        for (int k = 1; k <= last; ++k)
            QCOMPARE(page.findChild<TKvUrlLabel *>(QLatin1String(prefix) + QString::number(k))->text(),
                     QString::fromUtf8(title) + QString::number(k));
    }
    // Entries 22 (or 29) to 30 have no label and are not shown anywhere.
    for (TKvUrlLabel *label : page.findChildren<TKvUrlLabel *>())
        QVERIFY2(!label->text().endsWith(QLatin1String("30")), qPrintable(label->objectName()));
}

void TestWebGuide::missingCategoryKeepsItsBox()
{
    writeGuide(3, 3, 3, 3, QStringLiteral("旧"));
    TWebGuideFrme page;
    page.InitWebGuide();
    // The new list has two entries for three categories and no 协会 key at all.
    writeGuide(2, 2, -1, 2, QStringLiteral("新"));
    page.InitWebGuide();
    QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblKV1"))->text(), QStringLiteral("新站1"));
    // Labels past the new list's length keep the older text; the missing category's box keeps all
    // three old entries.
    QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblKV3"))->text(), QStringLiteral("旧站3"));
    for (int k = 1; k <= 3; ++k)
        QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblXH%1").arg(k))->text(),
                 QStringLiteral("旧协%1").arg(k));
    QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblHY2"))->text(), QStringLiteral("新行2"));
}

void TestWebGuide::unreadableFileKeepsTheLinks()
{
    writeGuide(2, 2, 2, 2, QStringLiteral("旧"));
    TWebGuideFrme page;
    page.InitWebGuide();
    // Three contents that give no guide: text that is not JSON, a JSON array in place of an
    // object, and an empty file. After each, the labels keep what the last readable file gave.
    for (const QByteArray &broken : {QByteArray("<html>"), QByteArray("[1,2]"), QByteArray()}) {
        writeFile(QStringLiteral("System/WebGuide/WebGuide.txt"), broken);
        page.InitWebGuide();
        QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblKS2"))->text(), QStringLiteral("旧考2"));
    }
    // A file that no longer exists is treated the same way.
    QFile::remove(m_dir->filePath(QStringLiteral("System/WebGuide/WebGuide.txt")));
    page.InitWebGuide();
    QCOMPARE(page.findChild<TKvUrlLabel *>(QStringLiteral("lblKS2"))->text(), QStringLiteral("旧考2"));
}

void TestWebGuide::onlyWebAddressesOpen_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("address");
    QTest::newRow("http") << "http://www.cpta.com.cn/" << "http://www.cpta.com.cn/";
    QTest::newRow("https with query") << "https://x.cn/a?id=3&b=中" << "https://x.cn/a?id=3&b=%E4%B8%AD";
    QTest::newRow("upper-case scheme") << "HTTP://x.cn/" << "http://x.cn/";
    QTest::newRow("bare www name") << "www.zgjzy.org.cn" << "http://www.zgjzy.org.cn";
    QTest::newRow("spaces around") << "  http://x.cn/  " << "http://x.cn/";
    QTest::newRow("local program") << "/bin/sh" << "";
    QTest::newRow("file address") << "file:///etc/passwd" << "";
    QTest::newRow("relative path") << "System/Tools/x.exe" << "";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("other scheme") << "smb://server/share" << "";
    QTest::newRow("no host") << "http:///etc/passwd" << "";
    QTest::newRow("empty") << "" << "";
}

void TestWebGuide::onlyWebAddressesOpen()
{
    QFETCH(QString, url);
    QFETCH(QString, address);
    QCOMPARE(WebLinkAddress(url), address);
}

void TestWebGuide::clickOpensTheAddress()
{
    // A local file named in the list must not open; a web address does.
    const QString local = m_dir->filePath(QStringLiteral("notes.txt"));
    writeFile(QStringLiteral("notes.txt"), "x");
    // The root has no result key, and the labels are still filled from the Marrel array.
    QJsonObject root{{QStringLiteral("Marrel"),
                      QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("本地")},
                                             {QStringLiteral("url"), local}},
                                 QJsonObject{{QStringLiteral("title"), QStringLiteral("网站")},
                                             {QStringLiteral("url"), QStringLiteral("http://site.cn/ok")}}}}};
    writeFile(QStringLiteral("System/WebGuide/WebGuide.txt"), QJsonDocument(root).toJson());
    TWebGuideFrme page;
    // The page has to be shown and exposed before mouse clicks reach its labels.
    page.resize(899, 459);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    page.IniData();
    auto *first = page.findChild<TKvUrlLabel *>(QStringLiteral("lblKV1"));
    auto *second = page.findChild<TKvUrlLabel *>(QStringLiteral("lblKV2"));
    QCOMPARE(first->text(), QStringLiteral("本地"));
    // The point (5, 8) lies inside each 100 by 17 label. The first click names a local file and
    // opens nothing, so the recorder holds only the second address.
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(5, 8));
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(5, 8));
    QCOMPARE(m_recorder.opened, QStringList({QStringLiteral("http://site.cn/ok")}));
}

// ---- news panel -----------------------------------------------------------------------------

void TestWebGuide::newsPanelLayout()
{
    // The "更多" link's address is the WebUrl setting with NewClass.aspx appended; a base ending in
    // a slash, as here, and one without it, as set later, both give a single slash before
    // NewClass.aspx.
    WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                       QStringLiteral("http://127.0.0.1:9/"));
    QWidget pnlNews;
    pnlNews.resize(244, 297);
    CreateNewsPanel(&pnlNews);
    // A second call finds the panel already there and adds nothing.
    CreateNewsPanel(&pnlNews); // once only
    QCOMPARE(pnlNews.findChildren<TSoftEdgePanel *>().size(), 1);

    auto *more = pnlNews.findChild<TSoftEdgePanel *>(QStringLiteral("pnlMoreInfo"));
    QVERIFY(more);
    QCOMPARE(more->geometry(), QRect(0, 0, 244, 32));
    auto *lblNews = more->findChild<QLabel *>(QStringLiteral("lblNews"));
    QCOMPARE(lblNews->text(), QStringLiteral("最新资讯"));
    QCOMPARE(lblNews->geometry(), QRect(6, 2, 63, 29));
    QCOMPARE(lblNews->font().pixelSize(), 14);
    QCOMPARE(lblNews->palette().color(QPalette::WindowText), QColor(Qt::red));
    auto *lblNewMore = more->findChild<TKvUrlLabel *>(QStringLiteral("lblNewMore"));
    QCOMPARE(lblNewMore->text(), QStringLiteral("更多"));
    QCOMPARE(lblNewMore->geometry(), QRect(211, 4, 31, 18));
    QCOMPARE(lblNewMore->Url(), QStringLiteral("http://127.0.0.1:9/NewClass.aspx"));

    for (int n = 1; n <= 12; ++n) {
        auto *label = pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl%1").arg(n));
        QVERIFY(label);
        // Headline n is placed at top 41 + 23(n − 1): lbl1 at 41 and lbl12 at 41 + 253 = 294, each
        // 221 by 13.
        QCOMPARE(label->geometry(), QRect(7, 41 + 23 * (n - 1), 221, 13));
        QCOMPARE(label->font().pixelSize(), 11);
        QVERIFY(label->text().isEmpty());
    }
    // There are exactly twelve headline labels.
    QVERIFY(!pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl13")));

    // The address follows the setting at the next fill.
    WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                       QStringLiteral("http://127.0.0.1:10"));
    // An empty list changes no headline, but the fill reads the setting again and rebuilds the
    // more link's address.
    FillNewsPanel(&pnlNews, {});
    QCOMPARE(lblNewMore->Url(), QStringLiteral("http://127.0.0.1:10/NewClass.aspx"));
}

void TestWebGuide::fifteenHeadlinesFillTwelve()
{
    QWidget pnlNews;
    // No CreateNewsPanel call here: FillNewsPanel builds the labels itself on a bare widget.
    pnlNews.resize(244, 297);
    QStringList list;
    // The list alternates title and address, two strings per headline: fifteen headlines are
    // thirty strings, and only the first twelve pairs have a label.
    for (int i = 1; i <= 15; ++i)
        list << QStringLiteral("头条%1").arg(i) << QStringLiteral("http://n.cn/%1").arg(i);
    FillNewsPanel(&pnlNews, list);
    for (int n = 1; n <= 12; ++n) {
        auto *label = pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl%1").arg(n));
        QCOMPARE(label->text(), QStringLiteral("头条%1").arg(n));
        QCOMPARE(label->toolTip(), QStringLiteral("头条%1").arg(n));
        QCOMPARE(label->Url(), QStringLiteral("http://n.cn/%1").arg(n));
    }
    // Every QLabel on the panel is checked, so headline 13 and later appear nowhere.
    for (QLabel *label : pnlNews.findChildren<QLabel *>())
        QVERIFY(!label->text().startsWith(QLatin1String("头条13")));
}

void TestWebGuide::shorterListKeepsLaterLabels()
{
    QWidget pnlNews;
    pnlNews.resize(244, 297);
    QStringList twelve, five;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("旧闻%1").arg(i) << QStringLiteral("http://old/%1").arg(i);
    for (int i = 1; i <= 5; ++i)
        five << QStringLiteral("新闻%1").arg(i) << QStringLiteral("http://new/%1").arg(i);
    // A second fill with five pairs rewrites labels 1 to 5 and leaves 6 to 12 with the first
    // list's text and address.
    FillNewsPanel(&pnlNews, twelve);
    FillNewsPanel(&pnlNews, five);
    for (int n = 1; n <= 12; ++n) {
        auto *label = pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl%1").arg(n));
        QCOMPARE(label->text(), n <= 5 ? QStringLiteral("新闻%1").arg(n) : QStringLiteral("旧闻%1").arg(n));
        QCOMPARE(label->Url(), n <= 5 ? QStringLiteral("http://new/%1").arg(n) : QStringLiteral("http://old/%1").arg(n));
    }
}

void TestWebGuide::newsPanelReadsTheNewsFile()
{
    // News.txt holds a "news" array of three entries; InitNewsPanel reads it through the manager
    // and fills only as many labels as there are entries.
    QJsonObject root{{QStringLiteral("result"), 1}, {QStringLiteral("news"), entries(QStringLiteral("资讯"), 3)}};
    writeFile(QStringLiteral("System/Tools/News.txt"), QJsonDocument(root).toJson());
    // None of these three files is written by the test.
    TToolsMgr mgr(ProgramPath(QStringLiteral("System/ToolsConfig.xml")),
                  ProgramPath(QStringLiteral("System/UserToolsConfig.xml")),
                  ProgramPath(QStringLiteral("System/NoImage.png")));
    QWidget pnlNews;
    pnlNews.resize(244, 297);
    InitNewsPanel(&pnlNews, mgr);
    QCOMPARE(pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl3"))->text(), QStringLiteral("资讯3"));
    QVERIFY(pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl4"))->text().isEmpty());
}

void TestWebGuide::longHeadlineKeepsFullTitleInHint()
{
    QWidget pnlNews;
    pnlNews.resize(244, 297);
    // A title too long for a 221-pixel label, which the check below confirms; the tool tip keeps
    // it whole.
    const QString title = QStringLiteral("住房和城乡建设部关于进一步加强房屋市政工程施工安全管理的通知全文发布");
    FillNewsPanel(&pnlNews, {title, QStringLiteral("http://n.cn/1")});
    auto *label = pnlNews.findChild<TKvUrlLabel *>(QStringLiteral("lbl1"));
    QCOMPARE(label->toolTip(), title);
    QVERIFY(label->fontMetrics().horizontalAdvance(title) > label->width());
}

void TestWebGuide::toolBoxShowsTheNews()
{
    QJsonObject root{{QStringLiteral("result"), 1}, {QStringLiteral("news"), entries(QStringLiteral("首发"), 4)}};
    writeFile(QStringLiteral("System/Tools/News.txt"), QJsonDocument(root).toJson());
    TfrmToolBox page;
    // The tool box fills its news panel through FNewsPanel; here it is given InitNewsPanel, so the
    // headlines come from News.txt.
    page.FNewsPanel = InitNewsPanel;
    page.show();
    page.resize(899, 483); // the main window's page area
    page.IniData(); // its first initialisation ends with the headlines
    auto *lbl4 = page.pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lbl4"));
    QVERIFY(lbl4);
    QCOMPARE(lbl4->text(), QStringLiteral("首发4"));
    QVERIFY(lbl4->isVisible());
    QVERIFY(page.pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lblNewMore"))->isVisible());
    // The eleventh headline lies inside the panel. The frame is 459 high in the 483-high page
    // area, so the panel is about 297 high and the twelfth (top 294, 13 high) starts in it
    // and is cut at its bottom edge.
    auto *lbl11 = page.pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lbl11"));
    QVERIFY(page.pnlNews->rect().contains(lbl11->geometry()));
    auto *lbl12 = page.pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lbl12"));
    // Only the top-left corner of the twelfth headline is required to lie inside the panel.
    QVERIFY(page.pnlNews->rect().contains(lbl12->geometry().topLeft()));

    // The four headlines are replaced by two.
    root.insert(QStringLiteral("news"), entries(QStringLiteral("更新"), 2));
    writeFile(QStringLiteral("System/Tools/News.txt"), QJsonDocument(root).toJson());
    page.IniData(); // acts once
    QCOMPARE(page.pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lbl1"))->text(), QStringLiteral("首发1"));
    page.InitNews(); // the news list was replaced
    QCOMPARE(page.pnlNews->findChild<TKvUrlLabel *>(QStringLiteral("lbl1"))->text(), QStringLiteral("更新1"));
    // InitNews rewrote labels 1 and 2 only; the fourth keeps the first list's headline, as
    // FillNewsPanel does with any shorter list.
    QCOMPARE(lbl4->text(), QStringLiteral("首发4"));
}

// ---- the whole way: stand-in, thread, window, pages -----------------------------------------

void TestWebGuide::threadFillsThePagesThroughTheWindow()
{
    DevService service(DevService::defaultDataDirectory());
    // Port 0 lets the system pick a free port; a zero return means the service is not listening.
    // WebUrl then points the program at this service.
    QVERIFY(service.listen(0) != 0);
    WriteSettingsValue(SettingsFilePath(), QStringLiteral("Service"), QStringLiteral("WebUrl"),
                       service.baseUrl());
    // An empty news list and one entry per guide category, so a filled lbl12 or lblHY28 can only
    // come from data fetched by the thread.
    writeFile(QStringLiteral("System/Tools/News.txt"), "{\"result\":1,\"news\":[]}");
    writeGuide(1, 1, 1, 1, QStringLiteral("旧"));

    QWidget *newsHost = nullptr;
    TWebGuideFrme *guide = nullptr;
    MainWindowParts parts;
    // The factories build real pages inside the window while keeping pointers to the guide page
    // and to the tool box's news panel; both stay null until the window calls them.
    parts.toolBox = [&newsHost](QWidget *parent) -> ShellPage * {
        auto *toolBox = new TfrmToolBox(parent);
        toolBox->FNewsPanel = InitNewsPanel;
        newsHost = toolBox->pnlNews;
        return toolBox;
    };
    parts.webGuide = [&guide](QWidget *parent) -> ShellPage * {
        guide = new TWebGuideFrme(parent);
        return guide;
    };
    // The update thread is constructed with the window and created by the window through this
    // factory.
    parts.updateThread = [](QObject *window) -> QThread * { return new TThreadUpdate(window); };
    // Sending a usage report does nothing in this test.
    parts.sendUsageReport = [] {};
    {
        // Closing this block destroys the window before the last check on News.tmp.
        TtvnMainFrm window(std::move(parts));
        // The web guide page is built when the program is idle after its first painting.
        window.show();
        QTRY_VERIFY(guide && newsHost);
        // The start timer starts the thread; its messages reach the pages through the window,
        // also the web guide page that was never shown.
        QTRY_VERIFY_WITH_TIMEOUT(!guide->findChild<TKvUrlLabel *>(QStringLiteral("lblHY28"))->text().isEmpty(), 20000);
        // Each wait allows 20 seconds for the thread's work against the service.
        QTRY_VERIFY_WITH_TIMEOUT(!newsHost->findChild<TKvUrlLabel *>(QStringLiteral("lbl12"))->text().isEmpty(), 20000);

        // The files the thread wrote are read back with the manager's parsers; each list holds
        // title and address alternately, so label n's title is at index 2(n − 1): lblKV21 at 40
        // and lblXH28 at 54.
        QStringList news, kv, ks, xh, hy;
        TToolsMgr::GetNews(ProgramPath(QStringLiteral("System/Tools/News.txt")), news);
        TToolsMgr::GetWebGuide(ProgramPath(QStringLiteral("System/WebGuide/WebGuide.txt")), kv, ks, xh, hy);
        // At least 24 strings, that is twelve title-and-address pairs, to fill lbl12.
        QVERIFY(news.size() >= 24);
        QCOMPARE(newsHost->findChild<TKvUrlLabel *>(QStringLiteral("lbl1"))->text(), news.at(0));
        QCOMPARE(newsHost->findChild<TKvUrlLabel *>(QStringLiteral("lbl1"))->Url(), news.at(1));
        // Headline addresses are built on the service's own base address.
        QVERIFY(news.at(1).startsWith(service.baseUrl()));
        QCOMPARE(guide->findChild<TKvUrlLabel *>(QStringLiteral("lblKV21"))->text(), kv.at(40));
        QCOMPARE(guide->findChild<TKvUrlLabel *>(QStringLiteral("lblKS21"))->text(), ks.at(40));
        QCOMPARE(guide->findChild<TKvUrlLabel *>(QStringLiteral("lblXH28"))->text(), xh.at(54));
        QCOMPARE(guide->findChild<TKvUrlLabel *>(QStringLiteral("lblHY28"))->text(), hy.at(54));
    }
    // After the update no News.tmp is left in System/Tools.
    QVERIFY(!QFile::exists(ProgramPath(QStringLiteral("System/Tools/News.tmp"))));
}

QTEST_MAIN(TestWebGuide)
#include "tst_webguide.moc"
