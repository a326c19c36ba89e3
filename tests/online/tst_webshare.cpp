/*
 * Tests TWebShare, which reads six WS values from the [WebShare] section of an INI file when it is
 * created. RunWebShare fills WSShareFormat's placeholders with the platform code and those values,
 * appends "&content=content", encodes the result and passes the address to the Opener. Each test
 * writes its INI into a fresh temporary directory with writeIni and hands in an opener that
 * appends to m_opened, so checks compare exact addresses. Data rows cover placeholder forms,
 * encoding, formats that throw AppError, and relative addresses resolved against an optional
 * service base.
 */
#include "online/service/WebShare.h"
#include "platform/core/AppError.h"
#include "support/BuildPaths.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

class TestWebShare : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fresh directory and an empty record for every test function.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_opened.clear();
    }

    void readsTheSixValues()
    {
        // Values with spaces, non-ASCII text and commas; each getter returns its value unchanged.
        const TWebShare share(writeIni({{"WSShareFormat", "http://s.example/?a=%s"},
                                        {"WSUrl", "http://tvn.example/"},
                                        {"WSTitle", "Tovarin 建筑人的工具箱"},
                                        {"WSSummary", "规范查询, 晴雨表, 小工具"},
                                        {"WSPublisherUuid", "8d2f4c1e"},
                                        {"WSPic", "http://tvn.example/a.png"}}),
                              opener());
        QCOMPARE(share.WSShareFormat(), QStringLiteral("http://s.example/?a=%s"));
        QCOMPARE(share.WSUrl(), QStringLiteral("http://tvn.example/"));
        QCOMPARE(share.WSTitle(), QStringLiteral("Tovarin 建筑人的工具箱"));
        // A comma in a value belongs to the text.
        QCOMPARE(share.WSSummary(), QStringLiteral("规范查询, 晴雨表, 小工具"));
        QCOMPARE(share.WSPublisherUuid(), QStringLiteral("8d2f4c1e"));
        QCOMPARE(share.WSPic(), QStringLiteral("http://tvn.example/a.png"));
    }

    // Read once: a later change of the file does not reach the object.
    void readAtCreationOnly()
    {
        // The same file is rewritten after construction, and the address opened still uses the
        // first format.
        const QString file = writeIni({{"WSShareFormat", "http://a.example/%s"}});
        const TWebShare share(file, opener());
        writeIni({{"WSShareFormat", "http://b.example/%s"}});
        share.RunWebShare(wspQZone);
        // With only a format present, the platform code fills its single %s and the rest of the
        // values are empty.
        QCOMPARE(m_opened, QStringList {"http://a.example/qzone&content=content"});
    }

    // The file's values, the network and the address opened.
    void addresses_data()
    {
        // Each row gives the format, the title, the platform and the expected address; addresses()
        // fixes the other values (url, summary "sum", uuid "u-1", pic).
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("plat");
        QTest::addColumn<QString>("address");
        // Six placeholders filled in order: platform code, url, title, summary, uuid, pic.
        const QString six
            = QStringLiteral("http://share.example:8080/share/"
                             "button.aspx?webid=%s&url=%s&title=%s&summary=%s&uuid=%s&pic=%s");
        const QString rest
            = QStringLiteral("&url=http://tvn.example/&title=TITLE&summary=sum&uuid=u-1&pic=http://"
                             "tvn.example/p.png&content=content");
        QTest::newRow("QQ zone") << six << "T" << int(wspQZone)
                                 << "http://share.example:8080/share/button.aspx?webid=qzone"
                + QString(rest).replace("TITLE", "T");
        QTest::newRow("QQ microblog") << six << "T" << int(wspQqBb)
                                      << "http://share.example:8080/share/button.aspx?webid=qqmb"
                + QString(rest).replace("TITLE", "T");
        QTest::newRow("Sina") << six << "T" << int(wspSinaMiniBlog)
                              << "http://share.example:8080/share/button.aspx?webid=sinaminiblog"
                + QString(rest).replace("TITLE", "T");
        QTest::newRow("Sohu") << six << "T" << int(wspSohuMiniBlog)
                              << "http://share.example:8080/share/button.aspx?webid=sohuminiblog"
                + QString(rest).replace("TITLE", "T");
        QTest::newRow("feixin code") << six << "T" << int(wspFeiXin)
                                     << "http://share.example:8080/share/button.aspx?webid=feixin"
                + QString(rest).replace("TITLE", "T");
        // The title is encoded as its UTF-8 bytes, and its space as %20.
        QTest::newRow("Chinese title as UTF-8")
            << six << "建筑 工具" << int(wspQZone)
            << "http://share.example:8080/share/button.aspx?webid=qzone"
                + QString(rest).replace("TITLE", "%E5%BB%BA%E7%AD%91%20%E5%B7%A5%E5%85%B7");
        // A percent sign in a value is encoded as %25, so "%41" arrives as "%2541" and decodes
        // back to "%41".
        QTest::newRow("an escape already there is encoded again")
            << six << "%41" << int(wspQZone)
            << "http://share.example:8080/share/button.aspx?webid=qzone"
                + QString(rest).replace("TITLE", "%2541");
        // In the query a plus sign stays as it is, while spaces, angle brackets, #, braces and the
        // bar are encoded.
        QTest::newRow("plus stays in the query")
            << six << "C++ <tips> #1 {a|b}" << int(wspQZone)
            << "http://share.example:8080/share/button.aspx?webid=qzone"
                + QString(rest).replace("TITLE", "C++%20%3Ctips%3E%20%231%20%7Ba%7Cb%7D");
        // With five placeholders the first five values are used and the picture goes nowhere.
        QTest::newRow("five placeholders ignore the picture")
            << "http://share.example/s?webid=%s&url=%s&title=%s&summary=%s&uuid=%s"
            << "T" << int(wspQZone)
            << "http://share.example/s?webid=qzone&url=http://tvn.example/"
               "&title=T&summary=sum&uuid=u-1&content=content";
        // Placeholders in the path are filled too; a plus there is encoded as %2B but stays in the
        // query, and the non-ASCII path text is UTF-8 encoded.
        QTest::newRow("placeholders in path and document")
            << "http://share.example/分享 %s+/%s 页.aspx?t=%s+1"
            << "T" << int(wspQqBb)
            << "http://share.example/%E5%88%86%E4%BA%AB%20qqmb%2B/http://tvn.example/"
               "%20%E9%A1%B5.aspx?t=T+1&content=content";
        // An index sets where the following placeholders go on.
        QTest::newRow("index, width and precision")
            << "http://share.example/?a=%1:s&b=%0:s&c=%-6s|&d=%6.3s&e=%%"
            << "T" << int(wspQZone)
            << "http://share.example/?a=http://tvn.example/&b=qzone&c=http://tvn.example/"
               "%7C&d=%20%20%20%20%20T&e=%25&content=content";
        // An empty format fills to an empty string, so only the appended text is opened.
        QTest::newRow("no format: only the appended text")
            << QString() << "T" << int(wspQZone) << "&content=content";
    }

    void addresses()
    {
        QFETCH(QString, format);
        QFETCH(QString, title);
        QFETCH(int, plat);
        QFETCH(QString, address);
        const TWebShare share(writeIni({{"WSShareFormat", format},
                                        {"WSUrl", "http://tvn.example/"},
                                        {"WSTitle", title},
                                        {"WSSummary", "sum"},
                                        {"WSPublisherUuid", "u-1"},
                                        {"WSPic", "http://tvn.example/p.png"}}),
                              opener());
        // The row keeps the platform as an int; it is cast back to the enum here.
        share.RunWebShare(TWebSharePlat(plat));
        QCOMPARE(m_opened, QStringList {address});
        // What a browser makes of it: the title comes back as it was.
        if (address.contains("&title="))
            QCOMPARE(QUrl::fromPercentEncoding(
                         address.section("&title=", 1).section('&', 0, 0).toUtf8()),
                     title);
    }

    // The encoding by itself, with the characters an INI value cannot carry.
    void encoding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("encoded");
        // In the query all listed characters are encoded except + and ~.
        QTest::newRow("every listed character in the query")
            << "http://h.example/d?q=* <>#%{}|\\^[]+\"`~"
            << "http://h.example/d?q=%2A%20%3C%3E%23%25%7B%7D%7C%5C%5E%5B%5D+%22%60~";
        QTest::newRow("and in path and document, plus included")
            << "http://h.example/a b+c/d\"e`+.aspx"
            << "http://h.example/a%20b%2Bc/d%22e%60%2B.aspx";
        // The character beyond the BMP becomes its four UTF-8 bytes; tab and DEL become %09 and
        // %7F.
        QTest::newRow("controls and a character beyond the BMP")
            << "http://h.example/?t=a\tb\x7f\U0001F600"
            << "http://h.example/?t=a%09b%7F%F0%9F%98%80";
        // User, host and port are left as they are; only the space in the query is encoded.
        QTest::newRow("host and port untouched") << "https://user@h.example:8443?x=1 2"
                                                 << "https://user@h.example:8443?x=1%202";
        // Only the first question mark starts the query; later ones stay, and a lone percent sign
        // is encoded.
        QTest::newRow("later question marks belong to the query") << "http://h.example/p?a=?&b=%"
                                                                  << "http://h.example/p?a=?&b=%25";
        // Without a scheme the text is still split at the first question mark, and spaces are
        // encoded on both sides.
        QTest::newRow("no scheme") << "a b/c d?e f"
                                   << "a%20b/c%20d?e%20f";
    }

    void encoding()
    {
        QFETCH(QString, text);
        QFETCH(QString, encoded);
        QCOMPARE(EncodeShareAddress(text), encoded);
    }

    void badFormats_data()
    {
        // None of these formats can be filled from the six string values.
        QTest::addColumn<QString>("format");
        QTest::newRow("seven placeholders") << "http://s.example/%s%s%s%s%s%s%s";
        QTest::newRow("a number asked for") << "http://s.example/?n=%d";
        QTest::newRow("a lone percent at the end") << "http://s.example/?n=%";
        QTest::newRow("an index beyond the values") << "http://s.example/?n=%6:s";
    }

    // A format the values cannot fill ends the click with an error; nothing is opened.
    void badFormats()
    {
        QFETCH(QString, format);
        const TWebShare share(writeIni({{"WSShareFormat", format}}), opener());
        // RunWebShare throws AppError before the opener is called.
        QVERIFY_THROWS_EXCEPTION(AppError, share.RunWebShare(wspQZone));
        QVERIFY(m_opened.isEmpty());
    }

    void missingFile()
    {
        // A missing file throws nothing at creation and leaves every value empty, so a click opens
        // only the appended text.
        const TWebShare share(m_dir->filePath("none.ini"), opener());
        QVERIFY(share.WSShareFormat().isEmpty() && share.WSPic().isEmpty());
        share.RunWebShare(wspSohuMiniBlog);
        QCOMPARE(m_opened, QStringList {"&content=content"});
    }

    void platCodes()
    {
        // The codes follow the TWebSharePlat values 0 to 5 in order.
        const QStringList codes {"qzone",  "qqmb",    "sinaminiblog",
                                 "feixin", "mfeixin", "sohuminiblog"};
        for (int i = 0; i < codes.size(); ++i)
            QCOMPARE(WebSharePlatCode(TWebSharePlat(i)), codes.at(i));
    }

    // The file that comes with the installation gives a working web address on the service
    // the settings name, and none without one.
    void shippedFile()
    {
        // The build provides TVN_SYSTEM_DIR; the test fails with a message when that tree has not
        // been built.
        const QString file = TVN_SYSTEM_DIR + QStringLiteral("/WebShare.ini");
        QVERIFY2(QFile::exists(file), "System tree not built");
        // The third argument is the service base; the shipped format turns into an https address
        // on that host with the platform code in its query.
        const TWebShare share(file, opener(), QStringLiteral("https://tvn.example"));
        share.RunWebShare(wspSinaMiniBlog);
        QCOMPARE(m_opened.size(), 1);
        const QUrl url(m_opened.first(), QUrl::StrictMode);
        QVERIFY2(url.isValid(), qPrintable(m_opened.first()));
        QCOMPARE(url.scheme(), QStringLiteral("https"));
        QCOMPARE(url.host(), QStringLiteral("tvn.example"));
        QVERIFY(url.query().contains("sinaminiblog"));
        QVERIFY(url.query().contains("url=https://tvn.example/"));
        QVERIFY(m_opened.first().endsWith("&content=content"));

        // Without a base, the shipped format gives no usable web address: either invalid or
        // without a scheme.
        const TWebShare off(file, opener());
        QVERIFY(!QUrl(off.ShareAddress(wspQZone)).isValid()
                || QUrl(off.ShareAddress(wspQZone)).scheme().isEmpty());
    }

    // Addresses given on the service take the service address they are read with.
    void serviceRelativeAddresses_data()
    {
        // Each row gives the service base, the format, the page url and the address expected to
        // open.
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("pageUrl");
        QTest::addColumn<QString>("opened");

        // The format, the page url and the picture all begin with "/" and get the base in front; a
        // page url of "/" becomes the base plus "/".
        QTest::newRow("on the service")
            << "http://svc.example" << "/Share.aspx?w=%s&u=%s&t=%s&s=%s&i=%s&p=%s" << "/"
            << "http://svc.example/Share.aspx?w=qzone&u=http://svc.example/&t=T&s=S&i=I"
               "&p=http://svc.example/p.png&content=content";
        // A base ending in a slash is joined without doubling it: ":81/" and "/home" give
        // ":81/home".
        QTest::newRow("base with a slash")
            << "http://svc.example:81/" << "/S?w=%s&u=%s" << "/home"
            << "http://svc.example:81/S?w=qzone&u=http://svc.example:81/home&content=content";
        // An empty base leaves every relative address as it is.
        QTest::newRow("no service") << "" << "/S?w=%s&u=%s" << "/"
                                    << "/S?w=qzone&u=/&content=content";
        // Absolute addresses and ones beginning with "//" keep their own host.
        QTest::newRow("absolute stays") << "http://svc.example" << "http://share.example/?w=%s&u=%s"
                                        << "http://page.example/"
                                        << "http://share.example/?w=qzone&u=http://page.example/"
                                           "&content=content";
        QTest::newRow("scheme-relative stays")
            << "http://svc.example" << "//share.example/?w=%s" << "/"
            << "//share.example/?w=qzone&content=content";
    }

    void serviceRelativeAddresses()
    {
        QFETCH(QString, base);
        QFETCH(QString, format);
        QFETCH(QString, pageUrl);
        QFETCH(QString, opened);
        const TWebShare share(writeIni({{"WSShareFormat", format},
                                        {"WSUrl", pageUrl},
                                        {"WSTitle", "T"},
                                        {"WSSummary", "S"},
                                        {"WSPublisherUuid", "I"},
                                        {"WSPic", "/p.png"}}),
                              opener(), base);
        share.RunWebShare(wspQZone);
        QCOMPARE(m_opened, QStringList{opened});
    }

private:
    // Writes the section header and one key=value line per pair as UTF-8, replacing any earlier
    // file; values are not quoted, so a comma stays part of its value. An empty path is returned
    // when the file cannot be opened.
    QString writeIni(const QList<std::pair<QString, QString>> &values)
    {
        const QString path = m_dir->filePath("WebShare.ini");
        QByteArray text = "[WebShare]\n";
        for (const auto &[key, value] : values)
            text += key.toUtf8() + '=' + value.toUtf8() + '\n';
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write(text);
        return path;
    }

    TWebShare::Opener opener()
    {
        // The lambda holds this, so it works only while the test object lives; each TWebShare here
        // is a local of one test function.
        return [this](const QString &address) { m_opened << address; };
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_opened;
};

QTEST_GUILESS_MAIN(TestWebShare)
#include "tst_webshare.moc"
