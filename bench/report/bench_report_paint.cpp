// Painting the 33 x 44 sample sheet in the view, against a QTableWidget with the same texts,
// sizes and spans, in the same run.
//   bench_report_paint [--save FILE.png] [--pdf FILE.pdf]
//   (saves one grab of our view; prints the sheet to a PDF as the print preview shows it)

#include "SampleSheet.h"

#include "report/CellControl.h"
#include "report/SheetPrinter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// rounds must be positive. An odd count gives the true median; the 100 used here gives the upper
// middle value, index 50.
template<typename F> double medianMs(F paint, int rounds)
{
    std::vector<double> v;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        paint();
        v.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    TCellControl control;
    sample::build(control);
    const SheetModel &m = control.model();
    // The sums start at index 1, as does every loop below. The widget is sized to exactly the
    // sheet, so neither side paints unused area.
    int w = 0, h = 0;
    for (int c = 1; c < m.columnCount(); ++c)
        w += m.columnWidth(c);
    for (int r = 1; r < m.rowCount(); ++r)
        h += m.rowHeight(r);
    control.setFrameShape(QFrame::NoFrame);
    control.resize(w, h);
    control.show();

    // The table has one row and one column fewer than the model. Model row r maps to table row r -
    // 1, and model column c to table column c - 1.
    QTableWidget table(m.rowCount() - 1, m.columnCount() - 1);
    table.setFrameShape(QFrame::NoFrame);
    table.horizontalHeader()->hide();
    table.verticalHeader()->hide();
    // With no headers, frame or scroll bars, the table's viewport covers the same w x h area as
    // the control's.
    table.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font;
    // QFont tries these families in order, so the first one installed is used for the cell texts.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("微软雅黑"),
                      QStringLiteral("Noto Sans CJK SC")});
    for (int c = 1; c < m.columnCount(); ++c)
        table.setColumnWidth(c - 1, m.columnWidth(c));
    for (int r = 1; r < m.rowCount(); ++r)
        table.setRowHeight(r - 1, m.rowHeight(r));
    m.forEachCell([&](int c, int r, const SheetCell &cell) {
        // Empty cells get no item, so the table holds only cells with text, like the sheet.
        if (cell.kind == SheetCell::Empty)
            return;
        auto *item = new QTableWidgetItem(SheetModel::displayText(cell));
        item->setTextAlignment(Qt::AlignCenter);
        item->setFont(font);
        table.setItem(r - 1, c - 1, item);
    });
    for (const QRect &g : m.mergedRanges())
        table.setSpan(g.top() - 1, g.left() - 1, g.height(), g.width());
    table.resize(w, h);
    table.show();
    // Lets both widgets finish showing and laying out before anything is painted or timed.
    app.processEvents();

    // Both images are exactly the sheet size, and render draws each viewport into its image from
    // the top-left.
    QImage ours(w, h, QImage::Format_ARGB32_Premultiplied);
    QImage theirs(w, h, QImage::Format_ARGB32_Premultiplied);
    auto paintOurs = [&]() {
        QPainter p(&ours);
        control.viewport()->render(&p);
    };
    auto paintTheirs = [&]() {
        QPainter p(&theirs);
        table.viewport()->render(&p);
    };
    for (int i = 0; i < 5; ++i) { // warm caches (fonts, glyphs) for both
        paintOurs();
        paintTheirs();
    }
    // The two sides are timed one after the other, not interleaved.
    const double oursMs = medianMs(paintOurs, 100);
    const double theirsMs = medianMs(paintTheirs, 100);
    // Values below 1 mean our view paints faster than the table.
    const double ratio = oursMs / theirsMs;
    std::printf("bench_report_paint: our view, %d x %d px sheet with %lld merged ranges: %.3f ms "
                "(median of 100)\n",
                w, h, static_cast<long long>(m.mergedRanges().size()), oursMs);
    std::printf("bench_report_paint: QTableWidget with the same texts and spans: %.3f ms\n",
                theirsMs);
    std::printf("bench_report_paint: ratio %.3f (target <= 2): %s\n", ratio,
                ratio <= 2 ? "met" : "NOT met");

    const QStringList args = app.arguments();
    // A flag counts only when a file name follows it; a flag given as the last argument is
    // ignored.
    const qsizetype s = args.indexOf(QStringLiteral("--save"));
    if (s >= 0 && s + 1 < args.size()) {
        ours.save(args[s + 1]);
        // The table's image goes next to ours, under the same name with .table.png appended.
        theirs.save(args[s + 1] + QStringLiteral(".table.png"));
    }
    const qsizetype pdf = args.indexOf(QStringLiteral("--pdf"));
    if (pdf >= 0 && pdf + 1 < args.size()) {
        QPrinter printer(QPrinter::HighResolution);
        SheetPrinter::setupPrinter(printer, m);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(args[pdf + 1]);
        control.PrintSetAlign(1, 0);
        // The PDF comes from the model through SheetPrinter, not from the on-screen grab.
        SheetPrinter::print(printer, m);
    }
    // Always returns 0; the paint target is only reported.
    return 0;
}
