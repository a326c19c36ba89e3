/*
 * Encodes sample data as QR codes, draws each symbol as grey pixels and reads it back with a
 * separate reader, which must return exactly the input. The data rows cover a web address, UTF-8
 * Chinese text, a long text and one character. An empty input and one too long for the largest
 * symbol must give a null code of size 0 with no dark module.
 */
#include "QrReader.h"
#include "online/service/QrCode.h"

#include <QTest>

namespace {

// The symbol as grey pixels: `scale` pixels a module, a quiet zone of four modules.
QByteArray render(const QrCode &code, int scale, int &side)
{
    const int quiet = 4;
    // For a 21-module symbol at scale 4: (21 + 8) * 4 = 116 pixels a side.
    side = (code.size() + 2 * quiet) * scale;
    // Starts all white (0xFF); dark modules are painted black (0) as scale by scale blocks offset
    // by the quiet zone.
    QByteArray grey(qsizetype(side) * side, char(0xFF));
    for (int y = 0; y < code.size(); ++y)
        for (int x = 0; x < code.size(); ++x)
            if (code.isDark(x, y))
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        grey[qsizetype((y + quiet) * scale + dy) * side + (x + quiet) * scale + dx]
                            = 0;
    return grey;
}

} // namespace

class TestQrCode : public QObject
{
    Q_OBJECT

private slots:
    void readsBack_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("web address") << QByteArray("http://127.0.0.1:8731/WeiXin.aspx");
        QTest::newRow("Chinese text in UTF-8") << QStringLiteral("关注Tovarin建筑工具箱").toUtf8();
        QTest::newRow("long text") << QByteArray(600, 'a') + QByteArray("end");
        QTest::newRow("one character") << QByteArray("x");
    }

    void readsBack()
    {
        QFETCH(QByteArray, data);
        const QrCode code = QrCode::Encode(data);
        QVERIFY(!code.isNull());
        // Versions 1 ... 40: 21 ... 177 modules a side.
        QVERIFY(code.size() >= 21 && code.size() <= 177 && (code.size() - 21) % 4 == 0);
        int side = 0;
        const QByteArray grey = render(code, 4, side);
        // The reader must find exactly one code in the picture, and its bytes must match the
        // input.
        QCOMPARE(readQrCodes(grey, side, side), QList<QByteArray> {data});
    }

    void nothingToEncode_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("beyond the largest symbol") << QByteArray(4000, 'z');
    }

    void nothingToEncode()
    {
        QFETCH(QByteArray, data);
        const QrCode code = QrCode::Encode(data);
        QVERIFY(code.isNull());
        QCOMPARE(code.size(), 0);
        // A null code answers false for any module rather than failing.
        QVERIFY(!code.isDark(0, 0));
    }
};

QTEST_GUILESS_MAIN(TestQrCode)
#include "tst_qrcode.moc"
