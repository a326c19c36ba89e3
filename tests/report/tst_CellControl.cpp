/*
 * Drives the spreadsheet widget TCellControl through its cell, merge, border, image and visibility
 * calls, then grabs the viewport as an RGB32 image and checks pixel colours at computed positions.
 * Most tests start from plainSheet, which hides the tabs, bars and header strips and fixes a grid
 * of 60 by 30 pixel cells, so a cell's pixel box follows from its indexes: column c spans x from
 * 60*(c-1) to 60*c-1. The remaining tests check the default headers and bars and turning them off,
 * AppError on calls naming another sheet or a column past the end, the sample sheet's size and
 * colours, and failed export into a folder that does not exist.
 */
#include "SampleSheet.h"

#include "platform/core/AppError.h"
#include "report/CellControl.h"

#include <QImage>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Teal is used as the text colour so glyph pixels can be told apart from the grey grid, the dark
// borders and the white background.
const QColor kTeal(0, 128, 128);

bool isTealish(QRgb p)
{
    // Green and blue must each exceed red by more than 40. Teal (0,128,128) passes, and so does an
    // antialiased edge blended toward white such as (128,192,192). The grid grey (192,192,192) and
    // white fail.
    return qGreen(p) > qRed(p) + 40 && qBlue(p) > qRed(p) + 40;
}

bool isDark(QRgb p)
{
    // All three channels must be under 80. Black border pixels pass, while the grid grey and white
    // never do.
    return qRed(p) < 80 && qGreen(p) < 80 && qBlue(p) < 80;
}

// Five content columns of 60 and four content rows of 30, headers, tabs and scroll bars off.
void plainSheet(TCellControl &c)
{
    // With the tabs, the horizontal bar and both header strips off, cell (1,1) starts at the
    // viewport's top-left pixel, which every coordinate in these tests assumes.
    c.ShowSheetLabel(0, 0);
    c.ShowHScroll(0, 0);
    c.ShowTopLabel(0, 0);
    c.ShowSideLabel(0, 0);
    // Counts include index 0, which holds no content (the model refuses text in column 0). So 6
    // and 5 give content columns 1..5 and rows 1..4, as the loops below show.
    c.SetCols(6, 0);
    c.SetRows(5, 0);
    for (int col = 1; col <= 5; ++col)
        c.SetColWidth(0, 60, col, 0);
    for (int row = 1; row <= 4; ++row)
        c.SetRowHeight(1, 30, row, 0);
    // This grey is what mergedCentredText expects at grid-line pixels outside the merge.
    c.SetSheetGridLineColor(0, QColor(192, 192, 192));
    c.setFrameShape(QFrame::NoFrame);
    // 400 by 200 leaves room for all 300 by 120 pixels of content, so no cell is clipped.
    c.resize(400, 200);
}

QImage grabOf(TCellControl &c)
{
    c.show();
    // Grabbing the viewport rather than the widget leaves out frame and scroll bars. RGB32 makes
    // pixel() return opaque colours that compare equal to QColor constants.
    return c.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// QTest runs the slots in declaration order and calls each *_data slot before its test, once per
// row. m_dir holds the pictures the image tests write and is deleted with the test object.
class TestCellControl : public QObject
{
    Q_OBJECT

private slots:
    // Test mode points QStandardPaths at test locations for the whole run, so the widget cannot
    // touch real user folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void mergedCentredText();
    void borderSizes_data();
    void borderSizes();
    void imageInCell_data();
    void imageInCell();
    void pictureBesideRightAlignedText();
    void hiddenRow();
    void headersAndBars();
    void otherSheetIsRefused();
    void sampleSheetPaints();
    void exportToMissingFolderFails();

private:
    QTemporaryDir m_dir;
};

void TestCellControl::mergedCentredText()
{
    TCellControl c;
    plainSheet(c);
    c.S(1, 1, 0, QStringLiteral("晴"));
    // Columns 1..3 and rows 1..2 give a block at x 0..179 and y 0..59, whose centre is (90,30).
    c.MergeCells(1, 1, 3, 2);
    c.SetCellAlign(1, 1, 0, 36);
    c.SetCellTextColor(1, 1, 0, c.FindColorIndex(kTeal, 1));
    const QImage img = grabOf(c);

    // Bounding box of the teal glyph.
    QRect box;
    // Only the merged block is scanned. The glyph's bounding-box centre must lie within 3 pixels
    // of (90,30) on each axis.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 180; ++x)
            if (isTealish(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    QVERIFY(!box.isNull());
    QVERIFY2(qAbs(box.center().x() - 90) <= 3, qPrintable(QString::number(box.center().x())));
    QVERIFY2(qAbs(box.center().y() - 30) <= 3, qPrintable(QString::number(box.center().y())));
    // No grid inside the merged area; the grid beside it.
    QCOMPARE(QColor(img.pixel(59, 5)), QColor(Qt::white));
    // Grid lines fall on the last pixel of each cell. x=59 (right edge of column 1) and y=29
    // (bottom of row 1) lie inside the merge and must stay white. x=239 is column 4's right edge
    // and y=29 at x=200 is row 1's bottom in column 4, both outside the merge, so both must show
    // grid grey.
    QCOMPARE(QColor(img.pixel(5, 29)), QColor(Qt::white));
    QCOMPARE(QColor(img.pixel(239, 5)), QColor(192, 192, 192));
    QCOMPARE(QColor(img.pixel(200, 29)), QColor(192, 192, 192));
}

void TestCellControl::borderSizes_data()
{
    // Each size must produce exactly that many dark pixels across the drawn edge.
    QTest::addColumn<int>("size");
    QTest::newRow("thin") << 1;
    QTest::newRow("medium") << 2;
    QTest::newRow("thick") << 3;
}

void TestCellControl::borderSizes()
{
    QFETCH(int, size);
    TCellControl c;
    plainSheet(c);
    // With -1 as the colour argument the lines must still come out dark, since the counts below
    // only see pixels under 80.
    c.DrawGridLine(2, 2, 3, 3, 4, size, -1); // top of each cell: the edge y = 30 and y = 60
    c.DrawGridLine(2, 2, 2, 3, 2, size, -1); // left of column 2: the edge x = 60
    const QImage img = grabOf(c);
    // Counts dark pixels along a vertical or horizontal run through one fixed coordinate, both
    // ends included. Each 21-pixel run crosses a single edge, so a line thicker or thinner than
    // its size changes the count.
    auto darkRun = [&](bool vertical, int fixed, int from, int to) {
        int n = 0;
        for (int v = from; v <= to; ++v)
            n += isDark(vertical ? img.pixel(fixed, v) : img.pixel(v, fixed));
        return n;
    };
    // x=90 lies in column 2 (60..119), and y 20..40 crosses only the edge at y=30, where row 2
    // begins.
    QCOMPARE(darkRun(true, 90, 20, 40), size); // across the top edge of (2,2)
    QCOMPARE(darkRun(true, 150, 50, 70), size); // across the top edge of (3,3)
    QCOMPARE(darkRun(false, 45, 50, 70), size); // across the left edge of (2,3)
    // Column 5 (x 240..299) lies outside the range; its grid lines are grey, so no pixel in rows
    // 1..4 may be dark.
    QCOMPARE(darkRun(true, 250, 0, 120), 0); // column 5 has none
}

void TestCellControl::imageInCell_data()
{
    QTest::addColumn<int>("hAlign");
    QTest::addColumn<int>("vAlign");
    QTest::addColumn<QPoint>("inside"); // a pixel that must be red
    QTest::addColumn<QPoint>("outside"); // a pixel that must not be
    // Cell (1,1) is 120 x 40; the picture 16 x 16 inside a 1-pixel inset.
    QTest::newRow("left, centred vertically") << 0 << 2 << QPoint(3, 20) << QPoint(100, 20);
    // Inset by 1 pixel in the 120 by 40 cell, right/top puts the picture at x 103..118 and y
    // 1..16, so (110,4) is red and (10,4) is not. Centre/bottom puts it at x 52..67 and y 23..38,
    // so (60,34) is red and (60,4) is not.
    QTest::newRow("right, top") << 1 << 0 << QPoint(110, 4) << QPoint(10, 4);
    QTest::newRow("centre, bottom") << 2 << 1 << QPoint(60, 34) << QPoint(60, 4);
}

void TestCellControl::imageInCell()
{
    QFETCH(int, hAlign);
    QFETCH(int, vAlign);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    const QString file = m_dir.filePath(QStringLiteral("kind.png"));
    QImage pic(16, 16, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    QVERIFY(pic.save(file));

    TCellControl c;
    plainSheet(c);
    c.SetColWidth(0, 120, 1, 0);
    c.SetRowHeight(1, 40, 1, 0);
    // A missing file gives -1 and takes no index, so the real picture gets index 0.
    QCOMPARE(c.AddImage(m_dir.filePath(QStringLiteral("none.png"))), -1);
    const int idx = c.AddImage(file);
    QCOMPARE(idx, 0);
    c.SetCellImage(1, 1, 0, idx, 0, hAlign, vAlign);
    const QImage img = grabOf(c);
    QCOMPARE(QColor(img.pixel(inside)), QColor(Qt::red));
    QVERIFY(QColor(img.pixel(outside)) != QColor(Qt::red));
    // A picture larger than its cell is shrunk into it.
    QImage big(200, 200, QImage::Format_ARGB32);
    big.fill(Qt::blue);
    const QString bigFile = m_dir.filePath(QStringLiteral("big.png"));
    QVERIFY(big.save(bigFile));
    // Cell (1,2) is 120 wide and spans y 40..69, since row 1 was set to 40 and row 2 is 30. The
    // 200 by 200 picture must be shrunk to fit, so blue appears at y=55 but not at y=72 in row 3.
    c.SetCellImage(1, 2, 0, c.AddImage(bigFile), 0, 0, 2);
    const QImage img2 = grabOf(c);
    QCOMPARE(QColor(img2.pixel(10, 55)), QColor(Qt::blue));
    QVERIFY(QColor(img2.pixel(10, 72)) != QColor(Qt::blue)); // row 3 starts at 70
}

void TestCellControl::pictureBesideRightAlignedText()
{
    const QString file = m_dir.filePath(QStringLiteral("sun.png"));
    QImage pic(20, 20, QImage::Format_ARGB32);
    pic.fill(Qt::red);
    QVERIFY(pic.save(file));
    TCellControl c;
    plainSheet(c);
    c.SetColWidth(0, 160, 1, 0);
    c.SetRowHeight(1, 25, 1, 0);
    // Left and vertically centred, as in imageInCell. The 20 pixel picture in the 25 pixel row
    // covers (5,12).
    c.SetCellImage(1, 1, 0, c.AddImage(file), 0, 0, 2);
    c.S(1, 1, 0, QStringLiteral("晴  "));
    c.SetCellTextColor(1, 1, 0, c.FindColorIndex(kTeal, 1));
    c.SetCellAlign(1, 1, 0, 34);
    const QImage img = grabOf(c);
    QCOMPARE(QColor(img.pixel(5, 12)), QColor(Qt::red));
    QRect box;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 160; ++x)
            if (isTealish(img.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    QVERIFY(!box.isNull());
    // The text's box must start past x=110 in the 160-wide cell, well away from the picture at the
    // left edge.
    QVERIFY2(box.left() > 110, qPrintable(QString::number(box.left()))); // right-aligned
    QVERIFY(qAbs(box.center().y() - 12) <= 3); // centred vertically
}

void TestCellControl::hiddenRow()
{
    TCellControl c;
    plainSheet(c);
    c.S(1, 2, 0, QStringLiteral("隐藏"));
    c.SetCellTextColor(1, 2, 0, c.FindColorIndex(kTeal, 1));
    // Height 0 must read back as exactly 0. No teal pixel may appear anywhere in column 1 over the
    // whole viewport height, so the row's text is not drawn at all.
    c.SetRowHeight(1, 0, 2, 0);
    QCOMPARE(c.GetRowHeight(1, 2, 0), 0);
    const QImage img = grabOf(c);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < 60; ++x)
            QVERIFY(!isTealish(img.pixel(x, y)));
}

void TestCellControl::headersAndBars()
{
    TCellControl c;
    // plainSheet is not used here, so the defaults are seen: tab bar shown, horizontal bar as
    // needed, grey header face at the top-left.
    c.resize(300, 200);
    c.SetCols(40, 0);
    c.SetRows(40, 0);
    c.show();
    QVERIFY(c.findChild<QTabBar *>(QStringLiteral("sheetTabs"))->isVisible());
    QCOMPARE(c.horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    // Headers are shown by default: grey face at the top-left corner.
    QImage img = c.viewport()->grab().toImage();
    QVERIFY(QColor(img.pixel(5, 5)) != QColor(Qt::white));
    c.ShowSheetLabel(0, 0);
    c.ShowHScroll(0, 0);
    c.ShowTopLabel(0, 0);
    c.ShowSideLabel(0, 0);
    QVERIFY(!c.findChild<QTabBar *>(QStringLiteral("sheetTabs"))->isVisible());
    QCOMPARE(c.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    img = c.viewport()->grab().toImage();
    QCOMPARE(QColor(img.pixel(5, 5)), QColor(Qt::white));
    // Scrolling is by pixels.
    QVERIFY(c.verticalScrollBar()->maximum() > 0);
    c.verticalScrollBar()->setValue(7);
    QCOMPARE(c.verticalScrollBar()->value(), 7);
}

void TestCellControl::otherSheetIsRefused()
{
    TCellControl c;
    // Only sheet 0 exists. Each call below must throw: sheet 1 as the last argument, sheet 2 in S,
    // 3 as SetColWidth's first argument, and column 9 of a sheet of 5.
    c.SetCols(5, 0);
    QVERIFY_THROWS_EXCEPTION(AppError, c.SetRows(5, 1));
    QVERIFY_THROWS_EXCEPTION(AppError, c.S(1, 1, 2, QStringLiteral("x")));
    QVERIFY_THROWS_EXCEPTION(AppError, c.SetColWidth(3, 10, 1, 0));
    QVERIFY_THROWS_EXCEPTION(AppError, c.S(9, 1, 0, QStringLiteral("x")));
}

void TestCellControl::sampleSheetPaints()
{
    TCellControl c;
    sample::build(c);
    // Both counts include index 0, so the sample has 32 content columns and 43 content rows.
    QCOMPARE(c.GetCols(0), 33);
    QCOMPARE(c.GetRows(0), 44);
    QVERIFY(c.WorkbookReadonly());
    // The day columns fit the landscape page's printable width.
    int width = 0;
    for (int col = 1; col <= 32; ++col)
        width += c.GetColWidth(0, col, 0);
    // Margins 0 and 2 are the left and right sides, as the footer checks in the printer tests also
    // use them.
    const int avail = c.PrintGetPaperWidth(0) - c.PrintGetMargin(0) - c.PrintGetMargin(2);
    // Columns 1..32 must fit the printable width and leave less than 32 pixels unused, under one
    // pixel per column.
    QVERIFY(width <= avail && width > avail - 32);
    c.resize(1200, 900);
    const QImage img = grabOf(c);
    // Thick frame at the top-left corner of the table.
    QVERIFY(isDark(img.pixel(50, 0)));
    QVERIFY(isDark(img.pixel(0, 50)));
    // Day numbers are teal.
    int teal = 0;
    // The scan runs along y=85 from x=100 to 999, where the day numbers are expected.
    for (int x = 100; x < 1000; ++x)
        teal += isTealish(img.pixel(x, 85));
    QVERIFY(teal > 10);
}

void TestCellControl::exportToMissingFolderFails()
{
    TCellControl c;
    c.SetCols(3, 0);
    c.SetRows(3, 0);
    // Both the .xls and the .xlsx path are tried. Each must return 0 and leave a message in
    // lastError, because the nested folder is never created inside m_dir.
    QCOMPARE(c.ExportExcelFile(m_dir.filePath(QStringLiteral("no/such/dir/a.xls"))), 0);
    QVERIFY(!c.lastError().isEmpty());
    QCOMPARE(c.ExportExcelFile(m_dir.filePath(QStringLiteral("no/such/dir/a.xlsx"))), 0);
    QVERIFY(!c.lastError().isEmpty());
}

QTEST_MAIN(TestCellControl)
#include "tst_CellControl.moc"
