/*
 * Tests PdfTextMap, which learns printed strings and their font through addText and then apply
 * takes a whole PDF as bytes and returns it, possibly rewritten. Every input comes from Qt's own
 * PDF engine via enginePdf, which draws the strings in the sheet's cell font and reads the file
 * back. Some inputs must come back byte for byte: empty, not a PDF, truncated, missing startxref,
 * carrying a /Prev chain, or already extracting correctly. For ideographs that extract as
 * radicals, the output must keep a sound cross-reference table, extract as the printed characters,
 * and stay the same when applied a second time.
 */
#include "PdfText.h"

#include "report/PdfTextMap.h"
#include "report/SheetPainter.h"

#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A one-page PDF from Qt's engine with the texts drawn in the sheet's font.
QByteArray enginePdf(const QString &path, const QStringList &texts)
{
    {
        // The inner block destroys painter and writer before the file is read, so the PDF is
        // complete on disk.
        QPdfWriter writer(path);
        QPainter p(&writer);
        p.setFont(SheetPainter::cellFont(10));
        // Texts start at y=200 and step down by 300 device units, so each lands on its own line.
        int y = 200;
        for (const QString &t : texts) {
            p.drawText(200, y, t);
            y += 300;
        }
    }
    QFile f(path);
    // An unreadable file yields an empty array, which the %PDF check in the data function then
    // rejects.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestPdfTextMap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void foreignInputUnchanged_data();
    void foreignInputUnchanged();
    void nothingToChange();
    void sharedGlyphsNamePrintedCharacters();

private:
    QTemporaryDir m_dir;
};

void TestPdfTextMap::foreignInputUnchanged_data()
{
    // The corrupted rows below are all derived from this real engine file, so each differs from a
    // valid one in a single way.
    const QByteArray pdf
        = enginePdf(m_dir.filePath(QStringLiteral("foreign.pdf")), {QStringLiteral("一月")});
    QVERIFY(pdf.startsWith("%PDF"));
    QTest::addColumn<QByteArray>("input");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("no PDF") << QByteArray("一月 startxref 12 xref trailer");
    // Cutting the file in half drops the trailer and the cross-reference table at its end.
    QTest::newRow("first half") << pdf.left(pdf.size() / 2);
    QByteArray badPointer = pdf;
    // The replacement keyword has the same 9 bytes, so every other offset stays valid and only the
    // missing keyword makes the file foreign.
    badPointer.replace(badPointer.lastIndexOf("startxref"), 9, "startxrex");
    QTest::newRow("no startxref") << badPointer;
    QByteArray chained = pdf;
    // 7 is the length of "trailer". The /Prev entry goes right after the last one, making the file
    // look incrementally updated.
    chained.insert(chained.lastIndexOf("trailer") + 7, "\n/Prev 9");
    QTest::newRow("updated document") << chained;
}

// Anything that is not laid out as the engine writes it is handed back as it came.
void TestPdfTextMap::foreignInputUnchanged()
{
    QFETCH(QByteArray, input);
    PdfTextMap map;
    // The map knows the very text these inputs hold, so an unchanged result comes from refusing
    // the layout, not from having nothing to map.
    map.addText(QStringLiteral("一月"), SheetPainter::cellFont(10));
    QCOMPARE(map.apply(input), input);
}

// Characters the engine already names right leave the document as it is.
void TestPdfTextMap::nothingToChange()
{
    const QStringList texts = {QStringLiteral("Marrel3.5"), QStringLiteral("晴阴")};
    const QByteArray pdf = enginePdf(m_dir.filePath(QStringLiteral("plain.pdf")), texts);
    PdfTextMap map;
    for (const QString &t : texts)
        map.addText(t, SheetPainter::cellFont(10));
    // The result must be byte-identical, not merely an equivalent rewrite.
    QCOMPARE(map.apply(pdf), pdf);
}

void TestPdfTextMap::sharedGlyphsNamePrintedCharacters()
{
    // The pdftext helpers run an external extractor. When it is absent the test fails rather than
    // skips.
    QVERIFY2(pdftext::available(), "pdftotext is missing: run scripts/setup-deps.sh");
    const QStringList texts
        = {QStringLiteral("一月 十二月"), QStringLiteral("雨 晴"), QStringLiteral("大 小 工 人")};
    const QString path = m_dir.filePath(QStringLiteral("radicals.pdf"));
    const QByteArray pdf = enginePdf(path, texts);
    // What the engine alone writes: radicals where ideographs were printed.
    QVERIFY(!pdftext::radicalsIn(pdftext::text(path)).isEmpty());

    PdfTextMap map;
    for (const QString &t : texts)
        map.addText(t, SheetPainter::cellFont(10));
    const QByteArray fixed = map.apply(pdf);
    // An empty answer means the cross-reference offsets still match the rewritten bytes.
    QCOMPARE(pdftext::xrefProblem(fixed), QString());
    // The fixed bytes overwrite the same file because the extractor reads from disk.
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(fixed);
    out.close();
    const QString text = pdftext::text(path);
    QCOMPARE(pdftext::radicalsIn(text), QString());
    QString flat = text;
    // Spaces and newlines are stripped from both sides because extraction may split or join runs
    // differently. The loop takes t by value, so remove() leaves texts intact.
    flat.remove(u' ').remove(u'\n');
    for (QString t : texts)
        QVERIFY2(flat.contains(t.remove(u' ')), qPrintable(t + QStringLiteral(" not in: ") + text));
    // A second pass finds nothing left to change.
    QCOMPARE(map.apply(fixed), fixed);
}

QTEST_MAIN(TestPdfTextMap)
#include "tst_PdfTextMap.moc"
