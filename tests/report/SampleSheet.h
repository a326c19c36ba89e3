/*
 * Builds the sample sheet in a fixed order: page and grid setup, a title merged across the top,
 * column widths scaled to the printable width, a month-by-day grid where each month takes a pair
 * of rows merged per column and some days are split again, then a summary table of weather kinds
 * by month below it. monthNames and kindNames supply the labels, and frame draws the border of
 * each table.
 */
#pragma once

// A sheet of the size and shape of the yearly print sheet (33 x 44 with its hidden header
// column and row, 400 merged ranges, Chinese texts, numbers, borders, a footer), built only
// through the control's operations. Shared by the tests and the benchmarks.

#include "report/CellControl.h"
#include "report/SheetModel.h"

#include <QString>
#include <QStringList>

namespace sample {

// Function-local statics are built on the first call and returned by reference, so callers index
// them without copies.
inline const QStringList &monthNames()
{
    static const QStringList names = {
        QStringLiteral("一"), QStringLiteral("二"), QStringLiteral("三"),   QStringLiteral("四"),
        QStringLiteral("五"), QStringLiteral("六"), QStringLiteral("七"),   QStringLiteral("八"),
        QStringLiteral("九"), QStringLiteral("十"), QStringLiteral("十一"), QStringLiteral("十二")};
    return names;
}

inline const QStringList &kindNames()
{
    static const QStringList names
        = {QStringLiteral("晴"), QStringLiteral("阴"), QStringLiteral("雨"),
           QStringLiteral("雪"), QStringLiteral("雾"), QStringLiteral("霾")};
    return names;
}

// Calls DrawGridLine once over the whole range and then once for each edge: top row, bottom row,
// left column, right column.
inline void frame(TCellControl &c, int c1, int r1, int c2, int r2)
{
    c.DrawGridLine(c1, r1, c2, r2, 0, 2, -1);
    c.DrawGridLine(c1, r1, c2, r1, 4, 3, -1);
    c.DrawGridLine(c1, r2, c2, r2, 5, 3, -1);
    c.DrawGridLine(c1, r1, c1, r2, 2, 3, -1);
    c.DrawGridLine(c2, r1, c2, r2, 3, 3, -1);
}

// Unmerged (recorded) days: 83, which leaves exactly 400 merged ranges.
constexpr int RecordedDays = 83;

inline void build(TCellControl &c)
{
    c.ShowSheetLabel(0, 0);
    c.ShowHScroll(0, 0);
    c.PrintSetOrient(1);
    c.ShowTopLabel(0, 0);
    c.ShowSideLabel(0, 0);
    // With column 0 and row 0 as the hidden header, this leaves columns 1 to 32 and rows 1 to 43
    // for content.
    c.SetCols(33, 0);
    c.SetRows(44, 0);
    c.SetRowHeight(1, 40, 1, 0);
    c.SetRowHeight(1, 50, 3, 0);
    c.S(1, 1, 0, QStringLiteral("测试工程  2026年晴雨表及全年天气统计"));
    c.MergeCells(1, 1, 32, 2);
    c.SetCellAlign(1, 1, 0, 36);
    c.SetCellFontSize(1, 1, 0, 12);

    // Column 1 gets its width first because that width is subtracted from the paper width below.
    c.SetColWidth(0, 100, 1, 0);
    int sum = 0;
    for (int col = 2; col <= 32; ++col)
        sum += c.GetColWidth(0, col, 0);
    const double avail = c.PrintGetPaperWidth(0) - c.PrintGetMargin(0) - c.PrintGetMargin(2)
        - c.GetColWidth(0, 1, 0);
    // x scales columns 2 to 32 so their total fills the paper width left after the margins at
    // indexes 0 and 2 and column 1; int truncation can leave the total a few units short.
    const double x = avail / sum;
    for (int col = 2; col <= 32; ++col)
        c.SetColWidth(0, int(x * c.GetColWidth(0, col, 0)), col, 0);

    const int teal = c.FindColorIndex(QColor(0, 128, 128), 1);
    c.S(1, 3, 0, QStringLiteral("月份"));
    c.SetCellAlign(1, 3, 0, 36);
    for (int d = 1; d <= 31; ++d) {
        c.D(d + 1, 3, 0, d);
        c.SetCellAlign(d + 1, 3, 0, 36);
        c.SetCellTextColor(d + 1, 3, 0, teal);
    }
    // Rows 4 to 27 hold 12 months of two rows each; even row r names month r/2-2, so row 4 is
    // index 0 and row 26 index 11, and columns 1 to 32 are merged over the row pair.
    for (int r = 4; r <= 27; ++r) {
        c.SetRowHeight(1, 40, r, 0);
        if (r % 2 == 0) {
            c.S(1, r, 0, monthNames()[r / 2 - 2]);
            c.SetCellAlign(1, r, 0, 36);
            for (int col = 1; col <= 32; ++col)
                c.MergeCells(col, r, col, r + 1);
        }
    }
    // Merges total 1 title, 384 month pairs and 1 + 13 + 6 x 14 = 98 in the summary, 483 in all,
    // so 83 unmerges leave 400. i = 13 gives month 2 and day 4 + 1 + 1 = 6, hence column 7, rows 6
    // and 7; days per block of 12 fall in 4k+1..4k+3, so no cell repeats.
    for (int i = 0; i < RecordedDays; ++i) {
        const int m = i % 12 + 1, d = (i / 12) * 4 + 1 + i % 3;
        c.UnmergeCells(d + 1, 2 * m + 2, d + 1, 2 * m + 3);
        c.S(d + 1, 2 * m + 2, 0, kindNames()[i % 6]);
        c.S(d + 1, 2 * m + 3, 0, kindNames()[(i + 2) % 6]);
        c.SetCellAlign(d + 1, 2 * m + 2, 0, 36);
        c.SetCellAlign(d + 1, 2 * m + 3, 0, 36);
    }
    frame(c, 1, 1, 32, 27);

    // Row 28 gets height 0, an invisible gap between the two tables.
    c.SetRowHeight(1, 0, 28, 0);
    for (int r = 29; r <= 43; ++r)
        c.SetRowHeight(1, 30, r, 0);
    frame(c, 1, 30, 28, 43);
    c.S(1, 30, 0, QStringLiteral("单位:天"));
    c.MergeCells(1, 30, 2, 31);
    c.SetCellAlign(1, 30, 0, 36);
    // Thirteen header pairs start at column 3 (col = 3 + 2i), twelve months and then the year
    // total, the last at columns 27 and 28, where the frame ends.
    for (int i = 0; i < 13; ++i) {
        const int col = 3 + 2 * i;
        c.S(col, 30, 0,
            i < 12 ? monthNames()[i] + QStringLiteral("月") : QStringLiteral("全年合计"));
        c.MergeCells(col, 30, col + 1, 31);
        c.SetCellAlign(col, 30, 0, 36);
    }
    for (int k = 0; k < 6; ++k) {
        const int row = 32 + 2 * k;
        c.S(1, row, 0, kindNames()[k]);
        c.MergeCells(1, row, 2, row + 1);
        for (int i = 0; i < 13; ++i) {
            const int col = 3 + 2 * i;
            c.MergeCells(col, row, col + 1, row + 1);
            // Kind k in column pair i shows (k + i) * 0.5, for example 2.5 for k = 2 and i = 3.
            c.S(col, row, 0, SheetModel::numberText((k + i) * 0.5));
            c.SetCellAlign(col, row, 0, 36);
        }
    }
    c.WorkbookReadonly(true);
    c.PrintSetFoot(QString(), QString(), QStringLiteral("Marrel软件"));
}

} // namespace sample
