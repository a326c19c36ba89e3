#pragma once

#include <QFont>
#include <QRect>

#include <vector>

class QPainter;
class SheetModel;

// Paints a sheet model with a QPainter; shared by the on-screen view and printing.
// Coordinates are sheet pixels: the painter's transform maps them to the device.
class SheetPainter
{
public:
    struct Options
    {
        bool headers = true; // the header row and column, when the model shows them
        bool gridLines = true; // the light grid between cells (not printed)
        // A printed page's rows: only their contents are painted, the rows around them show
        // their borders only. Clipping hides the text of a neighbouring page's row on paper
        // but not from a PDF's text layer. A merged area's content belongs to its first row,
        // and a hidden row has none. lastRow < firstRow: no limit (the screen).
        int firstRow = 0;
        int lastRow = -1;
    };

    explicit SheetPainter(const SheetModel &model);

    // Left edges of columns 0 .. n-1 plus the right edge of the last (n+1 values); a hidden
    // header column has width 0. Likewise for rows.
    static std::vector<int> columnEdges(const SheetModel &model, bool headers);
    static std::vector<int> rowEdges(const SheetModel &model, bool headers);

    // Paints everything that meets area (sheet pixels).
    void paint(QPainter &painter, const QRect &area, const Options &options) const;

    // The font of cell text at a size in points. Its glyphs are the font's own for each
    // character (no contextual substitution where the script does not need it), so a PDF's
    // text layer can name the character behind every glyph.
    static QFont cellFont(int points);

    // Excel-style column name: 1 -> "A", 27 -> "AA".
    static QString columnName(int col);
    // The cell as the view's headers name it: content column 1, row 1 is "A1".
    static QString cellName(int col, int row);

private:
    const SheetModel &m_model;
};
