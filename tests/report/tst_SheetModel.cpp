/*
 * Checks SheetModel without a GUI. It covers counts, sizes and cell values read back, and fifteen
 * bad calls that must throw AppError with a message while leaving merges and column count as they
 * were. It also covers the merge rules, and that mergeRanges ends like merging one range at a time
 * or changes nothing on overlap. The rest checks number text, palette lookup and growth, image
 * loading, border line types, paper and margins, and what a smaller column count discards.
 */
#include "platform/core/AppError.h"
#include "report/SheetModel.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestSheetModel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        // A C default locale keeps the expected texts such as "3.5" from depending on the
        // machine's locale.
        QLocale::setDefault(QLocale::c());
    }
    void countsReadBack();
    void badInput_data();
    void badInput();
    void merges();
    void mergeRangesAtOnce_data();
    void mergeRangesAtOnce();
    void numberText_data();
    void numberText();
    void palette();
    void images();
    void borderLineTypes_data();
    void borderLineTypes();
    void paperAndMargins();
    void shrinkingDropsCellsAndMerges();
};

void TestSheetModel::countsReadBack()
{
    SheetModel m;
    // Counts include index 0, so 15 columns and 8 rows allow content cells up to (14,7). badInput
    // rejects column 15 and row 8 for that reason.
    m.setColumnCount(15);
    m.setRowCount(8);
    QCOMPARE(m.columnCount(), 15);
    QCOMPARE(m.rowCount(), 8);
    m.setColumnWidth(1, 160);
    QCOMPARE(m.columnWidth(1), 160);
    // A column never set reports DefaultColumnWidth.
    QCOMPARE(m.columnWidth(2), SheetModel::DefaultColumnWidth);
    // Height 0 is accepted, while -1 is refused in badInput.
    m.setRowHeight(7, 0);
    QCOMPARE(m.rowHeight(7), 0);
    m.setText(14, 7, QStringLiteral("全年合计"));
    QCOMPARE(m.cell(14, 7).text, QStringLiteral("全年合计"));
    m.setNumber(2, 2, 3.5);
    QCOMPARE(SheetModel::displayText(m.cell(2, 2)), QStringLiteral("3.5"));
    // Text written over a number switches the cell's kind to Text.
    m.setText(2, 2, QStringLiteral("x"));
    QCOMPARE(m.cell(2, 2).kind, SheetCell::Text);
}

void TestSheetModel::badInput_data()
{
    QTest::addColumn<int>("op");
    QTest::newRow("text in header column") << 0;
    QTest::newRow("text right of the sheet") << 1;
    QTest::newRow("number below the sheet") << 2;
    QTest::newRow("merge beyond the sheet") << 3;
    QTest::newRow("border beyond the sheet") << 4;
    QTest::newRow("width of missing column") << 5;
    QTest::newRow("negative row height") << 6;
    QTest::newRow("zero columns") << 7;
    QTest::newRow("unknown line type") << 8;
    QTest::newRow("line size 4") << 9;
    QTest::newRow("colour not in palette") << 10;
    QTest::newRow("missing image index") << 11;
    QTest::newRow("not a number") << 12;
    QTest::newRow("partly overlapping merge") << 13;
    QTest::newRow("margin side 4") << 14;
}

void TestSheetModel::badInput()
{
    QFETCH(int, op);
    SheetModel m;
    m.setColumnCount(15);
    m.setRowCount(8);
    // The merge made before the failing call lets the end of the test confirm that a refused call
    // leaves merges as they were.
    m.mergeCells(2, 2, 3, 3);
    const int before = m.mergedRanges().size();
    try {
        switch (op) {
        case 0:
            m.setText(0, 1, QStringLiteral("x"));
            break;
        case 1:
            m.setText(15, 1, QStringLiteral("x"));
            break;
        case 2:
            m.setNumber(1, 8, 1);
            break;
        case 3:
            // Column 15 is past the last content column, 14.
            m.mergeCells(1, 1, 15, 1);
            break;
        case 4:
            // Row 9 is past the last content row, 7.
            m.drawBorder(1, 1, 14, 9, 0, 1, -1);
            break;
        case 5:
            m.setColumnWidth(15, 10);
            break;
        case 6:
            m.setRowHeight(1, -1);
            break;
        case 7:
            m.setColumnCount(0);
            break;
        case 8:
            // Only types 0..5 appear in borderLineTypes. 7 must be refused.
            m.drawBorder(1, 1, 2, 2, 7, 1, -1);
            break;
        case 9:
            // Sizes run 1..3 in the other tests. 4 must be refused.
            m.drawBorder(1, 1, 2, 2, 0, 4, -1);
            break;
        case 10:
            m.setTextColor(1, 1, 999);
            break;
        case 11:
            // No image has been added, so index 0 does not exist. The third argument is the image
            // index, as in the images test.
            m.setCellImage(1, 1, 0, 0, 0, 0);
            break;
        case 12:
            m.setNumber(1, 1, qQNaN());
            break;
        case 13:
            // (3,3)-(4,4) shares only cell (3,3) with the existing (2,2)-(3,3): a partial overlap.
            m.mergeCells(3, 3, 4, 4);
            break;
        case 14:
            // Margin sides run 0..3.
            m.margin(4);
            break;
        }
        // Getting here means the call returned normally. QFAIL reports that and leaves the
        // function.
        QFAIL("no error raised");
    } catch (const AppError &e) {
        QVERIFY(!e.message().isEmpty());
    }
    // After any refused call the merge list and the column count must be unchanged: no partial
    // effect may remain.
    QCOMPARE(m.mergedRanges().size(), before);
    QCOMPARE(m.columnCount(), 15);
}

void TestSheetModel::merges()
{
    SheetModel m;
    m.setColumnCount(33);
    m.setRowCount(44);
    // Two vertical pairs: column 1 rows 30..31, then column 2 rows 30..31.
    m.mergeCells(1, 30, 1, 31);
    m.mergeCells(2, 30, 2, 31);
    // A range holding whole merged ranges takes their place.
    m.mergeCells(2, 31, 1, 30);
    QCOMPARE(m.mergedRanges().size(), 1);
    QCOMPARE(m.mergeAt(2, 31), QRect(QPoint(1, 30), QPoint(2, 31)));
    // Merging the same range again changes nothing.
    m.mergeCells(1, 30, 2, 31);
    QCOMPARE(m.mergedRanges().size(), 1);
    // A single cell is no range.
    m.mergeCells(5, 5, 5, 5);
    QCOMPARE(m.mergedRanges().size(), 1);
    // The pair (5,4)-(5,5) makes two ranges. Unmerging just its cell (5,5) must remove the whole
    // pair, so mergeAt(5,4) comes back null.
    m.mergeCells(5, 4, 5, 5);
    m.unmergeCells(5, 5, 5, 5);
    QCOMPARE(m.mergedRanges().size(), 1);
    QVERIFY(m.mergeAt(5, 4).isNull());
    // Unmerging all content cells must clear every range.
    m.unmergeCells(1, 1, 32, 43);
    QVERIFY(m.mergedRanges().isEmpty());
}

void TestSheetModel::mergeRangesAtOnce_data()
{
    QTest::addColumn<QList<QRect>>("before"); // merged one by one first
    QTest::addColumn<QList<QRect>>("ranges");
    QTest::addColumn<bool>("overlap");
    // These QRects are (column, row, width, height) and the test reads them back through
    // left/top/right/bottom. QRect(3,30,1,2) is column 3, rows 30..31.
    const QList<QRect> pairs = {QRect(3, 30, 1, 2), QRect(4, 30, 1, 2), QRect(5, 30, 1, 2)};
    // The 1 by 1 range (1,6) is a single cell and must be ignored by both paths alike.
    QTest::newRow("separate ranges") << QList<QRect> {QRect(1, 1, 32, 2)}
                                     << QList<QRect> {QRect(2, 4, 1, 2), QRect(3, 4, 1, 2),
                                                      QRect(1, 6, 1, 1), QRect(9, 9, 3, 1)}
                                     << false;
    // Columns 3..4 over rows 30..31 swallow the first two pairs and leave the column 5 pair alone.
    QTest::newRow("swallowing ranges merged before") << pairs << QList<QRect> {QRect(3, 30, 2, 2)}
                                                     << false;
    // Within one call, the 3 by 2 range swallows all three pairs, and the 3 by 4 range then
    // swallows it in turn.
    QTest::newRow("swallowing ranges of the same call")
        << QList<QRect> {} << (pairs + QList<QRect> {QRect(3, 30, 3, 2), QRect(3, 30, 3, 4)})
        << false;
    QTest::newRow("the same range twice") << QList<QRect> {QRect(2, 2, 2, 2)}
                                          << QList<QRect> {QRect(2, 2, 2, 2), QRect(2, 2, 2, 2)}
                                          << false;
    // (5,31,2,2) covers columns 5..6 and rows 31..32, half over the pair at column 5 rows 30..31.
    QTest::newRow("partly over a range merged before")
        << pairs << QList<QRect> {QRect(1, 1, 1, 2), QRect(5, 31, 2, 2)} << true;
    // (1,1)-(2,2) and (2,2)-(3,3) share only cell (2,2).
    QTest::newRow("partly over a range of the same call")
        << QList<QRect> {} << QList<QRect> {QRect(1, 1, 2, 2), QRect(2, 2, 2, 2)} << true;
}

// Many ranges at once end as merging them one by one does; an overlap changes nothing.
void TestSheetModel::mergeRangesAtOnce()
{
    QFETCH(QList<QRect>, before);
    QFETCH(QList<QRect>, ranges);
    QFETCH(bool, overlap);
    SheetModel batch, single;
    for (SheetModel *m : {&batch, &single}) {
        m->setColumnCount(40);
        m->setRowCount(40);
        for (const QRect &r : before)
            m->mergeCells(r.left(), r.top(), r.right(), r.bottom());
    }
    // The snapshot shows that a refused batch is all or nothing: not even the non-overlapping
    // (1,1)-(1,2) may stay merged.
    const QList<QRect> was = batch.mergedRanges();
    if (overlap) {
        QVERIFY_THROWS_EXCEPTION(AppError, batch.mergeRanges(ranges));
        QCOMPARE(batch.mergedRanges(), was);
        return;
    }
    batch.mergeRanges(ranges);
    for (const QRect &r : ranges)
        single.mergeCells(r.left(), r.top(), r.right(), r.bottom());
    QList<QRect> a = batch.mergedRanges(), b = single.mergedRanges();
    // The two paths may store ranges in different orders. Sorting by top, then left, compares only
    // which ranges exist.
    auto order = [](const QRect &x, const QRect &y) {
        return std::pair(x.top(), x.left()) < std::pair(y.top(), y.left());
    };
    std::sort(a.begin(), a.end(), order);
    std::sort(b.begin(), b.end(), order);
    QCOMPARE(a, b);
}

void TestSheetModel::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("half") << 3.5 << "3.5";
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero must print without a sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("integer") << 12.0 << "12";
    // Large whole numbers print in full, with no exponent and no group separators.
    QTest::newRow("large integer") << 123456789.0 << "123456789";
    QTest::newRow("tenth") << 0.1 << "0.1";
    QTest::newRow("negative") << -2.25 << "-2.25";
}

void TestSheetModel::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(SheetModel::numberText(value), text);
}

void TestSheetModel::palette()
{
    SheetModel m;
    // With true, teal must come back with a usable index whose colour reads back exactly.
    const int teal = m.findColorIndex(QColor(0, 128, 128), true);
    QVERIFY(teal >= 0);
    QCOMPARE(m.paletteColor(teal), QColor(0, 128, 128));
    const int size = m.paletteSize();
    // With false the call only looks up: an unknown colour gives -1 and the palette does not grow.
    QCOMPARE(m.findColorIndex(QColor(1, 2, 3), false), -1);
    QCOMPARE(m.paletteSize(), size);
    // With true a new colour is appended, so its index equals the old size. Asking again returns
    // the same index instead of adding a duplicate.
    const int added = m.findColorIndex(QColor(1, 2, 3), true);
    QCOMPARE(added, size);
    QCOMPARE(m.findColorIndex(QColor(1, 2, 3), true), added);
    // An index of -1 reads as black instead of failing.
    QCOMPARE(m.paletteColor(-1), QColor(Qt::black));
}

void TestSheetModel::images()
{
    QTemporaryDir dir;
    SheetModel m;
    QCOMPARE(m.addImage(dir.filePath(QStringLiteral("missing.png"))), -1);
    const QString broken = dir.filePath(QStringLiteral("broken.png"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    QCOMPARE(m.addImage(broken), -1);
    // A directory fails like a missing or broken file, with -1.
    QCOMPARE(m.addImage(dir.path()), -1);
    const QString good = dir.filePath(QStringLiteral("good.png"));
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(good));
    // Failed loads take no index, so the first good image gets 0.
    QCOMPARE(m.addImage(good), 0);
    QCOMPARE(m.imageCount(), 1);
    m.setColumnCount(3);
    m.setRowCount(3);
    m.setCellImage(1, 1, 0, 0, 0, 2);
    QCOMPARE(m.cell(1, 1).image, 0);
    // Setting -1 as the image index removes the picture from the cell.
    m.setCellImage(1, 1, -1, 0, 0, 2);
    QCOMPARE(m.cell(1, 1).image, -1);
}

void TestSheetModel::borderLineTypes_data()
{
    QTest::addColumn<int>("type");
    // Expected sides (left, top, right, bottom) of the corner cell (1,1) and the inner
    // cell (2,2) of the range (1,1)-(3,3).
    QTest::addColumn<QString>("corner");
    QTest::addColumn<QString>("inner");
    // Outline (type 1) marks only the outer sides of the range. The corner gets left and top, and
    // the inner cell gets nothing. The other types set their side on every cell.
    QTest::newRow("0 all sides") << 0 << "1111"
                                 << "1111";
    QTest::newRow("1 outline") << 1 << "1100"
                               << "0000";
    QTest::newRow("2 left") << 2 << "1000"
                            << "1000";
    QTest::newRow("3 right") << 3 << "0010"
                             << "0010";
    QTest::newRow("4 top") << 4 << "0100"
                           << "0100";
    QTest::newRow("5 bottom") << 5 << "0001"
                              << "0001";
}

void TestSheetModel::borderLineTypes()
{
    QFETCH(int, type);
    QFETCH(QString, corner);
    QFETCH(QString, inner);
    SheetModel m;
    m.setColumnCount(5);
    m.setRowCount(5);
    // Size 2 is used so that a side counts only if this call set it; untouched sides read as a
    // different size.
    m.drawBorder(1, 1, 3, 3, type, 2, -1);
    auto sides = [&](int c, int r) {
        const SheetCell &cell = m.cell(c, r);
        QString s;
        for (const SheetBorder *b : {&cell.left, &cell.top, &cell.right, &cell.bottom})
            s += b->size == 2 ? u'1' : u'0';
        return s;
    };
    QCOMPARE(sides(1, 1), corner);
    QCOMPARE(sides(2, 2), inner);
    // (4,4) lies outside the range. Even type 0, which sets right and bottom on (3,3), must not
    // mark the neighbour's left or top.
    QCOMPARE(sides(4, 4), QStringLiteral("0000"));
}

void TestSheetModel::paperAndMargins()
{
    SheetModel m;
    // printOrient is a plain field. Changing it swaps paper width and height.
    m.printOrient = 1;
    QCOMPARE(m.paperWidth(), 1123);
    QCOMPARE(m.paperHeight(), 793);
    m.printOrient = 0;
    QCOMPARE(m.paperWidth(), 793);
    // Left (0) and right (2) margins default to 38.
    QCOMPARE(m.margin(0), 38);
    QCOMPARE(m.margin(2), 38);
}

void TestSheetModel::shrinkingDropsCellsAndMerges()
{
    SheetModel m;
    m.setColumnCount(10);
    m.setRowCount(10);
    m.setText(9, 9, QStringLiteral("x"));
    m.mergeCells(7, 7, 9, 9);
    m.mergeCells(1, 1, 2, 2);
    // With 8 columns only content columns 1..7 remain. Cell (9,9) is discarded, and the merge
    // (7,7)-(9,9) crosses the new edge and goes as a whole. Only (1,1)-(2,2) is left, and column 7
    // keeps its default width.
    m.setColumnCount(8);
    QVERIFY(!m.findCell(9, 9));
    QCOMPARE(m.mergedRanges().size(), 1);
    QCOMPARE(m.columnWidth(7), SheetModel::DefaultColumnWidth);
}

QTEST_GUILESS_MAIN(TestSheetModel)
#include "tst_SheetModel.moc"
