/*
 * Presents one SheetModel as a scrollable sheet with a single tab label under it, and maps the
 * spreadsheet control's calls onto the model. Setters that change sizes or the look call
 * modelChanged(), which bumps the generation, recomputes tab bar, margins and scroll ranges, and
 * tells assistive tools the table was reset. Cell content setters only repaint. Painting and
 * accessibility both read SheetPainter's column and row edges, so scroll values are offsets into
 * that one pixel space. Printing and export report failure through m_lastError, which each of
 * those calls clears first.
 */
#include "report/CellControl.h"

#include "platform/core/AppError.h"
#include "report/CellControlAccessible.h"
#include "report/SheetPainter.h"
#include "report/SheetPrinter.h"
#include "report/XlsWriter.h"
#include "report/XlsxWriter.h"

#include <QAccessible>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QTabBar>

TCellControl::TCellControl(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    // The tab bar is a child of the scroll area, not of the viewport, so updateLayout can place it
    // in the bottom margin it reserves below the viewport.
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("sheetTabs"));
    m_tabs->addTab(m_model.sheetName);
    m_tabs->setDrawBase(false);
    // Done before any interface is asked for, so assistive tools get the table interface for this
    // control.
    CellControlAccessible::install();
    viewport()->setAutoFillBackground(false);
    // Tells Qt the paint event covers every pixel, so no background is erased first, which avoids
    // flicker while scrolling.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
    // Sets the margins and scroll ranges for the default model before the first show.
    updateLayout();
}

void TCellControl::modelChanged()
{
    // The accessible table layout is cached per generation, so it is rebuilt on the next query.
    ++m_generation;
    updateLayout();
    viewport()->update();
    // Building and sending the event is skipped when no assistive tool is listening.
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void TCellControl::setScrollWhenWider(bool on)
{
    m_scrollWhenWider = on;
    updateLayout();
}

void TCellControl::checkSheet(int sheet) const
{
    if (sheet != 0)
        throw AppError(
            QStringLiteral("Sheet %1 does not exist; the control has sheet 0 only").arg(sheet));
}

void TCellControl::checkUnit(int type) const
{
    if (type != 0 && type != 1)
        throw AppError(QStringLiteral("Size unit type %1 is not supported").arg(type));
}

void TCellControl::ShowSheetLabel(int show, int sheet)
{
    checkSheet(sheet);
    m_model.showSheetLabel = show != 0;
    modelChanged();
}

void TCellControl::ShowHScroll(int show, int sheet)
{
    checkSheet(sheet);
    m_model.showHScroll = show != 0;
    modelChanged();
}

void TCellControl::ShowTopLabel(int show, int sheet)
{
    checkSheet(sheet);
    m_model.showTopLabel = show != 0;
    modelChanged();
}

void TCellControl::ShowSideLabel(int show, int sheet)
{
    checkSheet(sheet);
    m_model.showSideLabel = show != 0;
    modelChanged();
}

void TCellControl::SetSheetGridLineColor(int sheet, const QColor &color)
{
    checkSheet(sheet);
    m_model.setGridLineColor(color);
    modelChanged();
}

void TCellControl::SetCols(int count, int sheet)
{
    checkSheet(sheet);
    m_model.setColumnCount(count);
    modelChanged();
}

void TCellControl::SetRows(int count, int sheet)
{
    checkSheet(sheet);
    m_model.setRowCount(count);
    modelChanged();
}

int TCellControl::GetCols(int sheet) const
{
    checkSheet(sheet);
    return m_model.columnCount();
}

int TCellControl::GetRows(int sheet) const
{
    checkSheet(sheet);
    return m_model.rowCount();
}

void TCellControl::SetColWidth(int type, int width, int col, int sheet)
{
    checkSheet(sheet);
    checkUnit(type);
    m_model.setColumnWidth(col, width);
    modelChanged();
}

int TCellControl::GetColWidth(int type, int col, int sheet) const
{
    checkSheet(sheet);
    checkUnit(type);
    return m_model.columnWidth(col);
}

void TCellControl::SetRowHeight(int type, int height, int row, int sheet)
{
    checkSheet(sheet);
    checkUnit(type);
    m_model.setRowHeight(row, height);
    modelChanged();
}

int TCellControl::GetRowHeight(int type, int row, int sheet) const
{
    checkSheet(sheet);
    checkUnit(type);
    return m_model.rowHeight(row);
}

void TCellControl::S(int col, int row, int sheet, const QString &text)
{
    checkSheet(sheet);
    m_model.setText(col, row, text);
    viewport()->update();
}

void TCellControl::D(int col, int row, int sheet, double number)
{
    checkSheet(sheet);
    m_model.setNumber(col, row, number);
    viewport()->update();
}

void TCellControl::SetCellAlign(int col, int row, int sheet, int code)
{
    checkSheet(sheet);
    m_model.setAlignment(col, row, code);
    viewport()->update();
}

void TCellControl::SetCellTextColor(int col, int row, int sheet, int colorIndex)
{
    checkSheet(sheet);
    m_model.setTextColor(col, row, colorIndex);
    viewport()->update();
}

void TCellControl::SetCellFontSize(int col, int row, int sheet, int size)
{
    checkSheet(sheet);
    m_model.setFontSize(col, row, size);
    viewport()->update();
}

int TCellControl::FindColorIndex(const QColor &color, int add)
{
    return m_model.findColorIndex(color, add != 0);
}

int TCellControl::AddImage(const QString &fileName)
{
    return m_model.addImage(fileName);
}

void TCellControl::SetCellImage(int col, int row, int sheet, int image, int style, int hAlign,
                                int vAlign)
{
    checkSheet(sheet);
    m_model.setCellImage(col, row, image, style, hAlign, vAlign);
    viewport()->update();
}

void TCellControl::DrawGridLine(int col1, int row1, int col2, int row2, int lineType, int size,
                                int colorIndex)
{
    // No sheet check here: the call has no sheet argument.
    m_model.drawBorder(col1, row1, col2, row2, lineType, size, colorIndex);
    viewport()->update();
}

void TCellControl::MergeCells(int col1, int row1, int col2, int row2)
{
    m_model.mergeCells(col1, row1, col2, row2);
    viewport()->update();
}

void TCellControl::UnmergeCells(int col1, int row1, int col2, int row2)
{
    m_model.unmergeCells(col1, row1, col2, row2);
    viewport()->update();
}

void TCellControl::WorkbookReadonly(bool readOnly)
{
    // Stored only; nothing is repainted. The accessible cells report it as their read-only state.
    m_model.readOnly = readOnly;
}

void TCellControl::PrintSetOrient(int orient)
{
    // Kept in the model, which setupPrinter and print receive whole; nothing is applied until a
    // print call.
    m_model.printOrient = orient;
}

void TCellControl::PrintSetAlign(int horizontal, int vertical)
{
    m_model.printHAlign = horizontal;
    m_model.printVAlign = vertical;
}

int TCellControl::PrintGetPaperWidth(int sheet) const
{
    checkSheet(sheet);
    return m_model.paperWidth();
}

int TCellControl::PrintGetMargin(int side) const
{
    return m_model.margin(side);
}

void TCellControl::PrintSetFoot(const QString &left, const QString &middle, const QString &right)
{
    m_model.footLeft = left;
    m_model.footMiddle = middle;
    m_model.footRight = right;
}

int TCellControl::PrintPreview(int pageSetup, int sheet)
{
    Q_UNUSED(pageSetup); // the preview dialog always offers page setup
    checkSheet(sheet);
    QPrinter printer(QPrinter::HighResolution);
    SheetPrinter::setupPrinter(printer, m_model);
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("dlgPrintPreview"));
    // Nothing may throw through the dialog's signal: a failed printout is kept and reported.
    m_lastError.clear();
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
        try {
            SheetPrinter::print(*p, m_model);
        } catch (const AppError &e) {
            m_lastError = e.message();
        }
    });
    // A preview that was accepted but whose printout failed still returns 0, with the reason in
    // lastError().
    return dialog.exec() == QDialog::Accepted && m_lastError.isEmpty() ? 1 : 0;
}

int TCellControl::PrintSheet(int withDialog, int sheet)
{
    checkSheet(sheet);
    // Cleared first, so a cancelled dialog returns 0 with an empty lastError(), which tells
    // cancelling from failing.
    m_lastError.clear();
    QPrinter printer(QPrinter::HighResolution);
    SheetPrinter::setupPrinter(printer, m_model);
    if (withDialog) {
        QPrintDialog dialog(&printer, this);
        dialog.setObjectName(QStringLiteral("dlgPrint"));
        if (dialog.exec() != QDialog::Accepted)
            return 0;
    }
    try {
        SheetPrinter::print(printer, m_model);
    } catch (const AppError &e) {
        m_lastError = e.message();
        return 0;
    }
    return 1;
}

int TCellControl::ExportExcelFile(const QString &fileName)
{
    m_lastError.clear();
    try {
        // The test ignores case: "REPORT.XLSX" writes .xlsx, while "report.xlsm" or a name with no
        // extension writes .xls.
        if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            XlsxWriter::write(m_model, fileName);
        else
            XlsWriter::write(m_model, fileName);
    } catch (const AppError &e) {
        m_lastError = e.message();
        return 0;
    }
    return 1;
}

QSize TCellControl::sizeHint() const
{
    return QSize(640, 400);
}

void TCellControl::updateLayout()
{
    const bool tabs = m_model.showSheetLabel;
    // A hidden tab bar is left alone, and unchanged margins are not set again: laying either
    // out would be most of the work here.
    if (tabs && m_tabs->tabText(0) != m_model.sheetName)
        m_tabs->setTabText(0, m_model.sheetName);
    const int tabH = tabs ? m_tabs->sizeHint().height() : 0;
    // True when the current visibility differs from the wanted one, e.g. hidden while tabs are
    // wanted, so setVisible runs only on a change.
    if (m_tabs->isHidden() == tabs)
        m_tabs->setVisible(tabs);
    if (viewportMargins() != QMargins(0, 0, 0, tabH))
        setViewportMargins(0, 0, 0, tabH);
    if (tabs) {
        const QRect vp = viewport()->geometry();
        // Placed just below the viewport in the reserved margin: with a viewport at left 0 and
        // bottom 299, the bar goes to y 300, at most 200 pixels wide.
        m_tabs->setGeometry(vp.left(), vp.bottom() + 1, std::min(vp.width(), 200), tabH);
    }
    // Only the horizontal bar is switched; the vertical bar keeps its default policy.
    setHorizontalScrollBarPolicy(m_model.showHScroll || m_scrollWhenWider
                                     ? Qt::ScrollBarAsNeeded
                                     : Qt::ScrollBarAlwaysOff);
    // The last edge is the sheet's full width in pixels. With w = 900 and a 640-wide viewport the
    // range is 0..260 and a page is 640; a sheet narrower than the view gets range 0.
    const int w = SheetPainter::columnEdges(m_model, true).back();
    const int h = SheetPainter::rowEdges(m_model, true).back();
    const QSize vs = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, w - vs.width()));
    horizontalScrollBar()->setPageStep(vs.width());
    verticalScrollBar()->setRange(0, std::max(0, h - vs.height()));
    verticalScrollBar()->setPageStep(vs.height());
}

void TCellControl::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    // Scroll values are pixel offsets into the sheet, so the dirty rect moves into sheet space:
    // with dx 100, a dirty strip at x 0..50 asks for sheet x 100..150.
    const int dx = horizontalScrollBar()->value(), dy = verticalScrollBar()->value();
    p.translate(-dx, -dy);
    SheetPainter(m_model).paint(p, event->rect().translated(dx, dy), SheetPainter::Options {});
}

void TCellControl::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Page steps and scroll ranges depend on the viewport size.
    updateLayout();
}

void TCellControl::scrollContentsBy(int dx, int dy)
{
    // Moves the painted pixels and lets Qt repaint only the exposed strip; ranges need no update
    // since the content size is unchanged.
    viewport()->scroll(dx, dy);
}
