#pragma once

#include <QString>

class SheetModel;

// Writes a sheet as an Office Open XML workbook (.xlsx) through libxlsxwriter, with the same
// mapping as XlsWriter (content column c, row r -> column c-1, row r-1), plus the pictures
// of the cells where the view draws them: over the cell or the merged area it starts, sized
// to the workbook's rows (at most 409 points); none in hidden, tiny or covered cells.
//
// The library writes the workbook in a private temporary folder; it reaches the target
// through platform::saveWholeFile, so it appears whole or not at all. Every call of the
// library is checked: a cell it refuses (a text over 32,767 characters), a picture, a size
// or the closing write raise AppError naming the cell, and the old file stays.
class XlsxWriter
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxSheetName = 31;
    static constexpr int MaxFooter = 255;

    static void write(const SheetModel &model, const QString &fileName);
};
