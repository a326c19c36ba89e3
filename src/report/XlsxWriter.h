#pragma once

#include <QString>

class SheetModel;

// Writes a sheet as an Office Open XML workbook (.xlsx) through libxlsxwriter, with the same
// mapping as XlsWriter (content column c, row r -> column c-1, row r-1), plus the pictures
// of the cells. The file is written beside the target under a temporary name and renamed
// over it, so it appears whole or not at all. Failures raise AppError.
class XlsxWriter
{
public:
    static constexpr int MaxRows = 1048576;
    static constexpr int MaxColumns = 16384;
    static constexpr int MaxSheetName = 31;
    static constexpr int MaxFooter = 255;

    static void write(const SheetModel &model, const QString &fileName);
};
