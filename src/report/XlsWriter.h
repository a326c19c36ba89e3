#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

class SheetModel;

// Writes a sheet as an Excel 97-2003 workbook (.xls): BIFF8 records in a Compound File.
//
// Content column c and row r of the sheet become column c-1 and row r-1 of the workbook (the
// sheet's header column and row are not written). Written: texts (shared string table),
// numbers, merged ranges, column widths (pixels / 7 characters), row heights (15 twips a
// pixel, at most 409 points; a row of height 0 is written hidden), alignment, text colour
// (the nearest of the 56 standard colours), font size, borders (size 1 thin, 2 medium,
// 3 thick), the footer (&L &C &R), print orientation, page centring, side margins and the
// fit-to-one-page-width setting. Pictures are not written.
//
// Limits that raise AppError: more than 65,536 content rows or 256 content columns, a sheet
// name empty, longer than 31 characters or holding one of []:*?/\, a footer longer than 255
// characters once coded, a cell text longer than 32,767 characters (the format's cell limit;
// the error names the cell).
class XlsWriter
{
public:
    static constexpr int MaxRows = 65536;
    static constexpr int MaxColumns = 256;
    static constexpr int MaxSheetName = 31;
    static constexpr int MaxFooter = 255;
    static constexpr int MaxRecordData = 8224;
    static constexpr int MaxMergesPerRecord = 1026;

    // The BIFF8 "Workbook" stream.
    static QByteArray workbookStream(const SheetModel &model);
    // The whole file.
    static QByteArray fileImage(const SheetModel &model);
    // Writes the file whole or not at all; AppError on failure.
    static void write(const SheetModel &model, const QString &fileName);

    // The footer as the format codes it: &L left &C middle &R right, '&' doubled.
    static QString footerText(const SheetModel &model);
    // Column width in 1/256 of a character for a width in pixels.
    static int columnWidthUnits(int pixels);
    // The .xls colour index (8 .. 63) nearest to a colour.
    static int colorIndex(const QColor &color);
};
