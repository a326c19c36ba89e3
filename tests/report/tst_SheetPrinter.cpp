/*
 * Tests SheetPrinter, which builds from a SheetModel a page layout: scale() and pages() as pairs
 * of first and last row. renderImages draws those pages as images at a given resolution, and
 * print() writes them to a QPrinter prepared by setupPrinter. The tests cover orientation codes,
 * pages that tile the rows without gaps, a footer at the bottom right, scaling to the printable
 * width, and breaks that avoid merged and kept-together ranges. They also cover repeated heading
 * rows, the PDF page count and extracted text per page, and cancelled print dialogs returning 0.
 */
#include "PdfText.h"
#include "SampleSheet.h"

#include "report/CellControl.h"
#include "report/SheetPrinter.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

bool isDark(QRgb p)
{
    // Here a pixel counts as dark when every channel is under 100.
    return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100;
}

// Dark pixels inside a rectangle of the image.
int darkIn(const QImage &img, const QRect &r)
{
    int n = 0;
    // Clipping to the image lets callers pass rectangles that overhang the page edge without
    // reading outside it.
    const QRect in = r.intersected(img.rect());
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += isDark(img.pixel(x, y));
    return n;
}

// Declared here and defined after pdfHasEveryPage, so tests above that point can call them.
QString printPdf(const SheetModel &model, const QString &path);
QString withoutSpaces(QString s);

} // namespace

class TestSheetPrinter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void orientation_data();
    void orientation();
    void footerOnEveryPage();
    void scaledToPageWidth();
    void pageBreaksKeepMergedAreas();
    void keptRangeStartsItsPage_data();
    void keptRangeStartsItsPage();
    void repeatedRowsHeadTheirTable();
    void nextTablesBorderStaysOffThePage();
    void pdfHasEveryPage();
    void pdfTextIsThePrintedText();
    void pdfPageHoldsOnlyItsRows();
    void dialogsCancelled();

private:
    QTemporaryDir m_dir;
};

void TestSheetPrinter::orientation_data()
{
    QTest::addColumn<int>("orient");
    QTest::addColumn<bool>("landscape");
    // Only code 1 means landscape. 0 and 2 must both give portrait.
    QTest::newRow("code 1 landscape") << 1 << true;
    QTest::newRow("code 0 portrait") << 0 << false;
    QTest::newRow("code 2 portrait") << 2 << false;
}

void TestSheetPrinter::orientation()
{
    QFETCH(int, orient);
    QFETCH(bool, landscape);
    TCellControl c;
    c.SetCols(5, 0);
    c.SetRows(5, 0);
    c.PrintSetOrient(orient);
    QCOMPARE(c.PrintGetOrient(), orient);
    // A 5 by 5 sheet fits on one page, so the single image's aspect shows the orientation.
    const QList<QImage> pages = SheetPrinter::renderImages(c.model(), 48);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(pages[0].width() > pages[0].height(), landscape);
    QPrinter printer;
    // setupPrinter must carry the same orientation into the printer's page layout.
    SheetPrinter::setupPrinter(printer, c.model());
    QCOMPARE(printer.pageLayout().orientation(),
             landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

void TestSheetPrinter::footerOnEveryPage()
{
    TCellControl c;
    sample::build(c);
    SheetPrinter layout(c.model());
    const auto pages = layout.pages();
    // The sample's rows 1..43 must span at least two pages. Each page must begin right after the
    // previous one ends, so no row is skipped or printed twice.
    QVERIFY(pages.size() >= 2);
    QCOMPARE(pages.front().first, 1);
    QCOMPARE(pages.back().second, 43);
    for (size_t i = 1; i < pages.size(); ++i)
        QCOMPARE(pages[i].first, pages[i - 1].second + 1);

    const QList<QImage> images = SheetPrinter::renderImages(c.model(), 96);
    QCOMPARE(images.size(), int(pages.size()));
    const SheetModel &m = c.model();
    for (const QImage &img : images) {
        // Right part of the footer, in the bottom margin at the right.
        const QRect right(img.width() - m.margin(2) - 150, img.height() - m.margin(3), 150,
                          m.margin(3));
        QVERIFY(darkIn(img, right) > 20);
        // Nothing in the left part of the footer.
        const QRect left(m.margin(0), img.height() - m.margin(3) + 2, 150, m.margin(3) - 4);
        QCOMPARE(darkIn(img, left), 0);
    }
}

void TestSheetPrinter::scaledToPageWidth()
{
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(41, 0);
    c.SetRows(3, 0);
    for (int col = 1; col <= 40; ++col)
        c.SetColWidth(0, 100, col, 0); // 4000 pixels: far wider than the paper
    // Type 0 over the whole range draws a frame whose right edge shows how far the scaled table
    // reaches.
    c.DrawGridLine(1, 1, 40, 2, 0, 2, -1);
    SheetPrinter layout(c.model());
    const double avail = c.PrintGetPaperWidth(0) - c.PrintGetMargin(0) - c.PrintGetMargin(2);
    // The scale must equal printable width over the 4000 pixel total width, within 1e-9.
    QVERIFY(qAbs(layout.scale() - avail / 4000.0) < 1e-9);
    const QImage img = SheetPrinter::renderImages(c.model(), 96).first();
    // The frame reaches the right margin and stays inside the paper.
    int rightmost = -1;
    // The rightmost non-white pixel must land within a few pixels of the right margin: beyond
    // width-margin-4 and before width-margin+3.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (QColor(img.pixel(x, y)) != QColor(Qt::white))
                rightmost = std::max(rightmost, x);
    QVERIFY(rightmost > img.width() - c.PrintGetMargin(2) - 4);
    QVERIFY(rightmost < img.width() - c.PrintGetMargin(2) + 3);

    // A narrow sheet keeps its size and is centred with page alignment 1.
    TCellControl narrow;
    narrow.PrintSetOrient(1);
    narrow.SetCols(2, 0);
    narrow.SetRows(2, 0);
    narrow.SetColWidth(0, 200, 1, 0);
    narrow.DrawGridLine(1, 1, 1, 1, 0, 1, -1);
    narrow.PrintSetAlign(1, 0);
    // 200 pixels fit the printable width, so the scale stays exactly 1.0.
    QCOMPARE(SheetPrinter(narrow.model()).scale(), 1.0);
    const QImage n = SheetPrinter::renderImages(narrow.model(), 96).first();
    int first = -1;
    for (int x = 0; x < n.width(); ++x)
        if (isDark(n.pixel(x, narrow.PrintGetMargin(1) + 10))) {
            first = x;
            break;
        }
    QVERIFY(qAbs(first - (n.width() - 200) / 2) <= 3);
}

void TestSheetPrinter::pageBreaksKeepMergedAreas()
{
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(3, 0);
    c.SetRows(61, 0);
    for (int r = 1; r <= 60; ++r)
        c.SetRowHeight(1, 40, r, 0);
    // Columns 1..2 are merged over rows r..r+2 in 20 groups of 120 pixels, covering rows 1..60.
    for (int r = 1; r < 60; r += 3)
        c.MergeCells(1, r, 2, r + 2);
    SheetPrinter layout(c.model());
    const auto pages = layout.pages();
    QVERIFY(pages.size() >= 3);
    for (const auto &[first, last] : pages)
        for (const QRect &g : c.model().mergedRanges())
            QVERIFY2(!(g.top() <= last && g.bottom() > last),
                     qPrintable(QStringLiteral("page ends at %1 inside %2-%3")
                                    .arg(last)
                                    .arg(g.top())
                                    .arg(g.bottom())));
}

void TestSheetPrinter::keptRangeStartsItsPage_data()
{
    QTest::addColumn<int>("keepFirst");
    QTest::addColumn<int>("keepLast");
    QTest::addColumn<bool>("whole");
    // 40-pixel rows: about 17 to a landscape page.
    QTest::newRow("across the first break") << 12 << 25 << true;
    QTest::newRow("the last rows") << 45 << 60 << true;
    // Rows 5..40 are 36 rows of 40 pixels, more than a page holds. The range is ignored and the
    // breaks match the layout without it.
    QTest::newRow("taller than a page: cut as usual") << 5 << 40 << false;
}

void TestSheetPrinter::keptRangeStartsItsPage()
{
    QFETCH(int, keepFirst);
    QFETCH(int, keepLast);
    QFETCH(bool, whole);
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(3, 0);
    c.SetRows(61, 0);
    for (int r = 1; r <= 60; ++r)
        c.SetRowHeight(1, 40, r, 0);
    // A copy of the model lets printKeepTogether be set directly while the control stays as it
    // was.
    SheetModel m = c.model();
    const auto loose = SheetPrinter(m).pages();
    m.printKeepTogether = {{keepFirst, keepLast}};
    const auto pages = SheetPrinter(m).pages();
    QCOMPARE(pages.front().first, 1);
    QCOMPARE(pages.back().second, 60);
    bool cut = false, starts = false;
    for (size_t i = 0; i < pages.size(); ++i) {
        if (i > 0)
            QCOMPARE(pages[i].first, pages[i - 1].second + 1);
        // A page that starts after keepFirst and no later than keepLast means the range was split.
        cut = cut || (pages[i].first > keepFirst && pages[i].first <= keepLast);
        starts = starts || pages[i].first == keepFirst;
    }
    QCOMPARE(!cut, whole);
    if (whole) {
        QVERIFY(starts);
        // Without the range the same rows are cut inside it.
        QVERIFY(std::any_of(loose.begin(), loose.end(), [&](const auto &page) {
            return page.first > keepFirst && page.first <= keepLast;
        }));
    } else {
        QCOMPARE(pages, loose);
    }
}

// The heading rows of a table are printed again above every page that goes on with that
// table, and above no page of what follows it; the rows they take leave less room below.
void TestSheetPrinter::repeatedRowsHeadTheirTable()
{
    QVERIFY2(pdftext::available(), "pdftotext is missing: run scripts/setup-deps.sh");
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(3, 0);
    c.SetRows(71, 0);
    c.SetColWidth(0, 200, 1, 0);
    c.S(1, 1, 0, QStringLiteral("标题"));
    c.S(1, 2, 0, QStringLiteral("表头甲"));
    c.S(1, 3, 0, QStringLiteral("表头乙"));
    for (int r = 4; r <= 70; ++r) {
        c.SetRowHeight(1, 40, r, 0);
        c.S(1, r, 0, QStringLiteral("第%1行").arg(r));
    }
    c.DrawGridLine(1, 1, 2, 70, 0, 2, -1);
    SheetModel m = c.model();
    const auto plain = SheetPrinter(m).pages();
    // The checks below expect rows 2..3 to head each page after the first whose first row is at
    // most 50, and no page after those.
    m.printRepeatRows = {2, 3, 50};
    SheetPrinter layout(m);
    const auto pages = layout.pages();
    QVERIFY(pages != plain); // less room below the heading
    const std::pair<int, int> none(0, -1);
    // (0,-1) is the answer for no repeated rows. Page 1 holds the heading rows itself.
    QCOMPARE(layout.repeatedRows(1), none);

    // Printable height divided by the scale gives the page height in sheet pixels.
    const double pageH = (m.paperHeight() - m.margin(1) - m.margin(3)) / layout.scale();
    // The band spans rows 2 and 3: from the top of row 2 to the top of row 4.
    const int band = m.rowY(4, false) - m.rowY(2, false);
    const QString pdf = printPdf(m, m_dir.filePath(QStringLiteral("repeat.pdf")));
    bool after = false;
    for (int i = 0; i < int(pages.size()); ++i) {
        const auto [first, last] = pages[size_t(i)];
        const bool heads = i > 0 && first <= 50;
        after = after || first > 50;
        const std::pair<int, int> repeated = heads ? std::pair(2, 3) : std::pair(0, -1);
        QCOMPARE(layout.repeatedRows(first), repeated);
        // Row span of the page's own rows. With the band added on heading pages, it must fit the
        // page.
        const int rows = m.rowY(last + 1, false) - m.rowY(first, false);
        QVERIFY(rows + (heads ? band : 0) <= pageH);
        // The heading stands first on the page, above the page's own rows.
        const QString text = withoutSpaces(pdftext::text(pdf, i + 1));
        QVERIFY2(!text.startsWith(QLatin1String("<pdftotext")), qPrintable(text));
        // The first labelled row is 4, since rows 1..3 hold the title and headings.
        const QString own = QStringLiteral("第%1行").arg(std::max(first, 4));
        QCOMPARE(text.startsWith(QStringLiteral("表头甲表头乙") + own), heads);
        // The heading text appears once on page 1 and on each heading page, and never on the pages
        // past row 50.
        QCOMPARE(text.count(QStringLiteral("表头甲")), heads || i == 0 ? 1 : 0);
        QVERIFY(!text.contains(QStringLiteral("标题")) || i == 0);
    }
    // At least one page must start past row 50, so the no-repeat case is really exercised.
    QVERIFY(after);
}

// A table that starts on the next page draws its top edge there only: the page before ends
// with the empty row above it, not with a stray line.
void TestSheetPrinter::nextTablesBorderStaysOffThePage()
{
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(4, 0);
    c.SetRows(31, 0);
    for (int r = 1; r <= 30; ++r)
        c.SetRowHeight(1, 30, r, 0);
    c.DrawGridLine(1, 1, 3, 10, 0, 2, -1); // table A: rows 1 .. 10
    c.DrawGridLine(1, 12, 3, 30, 0, 2, -1); // table B: rows 12 .. 30, after an empty row
    c.DrawGridLine(1, 12, 3, 12, 4, 3, -1); // with a thick top edge
    SheetModel m = c.model();
    // Keeping rows 12..30 together pushes table B to page 2, so page 1 ends at row 11, the empty
    // row.
    m.printKeepTogether = {{12, 30}};
    const auto pages = SheetPrinter(m).pages();
    QCOMPARE(pages.size(), size_t(2));
    QCOMPARE(pages[0], std::pair(1, 11));
    const QImage first = SheetPrinter::renderImages(m, 96).first();
    const int top = m.margin(1);
    // Table A's bottom edge is drawn; nothing below it down to the footer.
    QVERIFY(darkIn(first, QRect(m.margin(0), top + 300 - 2, 200, 3)) > 0);
    // The 60 pixels below, where rows 11 and 12 would lie, must hold nothing: table B's top edge
    // may not leak onto page 1.
    QCOMPARE(darkIn(first, QRect(0, top + 303, first.width(), 60)), 0);
    // Page 2 starts with table B's thick top edge.
    const QImage second = SheetPrinter::renderImages(m, 96).at(1);
    // The thick edge must give over 100 dark pixels in a 200 by 4 box at the top of page 2.
    QVERIFY(darkIn(second, QRect(m.margin(0), top - 2, 200, 4)) > 100);
}

void TestSheetPrinter::pdfHasEveryPage()
{
    TCellControl c;
    sample::build(c);
    const QString pdf = m_dir.filePath(QStringLiteral("sheet.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    SheetPrinter::setupPrinter(printer, c.model());
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    SheetPrinter::print(printer, c.model());
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray data = f.readAll();
    QVERIFY(data.startsWith("%PDF"));
    const int pages = int(SheetPrinter(c.model()).pages().size());
    // Matching "/Type /Page" followed by a newline or a carriage return leaves out "/Type /Pages".
    // The count must equal the layout's pages.
    QCOMPARE(int(data.count("/Type /Page\n")) + int(data.count("/Type /Page\r")), pages);
}

namespace {

QString printPdf(const SheetModel &model, const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    SheetPrinter::setupPrinter(printer, model);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    SheetPrinter::print(printer, model);
    // Returning the path lets callers hand the result straight to the text extractor.
    return path;
}

QString withoutSpaces(QString s)
{
    // Every whitespace character goes, newlines included, since extraction may break lines between
    // cells.
    s.remove(QRegularExpression(QStringLiteral("\\s")));
    return s;
}

} // namespace

// A reader that extracts or searches the PDF gets the characters that were printed: not the
// radicals that share a glyph with an ideograph, not digits lost to a contextual glyph.
void TestSheetPrinter::pdfTextIsThePrintedText()
{
    QVERIFY2(pdftext::available(), "pdftotext is missing: run scripts/setup-deps.sh");
    const QStringList texts = {QStringLiteral("一月"),
                               QStringLiteral("十二月"),
                               QStringLiteral("雨"),
                               QStringLiteral("晴"),
                               QStringLiteral("全年合计"),
                               QStringLiteral("单位:天"),
                               QStringLiteral("R1 A12 x7"),
                               QStringLiteral("3.5"),
                               QStringLiteral("工程  2016年晴雨表")};
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(3, 0);
    c.SetRows(int(texts.size()) + 1, 0);
    c.SetColWidth(0, 300, 1, 0);
    for (int i = 0; i < texts.size(); ++i)
        c.S(1, i + 1, 0, texts[i]);
    // A number in column 2 must extract as "12.5".
    c.D(2, 1, 0, 12.5);
    // The footer's third part must also extract as printed.
    c.PrintSetFoot(QString(), QString(), QStringLiteral("Marrel软件"));
    const QString pdf = printPdf(c.model(), m_dir.filePath(QStringLiteral("text.pdf")));
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // An empty answer means the file's cross-reference table checks out.
    QCOMPARE(pdftext::xrefProblem(file.readAll()), QString());
    const QString text = pdftext::text(pdf);
    // Text starting with this marker means extraction failed, and the assertion prints it.
    QVERIFY2(!text.startsWith(QLatin1String("<pdftotext")), qPrintable(text));
    // No radical character may appear anywhere in the extracted text.
    QCOMPARE(pdftext::radicalsIn(text), QString());
    const QString flat = withoutSpaces(text);
    for (const QString &t :
         texts + QStringList {QStringLiteral("12.5"), QStringLiteral("Marrel软件")})
        QVERIFY2(flat.contains(withoutSpaces(t)),
                 qPrintable(t + QStringLiteral(" not in: ") + text));
}

// Each page of a PDF holds the text of its own rows only: nothing of the rows just above or
// below it (drawn and clipped away), nothing of a hidden row.
void TestSheetPrinter::pdfPageHoldsOnlyItsRows()
{
    QVERIFY2(pdftext::available(), "pdftotext is missing: run scripts/setup-deps.sh");
    TCellControl c;
    c.PrintSetOrient(1);
    c.SetCols(3, 0);
    c.SetRows(81, 0);
    c.SetColWidth(0, 200, 1, 0);
    for (int r = 1; r <= 80; ++r) {
        c.SetRowHeight(1, 40, r, 0);
        c.S(1, r, 0, QStringLiteral("第%1行").arg(r));
    }
    c.DrawGridLine(1, 1, 2, 80, 0, 2, -1);
    const int hidden = 30;
    // Row 30 gets height 0, so its label must appear on no page.
    c.SetRowHeight(1, 0, hidden, 0);
    // A merged pair whose text sits in its first row.
    c.S(2, 50, 0, QStringLiteral("第50行合并"));
    // The merged text also matches the label pattern, as 50, so it must land on the page that
    // holds row 50.
    c.MergeCells(2, 50, 2, 51);
    const auto pages = SheetPrinter(c.model()).pages();
    QVERIFY(pages.size() >= 3);
    const QString pdf = printPdf(c.model(), m_dir.filePath(QStringLiteral("rows.pdf")));
    // Each match gives a row number. Sorting and dropping duplicates leaves one entry per row,
    // since row 50's label appears twice.
    const QRegularExpression label(QStringLiteral("第(\\d+)行"));
    for (int i = 0; i < int(pages.size()); ++i) {
        const QString text = pdftext::text(pdf, i + 1);
        QVERIFY2(!text.startsWith(QLatin1String("<pdftotext")), qPrintable(text));
        QList<int> found;
        for (auto it = label.globalMatch(text); it.hasNext();)
            found.append(it.next().captured(1).toInt());
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        QList<int> expected;
        // Expected: the page's own row range without the hidden row.
        for (int r = pages[size_t(i)].first; r <= pages[size_t(i)].second; ++r)
            if (r != hidden)
                expected.append(r);
        QCOMPARE(found, expected);
    }
}

// Answers the next modal dialog by rejecting it, remembering its class.
static void rejectNextDialog(QString *seen)
{
    // Polls every 50 ms, because the dialog's event loop blocks the caller. If no modal QDialog is
    // active yet the timer is armed again. Otherwise the class name is recorded and the dialog
    // rejected.
    QTimer::singleShot(50, [seen]() {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *d = qobject_cast<QDialog *>(w)) {
            *seen = QString::fromLatin1(d->metaObject()->className());
            d->reject();
        } else {
            rejectNextDialog(seen);
        }
    });
}

void TestSheetPrinter::dialogsCancelled()
{
    TCellControl c;
    sample::build(c);
    QString seen;
    rejectNextDialog(&seen);
    // A cancelled preview must return 0 and must have been a QPrintPreviewDialog.
    QCOMPARE(c.PrintPreview(1, 0), 0);
    QCOMPARE(seen, QStringLiteral("QPrintPreviewDialog"));
    seen.clear();
    rejectNextDialog(&seen);
    QCOMPARE(c.PrintSheet(1, 0), 0);
    // The print dialog's class differs by platform, so only the common part of the name is
    // checked.
    QVERIFY(seen.contains(QLatin1String("PrintDialog")));
}

QTEST_MAIN(TestSheetPrinter)
#include "tst_SheetPrinter.moc"
