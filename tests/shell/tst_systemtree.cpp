// The System tree that the build lays out beside Tvn (and that the installation copies):
// every shipped picture decodes at its size, the catalogues and link lists parse in the
// form their readers expect, the settings files hold their values and both weather
// databases open empty with the two tables.
#include "support/BuildPaths.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <QUrl>

namespace {

// Root of the System tree, taken from the build-path macro; every path helper below joins onto it
// as text.
const QString systemDir = TVN_SYSTEM_DIR;
// Base address with no trailing slash: settings() requires the service keys to equal it exactly,
// and every other link must extend it with a slash.
const QString localService = QStringLiteral("http://127.0.0.1:8731");

QString systemFile(const QString &relative)
{
    // Joins as plain text without checking existence, so a missing entry shows up only in the
    // caller's QFileInfo or open check.
    return systemDir + QLatin1Char('/') + relative;
}

// Pictures compiled into the program are rendered beside the tree, in build/builtin.
QString builtinFile(const QString &name)
{
    // Two levels up from System, then into builtin; the file need not exist here, since pictures()
    // checks it first.
    return QDir(systemDir + QStringLiteral("/../../builtin")).absoluteFilePath(name);
}

// Catalogue paths are stored relative to the program directory, the parent of System/.
QString programFile(const QString &relative)
{
    // One level up from System, so a catalogue value such as "System/Tools/a.png" resolves back
    // inside the tree.
    return QDir(systemDir + QStringLiteral("/..")).absoluteFilePath(relative);
}

// Counts unique pixel values so pictures() can reject blank or flat canvases. Converting first
// gives every source format, such as an indexed BMP, the same 32-bit values, so pixels that differ
// only in alpha still count separately.
int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y)
        for (int x = 0; x < argb.width(); ++x)
            colours.insert(argb.pixel(x, y));
    // One set insert per pixel; the largest picture here, 899 x 118, is about 106,000 pixels.
    return colours.size();
}

// Bytes of a caption in the GBK code page: two for every character outside ASCII.
int gbkBytes(const QString &text)
{
    // Counts per UTF-16 unit: "ab" gives 2, two non-ASCII characters give 4, and four ASCII plus
    // four non-ASCII characters give 12, exactly the limit catalogues() allows.
    int bytes = 0;
    for (const QChar c : text)
        bytes += c.unicode() < 0x80 ? 1 : 2;
    return bytes;
}

// Returns an empty object for every failure: unreadable file, leading byte-order mark, parse
// error, or an array at the top. Callers therefore check only isEmpty(), and a valid but empty {}
// file fails there too.
QJsonObject readJsonObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    if (data.startsWith("\xEF\xBB\xBF"))
        return {}; // a byte-order mark is kept by the reader and breaks the parse
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return {};
    return doc.object();
}

// The value must be an array with at least minimum items. Each item needs a non-blank string title
// and a url that starts with the service base plus a slash and parses strictly. A non-object
// element becomes an empty object and fails the title check.
void checkEntries(const QJsonValue &value, int minimum)
{
    QVERIFY2(value.isArray(), "entry list is not an array");
    const QJsonArray entries = value.toArray();
    // The failure message is just the actual count, e.g. "7" when 12 were required.
    QVERIFY2(entries.size() >= minimum, qPrintable(QString::number(entries.size())));
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        QVERIFY(object.value(QStringLiteral("title")).isString());
        QVERIFY(!object.value(QStringLiteral("title")).toString().trimmed().isEmpty());
        const QString url = object.value(QStringLiteral("url")).toString();
        // The slash after the port keeps a longer port such as 87310 from passing the prefix test.
        QVERIFY2(url.startsWith(localService + QLatin1Char('/')), qPrintable(url));
        // Strict mode rejects characters that tolerant parsing would percent-encode silently, such
        // as spaces, so each address must be stored already valid.
        QVERIFY2(QUrl(url, QUrl::StrictMode).isValid(), qPrintable(url));
    }
}

} // namespace

// QtTest runs initTestCase first, then each slot in declaration order; a slot with a _data partner
// runs once per table row, with the row name as its data tag.
class TestSystemTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void catalogues_data();
    void catalogues();
    void newsList();
    void webGuideList();
    void settings();
    void webShare();
    void databases_data();
    void databases();
};

void TestSystemTree::initTestCase()
{
    // Test mode points the standard locations at test folders, so nothing a test triggers touches
    // the user's own settings.
    QStandardPaths::setTestModeEnabled(true);
    // A failure here ends the whole run early, instead of letting every row fail with a missing
    // file.
    QVERIFY2(QFileInfo(systemDir).isDir(), qPrintable(systemDir));
    // These are the folders the later slots read from; a missing one is named in the failure
    // message.
    for (const char *dir : {"Tools", "WebGuide", "MoreTools", "Skin/ModelButtons", "Weather/pic"})
        QVERIFY2(QFileInfo(systemFile(QLatin1String(dir))).isDir(), dir);
}

void TestSystemTree::pictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("clearCorner"); // true: drawn over what lies beneath

    // The bar size is shared by the six Skin images and the builtin skin_default; small is shared
    // by the later buttons and the weather pictures.
    const QSize bar(899, 118), page(48, 48), small(24, 24), tile(72, 72);
    for (int n = 1; n <= 6; ++n) {
        const QString name = QStringLiteral("Skin/img%1.png").arg(n);
        // Skin strips are full backgrounds, so their top-left pixel must be opaque.
        QTest::newRow(qPrintable(name)) << systemFile(name) << QByteArray("png") << bar << false;
    }
    // Order matters: the builtin rows below take the first nine entries, ToolBox through
    // CloseButton, as btn_ files.
    const QList<std::pair<const char *, QSize>> buttons = {
        {"ToolBox", page}, {"BuildSelect", page}, {"Weather", page}, {"Play", page},
        {"Net", page}, {"Link", page}, {"SkinButton", small}, {"MiniButton", small},
        {"CloseButton", small}, {"FeiXin", small}, {"QQ", small}, {"QQWB", small},
        {"SinaWB", small}, {"WeiXin", small}};
    for (const auto &[name, size] : buttons) {
        const QString rel = QStringLiteral("Skin/ModelButtons/%1.png").arg(QLatin1String(name));
        // Buttons are drawn over the skin, so their corner must be fully transparent.
        QTest::newRow(qPrintable(rel)) << systemFile(rel) << QByteArray("png") << size << true;
    }
    QTest::newRow("NoImage") << systemFile("NoImage.png") << QByteArray("png") << tile << true;
    QTest::newRow("AddDefault") << systemFile("AddDefault.png") << QByteArray("png") << tile << true;
    QTest::newRow("DefaultUserImage")
        << systemFile("DefaultUserImage.png") << QByteArray("png") << QSize(86, 70) << true;
    // Weather pictures are 24 x 24 BMPs whose corner must be opaque.
    for (const QString &kind : {QStringLiteral("晴"), QStringLiteral("阴"), QStringLiteral("雨"),
                                QStringLiteral("雪"), QStringLiteral("雾"), QStringLiteral("霾")}) {
        const QString rel = QStringLiteral("Weather/pic/%1.bmp").arg(kind);
        QTest::newRow(qPrintable(rel)) << systemFile(rel) << QByteArray("bmp") << small << false;
    }

    QTest::newRow("builtin logo_img1")
        << builtinFile("logo_img1.png") << QByteArray("png") << QSize(171, 64) << true;
    QTest::newRow("builtin logo_img2")
        << builtinFile("logo_img2.png") << QByteArray("png") << QSize(170, 100) << true;
    QTest::newRow("builtin skin_default")
        << builtinFile("skin_default.png") << QByteArray("png") << bar << false;
    // mid(0, 9) takes ToolBox through CloseButton; the remaining five small buttons have no
    // builtin copy.
    for (const auto &[name, size] : buttons.mid(0, 9)) {
        const QString file = QStringLiteral("btn_%1.png").arg(QLatin1String(name));
        QTest::newRow(qPrintable("builtin " + file)) << builtinFile(file) << QByteArray("png") << size
                                                     << true;
    }
}

// Checks existence first so that a missing file reports its path rather than a reader error. It
// then checks the detected format, a successful decode, the exact size, more than eight colours
// and the corner alpha.
void TestSystemTree::pictures()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, format);
    QFETCH(QSize, size);
    QFETCH(bool, clearCorner);

    QVERIFY2(QFileInfo::exists(path), qPrintable(path));
    QImageReader reader(path);
    // Comparing the detected format catches content that does not match the expected kind of file.
    QCOMPARE(reader.format(), format);
    const QImage image = reader.read();
    QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
    QCOMPARE(image.size(), size);
    // A drawn picture, not an empty or single-colour canvas.
    QVERIFY2(distinctColours(image) > 8, qPrintable(QString::number(distinctColours(image))));
    // The top-left pixel tells the two kinds apart: alpha 0 for pictures drawn over others, 255
    // for pictures that fill their area; any partial alpha fails both.
    const QRgb corner = image.pixel(0, 0);
    if (clearCorner)
        QCOMPARE(qAlpha(corner), 0);
    else
        QCOMPARE(qAlpha(corner), 255);
}

void TestSystemTree::catalogues_data()
{
    // File names are relative to System; minimumItems is a floor, and more entries pass.
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("minimumItems");
    QTest::newRow("tools") << QStringLiteral("ToolsConfig.xml") << 5;
    QTest::newRow("games") << QStringLiteral("GamesConfig.xml") << 4;
}

void TestSystemTree::catalogues()
{
    QFETCH(QString, file);
    QFETCH(int, minimumItems);

    QFile xml(systemFile(file));
    QVERIFY2(xml.open(QIODevice::ReadOnly), qPrintable(xml.fileName()));
    const QByteArray data = xml.readAll();
    // The declaration must be byte-exact at the very start, so a byte-order mark, single quotes or
    // other spacing fail even where the DOM parser would accept them.
    QVERIFY(data.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QDomDocument doc;
    QString error;
    QVERIFY2(doc.setContent(data, &error), qPrintable(error));
    // Only the first ViewItems under the root element is read; its element children are the
    // catalogue entries.
    const QDomElement viewItems = doc.documentElement().firstChildElement(QStringLiteral("ViewItems"));
    QVERIFY(!viewItems.isNull());

    // Every ViewItem must carry exactly these twelve child elements, in this order, with none
    // added or missing.
    const QStringList fieldOrder = {"Index", "ItemID", "Version", "FolderName", "ExeName", "RunType",
                                    "Text", "Description", "ExeFileName", "ImageFileName", "IsUser",
                                    "ItemType"};
    int count = 0;
    bool haveProgram = false;
    bool haveAddress = false;
    for (QDomElement item = viewItems.firstChildElement(); !item.isNull();
         item = item.nextSiblingElement()) {
        ++count;
        // Any other element among the children fails, so the list holds nothing but entries.
        QCOMPARE(item.tagName(), QStringLiteral("ViewItem"));
        QStringList names;
        for (QDomElement f = item.firstChildElement(); !f.isNull(); f = f.nextSiblingElement()) {
            names << f.tagName();
            QVERIFY2(f.firstChildElement().isNull(), qPrintable(f.tagName())); // text only
        }
        QCOMPARE(names, fieldOrder);
        // text() of a missing field would be empty, but the order check above already guarantees
        // that each named field exists.
        const auto field = [&item](const char *name) {
            return item.firstChildElement(QLatin1String(name)).text();
        };
        // Indexes run 1, 2, 3 in document order: the third entry must say 3, and a gap or a
        // duplicate fails.
        QCOMPARE(field("Index"), QString::number(count));
        QCOMPARE(field("IsUser"), QStringLiteral("false"));
        QCOMPARE(field("ItemType"), QStringLiteral("0"));
        const QString text = field("Text");
        QVERIFY(!text.isEmpty());
        QVERIFY2(gbkBytes(text) <= 12, qPrintable(text)); // fits a tile caption
        QVERIFY(!field("Description").isEmpty());

        const QString exe = field("ExeFileName");
        // toInt of a non-number gives 0, so a missing or garbled RunType is treated as a program
        // entry and must then hold an absolute path.
        const int runType = field("RunType").toInt();
        // RunType 1 is a web address that must parse strictly with http or https; any other value
        // must be 0 and hold an absolute program path.
        if (runType == 1) {
            haveAddress = true;
            const QUrl url(exe, QUrl::StrictMode);
            QVERIFY2(url.isValid() && (url.scheme() == "http" || url.scheme() == "https"),
                     qPrintable(exe));
        } else {
            QCOMPARE(runType, 0);
            haveProgram = true;
            // A relative path such as "bin/tool" fails; the program file itself is not checked.
            QVERIFY2(QDir::isAbsolutePath(exe), qPrintable(exe));
        }

        const QString image = field("ImageFileName");
        // Picture paths are relative to the program folder, so programFile turns
        // "System/Tools/a.png" into the parent of System plus that text.
        QVERIFY2(image.startsWith(QLatin1String("System/Tools/")), qPrintable(image));
        const QImage picture(programFile(image));
        QVERIFY2(!picture.isNull(), qPrintable(image));
        QVERIFY(picture.width() <= 80 && picture.height() <= 80); // drawn at its own size
    }
    // Each catalogue needs the minimum count and at least one entry of each run type.
    QVERIFY2(count >= minimumItems, qPrintable(QString::number(count)));
    QVERIFY(haveProgram);
    QVERIFY(haveAddress);
}

void TestSystemTree::newsList()
{
    // The list is JSON despite its .txt name; a missing or non-numeric result reads as 0 and
    // fails.
    const QJsonObject root = readJsonObject(systemFile("Tools/News.txt"));
    QVERIFY(!root.isEmpty());
    QVERIFY(root.value(QStringLiteral("result")).toInt() != 0);
    checkEntries(root.value(QStringLiteral("news")), 12);
}

void TestSystemTree::webGuideList()
{
    const QJsonObject root = readJsonObject(systemFile("WebGuide/WebGuide.txt"));
    QVERIFY(!root.isEmpty());
    QVERIFY(root.value(QStringLiteral("result")).toInt() != 0);
    // Each category is a root key with an upper bound, the number of labels its box can show; at
    // least one entry is still required.
    const QList<std::pair<QString, int>> boxes = {
        {QStringLiteral("Marrel"), 21}, {QStringLiteral("考试"), 21},
        {QStringLiteral("协会"), 28}, {QStringLiteral("行业"), 28}};
    for (const auto &[category, labels] : boxes) {
        checkEntries(root.value(category), 1);
        QVERIFY2(root.value(category).toArray().size() <= labels, qPrintable(category));
    }
}

void TestSystemTree::settings()
{
    const QString path = systemFile("NewSendConfig.ini");
    QVERIFY(QFileInfo::exists(path));
    // Keys are read as Group/name and compared as text, so a stored value of 01 would not equal
    // "1".
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.status(), QSettings::NoError);
    QCOMPARE(ini.value("Skin/index").toString(), QStringLiteral("1"));
    QCOMPARE(ini.value("Year/YearSpan").toString(), QStringLiteral("5"));
    QCOMPARE(ini.value("Title/KVMessage").toString(), QStringLiteral("建筑精选"));
    const QString newsPage = ini.value("NewsPath/path").toString();
    QVERIFY2(newsPage.startsWith(localService + QLatin1Char('/')), qPrintable(newsPage));
    // Both service addresses must equal the base exactly, with no trailing slash or path.
    QCOMPARE(ini.value("Service/WebUrl").toString(), localService);
    QCOMPARE(ini.value("Service/DownloadUrl").toString(), localService);
}

void TestSystemTree::webShare()
{
    const QString path = systemFile("WebShare.ini");
    QVERIFY(QFileInfo::exists(path));
    QSettings ini(path, QSettings::IniFormat);
    QCOMPARE(ini.status(), QSettings::NoError);
    // The group stays open for the rest of the method, so every later read, including
    // WSShareFormat, comes from [WebShare].
    ini.beginGroup(QStringLiteral("WebShare"));
    for (const char *key : {"WSShareFormat", "WSUrl", "WSTitle", "WSSummary", "WSPublisherUuid",
                            "WSPic"}) {
        const QVariant value = ini.value(QLatin1String(key));
        // A comma would make the INI reader return a list instead of one text.
        QVERIFY2(value.typeId() == QMetaType::QString, key);
        QVERIFY2(!value.toString().isEmpty(), key);
    }
    const QString format = ini.value("WSShareFormat").toString();
    // Exactly six %s placeholders, so the format takes six values in order.
    QCOMPARE(format.count(QStringLiteral("%s")), 6);
    // Settings hold unencoded text: the share address is percent-encoded when it is opened.
    QCOMPARE(format.count(QLatin1Char('%')), 6);
    for (const char *key : {"WSUrl", "WSTitle", "WSSummary", "WSPublisherUuid", "WSPic"})
        QVERIFY2(!ini.value(QLatin1String(key)).toString().contains(QLatin1Char('%')), key);
    // The addresses are on the service that NewSendConfig.ini names: no second copy of it.
    for (const char *key : {"WSShareFormat", "WSUrl", "WSPic"}) {
        const QString value = ini.value(QLatin1String(key)).toString();
        QVERIFY2(value.startsWith(QLatin1Char('/')) && !value.startsWith(QStringLiteral("//")),
                 key);
    }
}

void TestSystemTree::databases_data()
{
    QTest::addColumn<QString>("file");
    // Each tag becomes part of the connection name in databases(), so every row opens its own
    // connection.
    QTest::newRow("weather log") << QStringLiteral("Weather/Qyb.db");
    QTest::newRow("project template") << QStringLiteral("Weather/QybMb.db");
}

void TestSystemTree::databases()
{
    QFETCH(QString, file);
    const QString path = systemFile(file);
    QVERIFY(QFileInfo::exists(path));
    // A distinct name per row keeps the rows from sharing one named connection, which addDatabase
    // would otherwise replace with a warning.
    const QString connection = QStringLiteral("systemtree_") + QString::fromLatin1(QTest::currentDataTag());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        // The read-only open means a test run cannot add tables or rows to the shipped files.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
        const QList<std::pair<QString, QStringList>> tables = {
            {QStringLiteral("ProjectInfo"), {"ProjectID", "ProjectNo", "ProjectName", "ProjectPlace"}},
            {QStringLiteral("WeatherRecord"), {"WeatherID", "ProjectID", "WeatherDate", "Am", "Pm"}}};
        for (const auto &[table, columns] : tables) {
            // record() of a missing table is empty, so its name list compares unequal and fails;
            // column order must also match exactly.
            const QSqlRecord record = db.record(table);
            QStringList names;
            for (int i = 0; i < record.count(); ++i)
                names << record.fieldName(i);
            QCOMPARE(names, columns);
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("SELECT count(*) FROM ") + table));
            QVERIFY(query.next());
            // The shipped databases hold schema only: every table must have zero rows.
            QCOMPARE(query.value(0).toInt(), 0);
        }
        db.close();
    }
    // The inner scope has already ended db before this call, which would otherwise warn that the
    // connection is still in use.
    QSqlDatabase::removeDatabase(connection);
}

QTEST_GUILESS_MAIN(TestSystemTree)
#include "tst_systemtree.moc"
