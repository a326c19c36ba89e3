/*
 * Feeds IsServiceAnswerAccepted a table of reply bodies and compares its verdict with the expected
 * one. Accepted rows hold a JSON object whose result member is a positive integer, as a number or
 * a string, even with white space, other members, stray Latin-1 bytes or UTF-16 LE text behind a
 * byte-order mark. Rejected rows hold zero, booleans, null, fractions, overlong numbers, objects,
 * arrays, a wrong key, a root array, broken or empty text and odd-length UTF-16.
 */
#include "online/service/ServiceAnswer.h"

#include <QTest>

namespace {

// Writes the little-endian mark FF FE, then each UTF-16 unit low byte first: '{' (0x7B) becomes 7B
// 00.
QByteArray utf16Le(const QString &text)
{
    QByteArray bytes("\xFF\xFE", 2);
    for (const QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    return bytes;
}

} // namespace

// The web service's yes: the thread's list downloads and the login judge answers alike.
class TestServiceAnswer : public QObject
{
    Q_OBJECT

private slots:
    void judged_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("number 1") << QByteArray("{\"result\":1}") << true;
        QTest::newRow("string 1") << QByteArray("{\"result\":\"1\"}") << true;
        QTest::newRow("plus sign") << QByteArray("{\"result\":\"+3\"}") << true;
        QTest::newRow("white space around") << QByteArray(" \r\n{ \"result\" : 1 }\n") << true;
        QTest::newRow("other members around") << QByteArray("{\"a\":[1,2],\"result\":\"12\",\"b\":{}}") << true;
        QTest::newRow("Latin-1 bytes elsewhere") << QByteArray("{\"t\":\"\xe9\xff\",\"result\":1}") << true;
        QTest::newRow("UTF-16 LE") << utf16Le(QStringLiteral("{\"result\":\"1\",\"t\":\"中\"}")) << true;
        QTest::newRow("UTF-16 LE saying 0") << utf16Le(QStringLiteral("{\"result\":0}")) << false;
        // Dropping the two mark bytes leaves zero bytes between the characters, and without the
        // mark this body must be rejected.
        QTest::newRow("UTF-16 without its mark") << utf16Le(QStringLiteral("{\"result\":1}")).mid(2) << false;

        QTest::newRow("0") << QByteArray("{\"result\":0}") << false;
        QTest::newRow("-0") << QByteArray("{\"result\":\"-0\"}") << false;
        QTest::newRow("true") << QByteArray("{\"result\":true}") << false;
        QTest::newRow("string true") << QByteArray("{\"result\":\"true\"}") << false;
        QTest::newRow("null") << QByteArray("{\"result\":null}") << false;
        QTest::newRow("fraction") << QByteArray("{\"result\":0.5}") << false;
        // Twenty nines do not fit a 64-bit integer, so the value counts as no answer.
        QTest::newRow("too big for an integer") << QByteArray("{\"result\":\"99999999999999999999\"}") << false;
        QTest::newRow("object") << QByteArray("{\"result\":{\"code\":1}}") << false;
        QTest::newRow("array") << QByteArray("{\"result\":[1]}") << false;
        QTest::newRow("missing") << QByteArray("{\"Result\":1}") << false;
        QTest::newRow("root array") << QByteArray("[1]") << false;
        QTest::newRow("cut short") << QByteArray("{\"result\":1") << false;
        QTest::newRow("empty") << QByteArray() << false;
        // The mark followed by a single byte leaves half a UTF-16 unit.
        QTest::newRow("odd UTF-16") << QByteArray("\xFF\xFE{", 3) << false;
    }

    void judged()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, accepted);
        QCOMPARE(IsServiceAnswerAccepted(body), accepted);
    }
};

QTEST_GUILESS_MAIN(TestServiceAnswer)
#include "tst_serviceanswer.moc"
