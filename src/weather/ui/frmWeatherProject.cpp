/*
 * Edits the project list in a table with a hidden ID column, then code, name and place. InitData
 * loads it from ReadProjectTable and keeps the rows in FLoaded as the last stored state. A
 * delegate records each cell's value before editing and sets FIsModify when the text changed. Add,
 * delete and save are actions whose triggers run the handler and then actlst1Update, which sets
 * every action's and button's enabled state. Saving validates with ProjectListProblem, writes
 * changes against FLoaded, gives new rows their returned keys and makes the saved rows the new
 * FLoaded.
 */
#include "weather/ui/frmWeatherProject.h"

#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "weather/ui/WeatherMessage.h"

#include <QAction>
#include <QEvent>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyledItemDelegate>
#include <QTableWidget>

#include <functional>

namespace {

constexpr int kTopHeight = 43;
constexpr int kIndicatorWidth = 18;
// Design widths of code, name and place; the columns share the list's width in this ratio.
constexpr int kColumnWidths[3] = {108, 179, 185};
const QColor kSkyBlue(166, 202, 240);

// Reports when editing of a cell starts and when its new value is taken.
class ProjectCellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Both hooks are optional and receive the index of the cell being edited.
    std::function<void(const QModelIndex &)> editing;
    std::function<void(const QModelIndex &)> edited;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        // Runs as the editor is created, before the user changes anything, so the hook still sees
        // the old value.
        if (editing)
            editing(index);
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model,
                      const QModelIndex &index) const override
    {
        // Runs after the model already holds the new value.
        QStyledItemDelegate::setModelData(editor, model, index);
        if (edited)
            edited(index);
    }
};

// The row indicator: an 18-wide strip that marks the focused row with a small triangle.
class RowIndicator : public QHeaderView
{
public:
    explicit RowIndicator(QTableWidget *table)
        : QHeaderView(Qt::Vertical, table)
        , m_table(table)
    {
        setFixedWidth(kIndicatorWidth);
        setSectionsClickable(true);
        // With highlighting off, the strip does not mark the row by itself; the triangle is the
        // only mark.
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.rect = rect;
        option.section = logicalIndex;
        // The section's number is dropped so that only the triangle shows.
        option.text.clear();
        style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
        // Follows the table's current row; the currentCellChanged connection repaints the strip so
        // the triangle moves with it.
        if (m_table->currentRow() != logicalIndex)
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette().color(QPalette::WindowText));
        const QPointF c = QRectF(rect).center();
        // A right-pointing triangle 6 wide and 10 high, centred in the section.
        painter->drawPolygon(
            QPolygonF {{c.x() - 3, c.y() - 5}, {c.x() + 3, c.y()}, {c.x() - 3, c.y() + 5}});
        painter->restore();
    }
    QSize sectionSizeFromContents(int) const override
    {
        // With ResizeToContents on the strip, this sets each row's height: the font's line height
        // plus 6.
        return {kIndicatorWidth, fontMetrics().height() + 6};
    }

private:
    QTableWidget *m_table;
};

QString cellText(const QTableWidget *table, int row, int col)
{
    const QTableWidgetItem *item = table->item(row, col);
    // A cell without an item reads as empty text.
    return item ? item->text() : QString();
}

} // namespace

TfrmWeatherProject::TfrmWeatherProject(QWidget *AOwner)
    : QDialog(AOwner)
{
    setObjectName(QStringLiteral("frmWeatherProject"));
    setWindowTitle(QStringLiteral("项目工程管理"));
    resize(476, 303);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    auto makeButton = [this](const char *name, const QString &text) {
        auto *button = new QPushButton(text, pnlTop);
        button->setObjectName(QLatin1String(name));
        button->resize(70, 25);
        // Not auto-default, so Enter does not press one of these buttons.
        button->setAutoDefault(false);
        return button;
    };
    btnAdd = makeButton("btnAdd", QStringLiteral("新增"));
    btnDelete = makeButton("btnDelete", QStringLiteral("删除"));
    btnSave = makeButton("btnSave", QStringLiteral("保存"));
    btn2 = makeButton("btn2", QStringLiteral("关闭"));

    auto makeAction
        = [this](const char *name, const QString &text, void (TfrmWeatherProject::*handler)()) {
              auto *action = new QAction(text, this);
              action->setObjectName(QLatin1String(name));
              // The handler and actlst1Update are guarded separately, so enabled states are
              // refreshed even when the handler raises.
              connect(action, &QAction::triggered, this, [this, handler] {
                  guarded(this, [this, handler] { (this->*handler)(); });
                  guarded(this, [this] { actlst1Update(); });
              });
              return action;
          };
    actAdd = makeAction("actAdd", QStringLiteral("新增"), &TfrmWeatherProject::actAddExecute);
    actDelete
        = makeAction("actDelete", QStringLiteral("删除"), &TfrmWeatherProject::actDeleteExecute);
    actSave = makeAction("actSave", QStringLiteral("保存"), &TfrmWeatherProject::actSaveExecute);
    // Buttons trigger the actions, so a click and the action share one handler and one refresh.
    connect(btnAdd, &QPushButton::clicked, actAdd, &QAction::trigger);
    connect(btnDelete, &QPushButton::clicked, actDelete, &QAction::trigger);
    connect(btnSave, &QPushButton::clicked, actSave, &QAction::trigger);
    connect(btn2, &QPushButton::clicked, this, [this] { guarded(this, [this] { btn2Click(); }); });

    lstProject = new QTableWidget(0, 4, this);
    lstProject->setObjectName(QStringLiteral("lstProject"));
    lstProject->setAccessibleName(QStringLiteral("项目列表"));
    lstProject->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("项目编码"),
                                           QStringLiteral("项目名称"), QStringLiteral("项目地点")});
    // Holds the database key; hidden from the user and read back by Rows.
    lstProject->setColumnHidden(ColID, true);
    lstProject->setVerticalHeader(new RowIndicator(lstProject));
    lstProject->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    QHeaderView *header = lstProject->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignCenter);
    header->setSectionsClickable(false);
    header->setSectionResizeMode(QHeaderView::Fixed);
    lstProject->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstProject->setFrameShape(QFrame::NoFrame);
    lstProject->setWordWrap(true);
    lstProject->setShowGrid(true);
    lstProject->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: %1; }").arg(kSkyBlue.name()));
    lstProject->setSelectionMode(QAbstractItemView::SingleSelection);
    lstProject->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Typing any key starts editing, as do a double click, the platform's edit key and a click on
    // the already selected cell.
    lstProject->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                | QAbstractItemView::AnyKeyPressed
                                | QAbstractItemView::SelectedClicked);
    // Tab moves focus out of the table instead of between its cells.
    lstProject->setTabKeyNavigation(false);
    auto *delegate = new ProjectCellDelegate(lstProject);
    // The old value is recorded when editing starts; after the new value is set, the change check
    // and the enabled states run together.
    delegate->editing
        = [this](const QModelIndex &index) { guarded(this, [&] { lstProjectEditing(index); }); };
    delegate->edited = [this](const QModelIndex &index) {
        guarded(this, [&] {
            lstProjectEdited(index);
            actlst1Update();
        });
    };
    lstProject->setItemDelegate(delegate);
    // Viewport resizes reach eventFilter, which fits the columns again.
    lstProject->viewport()->installEventFilter(this);
    connect(lstProject, &QTableWidget::currentCellChanged, this,
            [this] { lstProject->verticalHeader()->viewport()->update(); });

    setTabOrder(btnAdd, btnDelete);
    setTabOrder(btnDelete, btnSave);
    setTabOrder(btnSave, btn2);
    setTabOrder(btn2, lstProject);
    // Initial enabled states: with no rows yet, delete and save start disabled.
    actlst1Update();
}

void TfrmWeatherProject::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    pnlTop->setGeometry(0, 0, width(), kTopHeight);
    // The buttons keep their distance from the right edge.
    const int right = width() - 476;
    btnAdd->move(160 + right, 9);
    btnDelete->move(236 + right, 9);
    btnSave->move(312 + right, 9);
    btn2->move(388 + right, 9);
    lstProject->setGeometry(0, kTopHeight, width(), height() - kTopHeight);
}

void TfrmWeatherProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - frameGeometry().center() + pos());
    // The viewport has its real size once shown, so the columns are fitted here as well as on
    // resize.
    fitColumns();
}

bool TfrmWeatherProject::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstProject->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, event);
}

void TfrmWeatherProject::fitColumns()
{
    const int available = lstProject->viewport()->width();
    const int total = kColumnWidths[0] + kColumnWidths[1] + kColumnWidths[2];
    int used = 0;
    for (int i = 0; i < 2; ++i) {
        // Example: a 458-wide viewport and the total 472 give code 458*108/472 = 104 and name
        // 458*179/472 = 173. Place takes the rest, 181, so truncation leaves no gap, and it is
        // never narrower than 20.
        const int width = available * kColumnWidths[i] / total;
        lstProject->setColumnWidth(ColNo + i, width);
        used += width;
    }
    lstProject->setColumnWidth(ColPlace, std::max(available - used, 20));
}

QList<TProjectRow> TfrmWeatherProject::Rows() const
{
    QList<TProjectRow> rows;
    for (int r = 0; r < lstProject->rowCount(); ++r) {
        // One entry per table row in table order, so an index into Rows() is also a table row.
        rows.append({cellText(lstProject, r, ColID), cellText(lstProject, r, ColNo),
                     cellText(lstProject, r, ColName), cellText(lstProject, r, ColPlace)});
    }
    return rows;
}

void TfrmWeatherProject::appendRow(const TProjectRow &row)
{
    const int r = lstProject->rowCount();
    lstProject->insertRow(r);
    auto *id = new QTableWidgetItem(row.id);
    // The ID cell cannot be edited; a new row's ID stays empty until SaveProjects fills it.
    id->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    lstProject->setItem(r, ColID, id);
    lstProject->setItem(r, ColNo, new QTableWidgetItem(row.no));
    lstProject->setItem(r, ColName, new QTableWidgetItem(row.name));
    lstProject->setItem(r, ColPlace, new QTableWidgetItem(row.place));
}

void TfrmWeatherProject::InitData()
{
    const QList<TProjectRow> rows = ReadProjectTable(FConnection);
    // Kept as the stored state that SaveChangedProjects compares the rows against.
    FLoaded = rows;
    // Painted once, when every row is in.
    lstProject->setUpdatesEnabled(false);
    lstProject->setRowCount(0);
    for (const TProjectRow &row : rows)
        appendRow(row);
    // Makes the first row's code cell current, which also puts the indicator on it.
    if (!rows.isEmpty())
        lstProject->setCurrentCell(0, ColNo);
    lstProject->setUpdatesEnabled(true);
    actlst1Update();
}

void TfrmWeatherProject::actAddExecute()
{
    // Only one unsaved new row at a time: adding stays blocked until the row is deleted or saved.
    if (FbAddMode)
        return;
    FbAddMode = true;
    // The empty row does not set FIsModify, so save stays disabled until some cell's text changes.
    appendRow({});
    const int row = lstProject->rowCount() - 1;
    lstProject->setCurrentCell(row, ColNo);
    lstProject->scrollToItem(lstProject->item(row, ColNo));
    lstProject->setFocus();
}

void TfrmWeatherProject::actDeleteExecute()
{
    const int row = lstProject->currentRow();
    if (row < 0)
        return;
    if (AskQuestion(QStringLiteral("是否确认删除该项目?"), false, 1) != Answer::Yes)
        return;
    // A key of 0 marks a row that SaveProjects has not yet given a key, so such a row is only
    // removed from the table.
    const int key = Rows().at(row).key();
    // The database first: a deletion that fails keeps its row and is reported.
    if (key != 0) {
        // The optional hook runs before the database deletion.
        if (FBeforeDelete)
            FBeforeDelete();
        // If this raises, the exception skips removeRow and the row stays in the table.
        DeleteProjectWithRecords(FConnection, key);
    }
    lstProject->removeRow(row);
    // Adding is allowed again after any deletion.
    FbAddMode = false;
}

void TfrmWeatherProject::actSaveExecute()
{
    // The rows are validated even when nothing changed; they are written only when an edit changed
    // some text.
    if (CheckProjects() && FIsModify)
        SaveProjects();
}

void TfrmWeatherProject::lstProjectEditing(const QModelIndex &index)
{
    // EditRole is what the editor shows, so lstProjectEdited compares values of the same form.
    FBeforeEditText = index.data(Qt::EditRole);
}

void TfrmWeatherProject::lstProjectEdited(const QModelIndex &index)
{
    if (lstProject->currentRow() < 0)
        return;
    FEditText = index.data(Qt::EditRole);
    // Retyping the same text does not mark the list. Example: "A1" edited to "A1" leaves FIsModify
    // as it was.
    if (FEditText.toString() != FBeforeEditText.toString())
        FIsModify = true;
}

void TfrmWeatherProject::actlst1Update()
{
    // Save follows FIsModify, and the buttons copy the actions' states so that a button never
    // disagrees with its action.
    actAdd->setEnabled(!FbAddMode);
    actDelete->setEnabled(lstProject->rowCount() > 0);
    actSave->setEnabled(FIsModify);
    btnAdd->setEnabled(actAdd->isEnabled());
    btnDelete->setEnabled(actDelete->isEnabled());
    btnSave->setEnabled(actSave->isEnabled());
}

void TfrmWeatherProject::btn2Click()
{
    close();
}

void TfrmWeatherProject::reject()
{
    // Escape and the window's close button also end the dialog with Accepted.
    done(QDialog::Accepted);
}

bool TfrmWeatherProject::CheckProjects()
{
    // An empty text means no problem; FsProjectStringList is passed in for ProjectListProblem to
    // fill.
    const QString problem = ProjectListProblem(Rows(), &FsProjectStringList);
    if (problem.isEmpty())
        return true;
    ShowWeatherMessage(this, QStringLiteral("警告"), problem);
    return false;
}

void TfrmWeatherProject::SaveProjects()
{
    QList<TProjectRow> rows = Rows();
    // A blank last row is not written, though it stays in the table; dropping only the last entry
    // keeps the other indices equal to table rows.
    if (!rows.isEmpty() && rows.last().isBlank())
        rows.removeLast();
    // Only the rows changed here are written: another window may have saved the others since.
    // All of them land or none does, so a failed save can simply be repeated.
    if (FBeforeSave)
        FBeforeSave();
    // Returns keys for the rows whose key is 0, used in row order by the loop below.
    const QList<int> keys = SaveChangedProjects(FConnection, rows, FLoaded);
    qsizetype next = 0;
    // Example: row keys 5, 0, 0 with returned keys 12 and 13 give row 1 the ID "12" and row 2 the
    // ID "13", written into the hidden cells.
    for (int r = 0; r < rows.size(); ++r) {
        if (rows[r].key() != 0)
            continue;
        rows[r].id = QString::number(keys.at(next++));
        lstProject->item(r, ColID)->setText(rows[r].id);
        // Once the new row has a key, adding is allowed again.
        FbAddMode = false;
    }
    // The written rows become the baseline for the next save.
    FLoaded = rows;
    ShowWeatherMessage(this, QStringLiteral("提示"), QStringLiteral("保存成功!"));
}
