#include "weather/ui/FrameWeatherGlassfrme.h"

#include "core/DataFolder.h"
#include "platform/core/AppError.h"
#include "report/CellControl.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/MenuButton.h"
#include "shell/UiFont.h"
#include "weather/log/WeatherBackup.h"
#include "weather/log/WeatherServer.h"
#include "weather/ui/WeatherCalendarGrid.h"
#include "weather/ui/WeatherStatisticsSheet.h"
#include "weather/ui/YearListModel.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/log/WeatherReader.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kTeal(0, 128, 128);
const QColor kGreen(0, 128, 0);
constexpr int kTopHeight = 33;
constexpr int kSplitterHeight = 3;
constexpr int kBottomHeight = 206;
constexpr int kMonthListWidth = 65;
// Text of the top bar's labels and of the month list, in pixels.
constexpr int kSmallTextPixels = 12;

// Month list cells: teal text on white; the focused row white on green.
class MonthListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
        const bool focused = view && view->currentIndex().row() == index.row();
        painter->save();
        painter->fillRect(option.rect, focused ? kGreen : option.palette.color(QPalette::Base));
        painter->setPen(focused ? QColor(Qt::white) : kTeal);
        painter->setFont(option.font);
        painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
        painter->restore();
    }
};

} // namespace

TFrameWeatherGlassfrme::TFrameWeatherGlassfrme(QWidget *parent, std::function<QDate()> today)
    : ShellPage(parent)
    , FToday(today ? std::move(today) : [] { return QDate::currentDate(); })
{
    setObjectName(QStringLiteral("FrameWeatherGlassfrme"));
    const QString id = QString::number(quintptr(this), 16);
    FUnicon1Name = QStringLiteral("Unicon1@") + id;
    FUniconTempName = QStringLiteral("UniconTemp@") + id;
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FUnicon1Name);
    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FUniconTempName);
    FReader = std::make_unique<TWeatherReader>(FUnicon1Name);
    FBackups = std::make_unique<TWeatherBackups>(PerUserDataFolder() + QStringLiteral("Backup"));
    createControls();
    // The empty statistics table needs no data: it is built with the page, which the main
    // window does when the program is idle, so the first opening only fills it.
    InItCellData();
}

TFrameWeatherGlassfrme::~TFrameWeatherGlassfrme()
{
    FReader.reset();
    for (const QString &name : {FUnicon1Name, FUniconTempName}) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void TFrameWeatherGlassfrme::SetBackupFolder(const QString &folder)
{
    FBackups = std::make_unique<TWeatherBackups>(folder);
}

void TFrameWeatherGlassfrme::BackUpOncePerDay()
{
    if (!Unicon1().isOpen())
        return;
    try {
        FBackups->backUpOncePerDay(Unicon1());
    } catch (const AppError &e) {
        qWarning("weather log: the day's backup failed: %s", qUtf8Printable(e.message()));
    }
}

QSqlDatabase TFrameWeatherGlassfrme::Unicon1() const
{
    return QSqlDatabase::database(FUnicon1Name, false);
}

QSqlDatabase TFrameWeatherGlassfrme::UniconTemp() const
{
    return QSqlDatabase::database(FUniconTempName, false);
}

// ---- controls ------------------------------------------------------------------------------

void TFrameWeatherGlassfrme::createControls()
{
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
    resize(825, 447);

    pnlTop = new QWidget(this);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    lblYear = new QLabel(QStringLiteral("年度"), pnlTop);
    lblYear->setObjectName(QStringLiteral("lblYear"));
    lblYear->move(17, 9);
    cbbYear = new QComboBox(pnlTop);
    cbbYear->setObjectName(QStringLiteral("cbbYear"));
    cbbYear->setGeometry(48, 5, 86, 23);
    cbbYear->setAccessibleName(QStringLiteral("年度"));
    // The years are made as the box shows them, and its width is fixed: nothing measures or
    // stores every year of a wide span.
    FYearItems = new TYearListModel(cbbYear);
    cbbYear->setModel(FYearItems);
    cbbYear->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbbYear->setMinimumContentsLength(4);
    lblYear->setBuddy(cbbYear);
    lblProjectName = new QLabel(QStringLiteral("项目名称"), pnlTop);
    lblProjectName->setObjectName(QStringLiteral("lblProjectName"));
    // The labels are given 55 pixels before their boxes: the window's 14-pixel text would
    // touch the project box.
    lblYear->setFont(UiFont(kSmallTextPixels));
    lblProjectName->setFont(UiFont(kSmallTextPixels));
    lblProjectName->move(158, 9);
    lblYear->adjustSize();
    lblProjectName->adjustSize();
    cbbProjectName = new QComboBox(pnlTop);
    cbbProjectName->setObjectName(QStringLiteral("cbbProjectName"));
    cbbProjectName->setGeometry(213, 5, 159, 23);
    cbbProjectName->setAccessibleName(QStringLiteral("项目名称"));
    lblProjectName->setBuddy(cbbProjectName);
    btn1 = new QPushButton(QStringLiteral("记录天气"), pnlTop);
    btn1->setObjectName(QStringLiteral("btn1"));
    btn1->resize(75, 25);
    auto *menuButton = new TMenuButton(QStringLiteral("菜单"), pnlTop);
    btn2 = menuButton;
    btn2->setObjectName(QStringLiteral("btn2"));
    btn2->resize(75, 25);

    pm1 = new QMenu(this);
    pm1->setObjectName(QStringLiteral("pm1"));
    pm1->setTitle(QStringLiteral("菜单"));
    pm1->setAccessibleName(QStringLiteral("菜单"));
    // On the accessibility bus as the button's menu.
    menuButton->setPopupMenu(pm1);
    auto addEntry
        = [this](const char *name, const QString &text, void (TFrameWeatherGlassfrme::*handler)()) {
              QAction *action = pm1->addAction(text);
              action->setObjectName(QLatin1String(name));
              connect(action, &QAction::triggered, this, [this, handler] { userAction(handler); });
              return action;
          };
    N1 = addEntry("N1", QStringLiteral("项目工程管理"), &TFrameWeatherGlassfrme::N1Click);
    pm1->addSeparator();
    N4 = addEntry("N4", QStringLiteral("导出晴雨表"), &TFrameWeatherGlassfrme::N4Click);
    N5 = addEntry("N5", QStringLiteral("导入晴雨表"), &TFrameWeatherGlassfrme::N5Click);
    pm1->addSeparator();
    N7 = addEntry("N7", QStringLiteral("打印晴雨表"), &TFrameWeatherGlassfrme::N7Click);
    N8 = addEntry("N8", QStringLiteral("打印晴雨表和统计表"), &TFrameWeatherGlassfrme::N8Click);
    pm1->addSeparator();
    N9 = addEntry("N9", QStringLiteral("从备份恢复…"), &TFrameWeatherGlassfrme::N9Click);

    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setHandleWidth(kSplitterHeight);
    spl1->setChildrenCollapsible(false);

    pnlMiddle = new QWidget(spl1);
    pnlMiddle->setObjectName(QStringLiteral("pnlMiddle"));
    auto *middle = new QHBoxLayout(pnlMiddle);
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);

    lstMonth = new QTableWidget(12, 2, pnlMiddle);
    lstMonth->setObjectName(QStringLiteral("lstMonth"));
    lstMonth->setAccessibleName(QStringLiteral("月份"));
    lstMonth->setFixedWidth(kMonthListWidth);
    // Twelve rows share the middle's height (about 18 pixels each): "十二月" in the window's
    // 14-pixel text would be cut at the bottom.
    lstMonth->setFont(UiFont(kSmallTextPixels));
    lstMonth->setHorizontalHeaderLabels({QStringLiteral("月份"), QStringLiteral("ID")});
    lstMonth->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    lstMonth->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    lstMonth->horizontalHeader()->setSectionsClickable(false);
    lstMonth->setColumnHidden(1, true);
    lstMonth->verticalHeader()->hide();
    lstMonth->verticalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    lstMonth->verticalHeader()->setMinimumSectionSize(1);
    lstMonth->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstMonth->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstMonth->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstMonth->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMonth->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstMonth->setShowGrid(true);
    lstMonth->setTabKeyNavigation(false);
    lstMonth->setItemDelegate(new MonthListDelegate(lstMonth));
    for (int m = 0; m < 12; ++m) {
        auto *name = new QTableWidgetItem(WeatherStatisticsSheet::monthName(m + 1));
        name->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        lstMonth->setItem(m, 0, name);
        auto *id = new QTableWidgetItem;
        id->setData(Qt::DisplayRole, m + 1);
        id->setFlags(Qt::ItemIsEnabled);
        lstMonth->setItem(m, 1, id);
    }
    middle->addWidget(lstMonth);

    StringGrid1 = new TWeatherCalendarGrid(pnlMiddle);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setPalette(white);
    StringGrid1->installEventFilter(this);
    middle->addWidget(StringGrid1, 1);

    pnlBottom = new QWidget(spl1);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottom = new QVBoxLayout(pnlBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    grpStatistics = new QGroupBox(QStringLiteral("全年天气统计"), pnlBottom);
    grpStatistics->setObjectName(QStringLiteral("grpStatistics"));
    auto *box = new QVBoxLayout(grpStatistics);
    box->setContentsMargins(2, 2, 2, 2);
    Cell1 = new TCellControl(grpStatistics);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    Cell1->setAccessibleName(QStringLiteral("全年天气统计"));
    Cell1->setFrameShape(QFrame::NoFrame);
    box->addWidget(Cell1);
    bottom->addWidget(grpStatistics);
    spl1->addWidget(pnlMiddle);
    spl1->addWidget(pnlBottom);
    spl1->setStretchFactor(0, 1);
    spl1->setStretchFactor(1, 0);
    connect(spl1, &QSplitter::splitterMoved, this, [this] { FSplitterMoved = true; });

    connect(cbbYear, &QComboBox::currentIndexChanged, this,
            [this] { userAction(&TFrameWeatherGlassfrme::cbbYearPropertiesChange); });
    connect(cbbProjectName, &QComboBox::currentIndexChanged, this,
            [this] { userAction(&TFrameWeatherGlassfrme::cbbProjectNamePropertiesChange); });
    connect(lstMonth->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { userAction(&TFrameWeatherGlassfrme::lstMonthFocusedNodeChanged); });
    connect(StringGrid1, &TWeatherCalendarGrid::selectCell, this,
            [this](int row, int col) { guarded(this, [&] { StringGrid1SelectCell(row, col); }); });
    connect(StringGrid1, &TWeatherCalendarGrid::activated, this,
            [this] { userAction(&TFrameWeatherGlassfrme::StringGrid1DblClick); });
    connect(btn1, &QPushButton::clicked, this,
            [this] { userAction(&TFrameWeatherGlassfrme::btn1Click); });
    connect(btn2, &QPushButton::clicked, this,
            [this] { userAction(&TFrameWeatherGlassfrme::btn2Click); });

    placeTopBarButtons();
    placeSplitter();
}

void TFrameWeatherGlassfrme::placeTopBarButtons()
{
    pnlTop->setGeometry(0, 0, width(), kTopHeight);
    btn2->move(width() - 8 - btn2->width(), 4);
    btn1->move(btn2->x() - 6 - btn1->width(), 4);
}

void TFrameWeatherGlassfrme::placeSplitter()
{
    spl1->setGeometry(0, kTopHeight, width(), std::max(0, height() - kTopHeight));
    if (!FSplitterMoved) {
        const int middle = std::max(0, height() - kTopHeight - kSplitterHeight - kBottomHeight);
        spl1->setSizes({middle, kBottomHeight});
    }
}

void TFrameWeatherGlassfrme::resizeEvent(QResizeEvent *event)
{
    ShellPage::resizeEvent(event);
    placeTopBarButtons();
    placeSplitter();
}

bool TFrameWeatherGlassfrme::eventFilter(QObject *watched, QEvent *event)
{
    // The calendar keeps filling its area when the page or the splitter changes its size.
    if (watched == StringGrid1 && event->type() == QEvent::Resize && FInitialised && !FbFirstInit
        && FYear > 0 && FMonth > 0)
        guarded(this, [this] { LayoutGrid(true); });
    return ShellPage::eventFilter(watched, event);
}

// ---- error handling ------------------------------------------------------------------------

void TFrameWeatherGlassfrme::step(const std::function<void()> &action)
{
    try {
        action();
    } catch (...) {
        if (!FPendingError)
            FPendingError = std::current_exception();
    }
}

void TFrameWeatherGlassfrme::operation(const std::function<void()> &body)
{
    const bool outermost = FOperationDepth == 0;
    if (outermost)
        FPendingError = nullptr;
    ++FOperationDepth;
    step(body);
    --FOperationDepth;
    if (outermost) {
        if (std::exception_ptr error = std::exchange(FPendingError, nullptr))
            std::rethrow_exception(error);
    }
}

void TFrameWeatherGlassfrme::userAction(void (TFrameWeatherGlassfrme::*handler)())
{
    guarded(this, [this, handler] { (this->*handler)(); });
}

void TFrameWeatherGlassfrme::ShowConnectionFailure(const QString &reason)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("系统提示"),
                    QStringLiteral("数据库联接失败!"), QMessageBox::Ok, window());
    // Why, where a server log gives a reason the user can act on (address, login, network).
    if (!reason.isEmpty() && !WeatherServerSetting().isEmpty())
        box.setInformativeText(reason);
    box.setObjectName(QStringLiteral("dlgConnectionFailed"));
    box.exec();
}

// ---- initialisation ------------------------------------------------------------------------

namespace {

// Where the export dialogs start.
void MakeExportFolder()
{
    QDir().mkpath(ProgramPath(QStringLiteral("System/Weather/晴雨表导出工程")));
}

} // namespace

void TFrameWeatherGlassfrme::InitData()
{
    if (FInitialised)
        return;
    FInitialised = true;
    bool connectionFailed = false;
    try {
        operation([&] {
            // Before the first opening only PrepareWhenIdle opens the log (and did the rest).
            const bool prepared = Unicon1().isOpen();
            if (!prepared)
                step([] { MakeExportFolder(); });
            // The SQLite log, or the team's server when WeatherServer names one; an SQLite
            // log is usually open already (PrepareWhenIdle).
            QString reason;
            bool connected = prepared;
            // The reads made when idle hold while nothing was written since (a version read on
            // another connection says nothing about this one).
            const auto unchangedSinceIdle = [this] {
                try {
                    return *FPreparedLogVersion == SqliteLogVersion(Unicon1());
                } catch (const AppError &) {
                    return false; // read again, and any fault is told there
                }
            };
            FIdleReadsHold = connected && FPreparedLogVersion && unchangedSinceIdle();
            FPreparedLogVersion.reset();
            const auto idleReadsUsed = qScopeGuard([this] {
                FIdleReadsHold = false;
                FPreparedCounts.reset();
            });
            if (!connected) {
                FReader->reset();
                connected = ConnectWeatherLog(
                    FUnicon1Name, ProgramPath(QStringLiteral("System/Weather/Qyb.db")), &reason);
                if (connected)
                    EnsureWeatherIndex(Unicon1());
            }
            if (!connected) {
                connectionFailed = true;
                ShowConnectionFailure(reason);
            }
            // Dates go to the database as yyyy-MM-dd text (WeatherDateText), whatever the
            // locale: nothing process-wide to set.
            const QDate today = FToday();
            FYear = today.year();
            FMonth = FCurrentMonth = today.month();
            StringGrid1->cells.clear();
            FsMonthWeekList.clear();
            FbFirstInit = true;
            {
                // A row focused before the page was ready must not hide the first month change.
                const QSignalBlocker block(lstMonth->selectionModel());
                lstMonth->setCurrentIndex(QModelIndex());
            }
            step([this] { AddComboBoxData(); });
            step([this] { SetMonthLocaleFocus(QString::number(FMonth)); });
            FbFirstInit = false;
            step([this] { CountCellData(); });
        });
    } catch (...) {
        // Without a database every statement fails; the connection message said it once.
        if (!connectionFailed)
            throw;
    }
}

void TFrameWeatherGlassfrme::PrepareWhenIdle()
{
    if (FInitialised || Unicon1().isOpen() || !WeatherServerSetting().isEmpty())
        return;
    FReader->reset();
    if (!ConnectSqliteFile(FUnicon1Name, ProgramPath(QStringLiteral("System/Weather/Qyb.db"))))
        return;
    try {
        EnsureWeatherIndex(Unicon1());
        FReader->prepare();
        MakeExportFolder();
        FPreparedYearSpan = ReadYearSpan();
        // The boxes as the log has them now. The opening reads the list again only when the
        // log was written since (the version is taken first, so a write during the reading
        // counts as one after it), and redoes the box only when the list changed.
        SetYearRange(*FPreparedYearSpan);
        FPreparedLogVersion = SqliteLogVersion(Unicon1());
        FillProjectBox(FReader->projects());
        // The opening shows the first project in this year: its counts too.
        if (cbbProjectName->count() > 0) {
            const int projectId = cbbProjectName->itemData(0).toInt();
            const int year = FToday().year();
            FPreparedCounts = PreparedCounts {projectId, year, FReader->yearCounts(projectId, year)};
        }
    } catch (const AppError &) {
        // InitData opens it again and says what is wrong.
        FPreparedLogVersion.reset();
        FPreparedCounts.reset();
        FReader->reset();
        Unicon1().close();
    }
}

void TFrameWeatherGlassfrme::FreeMonthWeekList()
{
    FsMonthWeekList.clear();
}

int TFrameWeatherGlassfrme::ReadYearSpan() const
{
    const QString file = SettingsFilePath();
    if (!QFileInfo(file).isFile())
        return 5;
    const QVariant value
        = ReadSettingsValue(file, QStringLiteral("Year"), QStringLiteral("YearSpan"), 5);
    bool ok = false;
    const int span = value.toString().trimmed().toInt(&ok);
    if (!ok)
        return 5;
    // Years outside 1 ... 9999 have no calendar: a larger span adds nothing, and any negative
    // span leaves the box empty.
    return std::clamp(span, -1, 9999);
}

void TFrameWeatherGlassfrme::SetYearRange(int span)
{
    // Years outside 1 ... 9999 have no calendar. The box is refilled without a change of its
    // own: the selection of a year afterwards is the change.
    const int thisYear = FToday().year();
    const QSignalBlocker block(cbbYear);
    FYearItems->setRange(std::max(thisYear - span, 1), std::min(thisYear + span, 9999));
    cbbYear->setCurrentIndex(-1);
}

void TFrameWeatherGlassfrme::FillProjectBox(const QList<TProjectItem> &projects)
{
    // The box may hold these projects already (filled ahead, when idle): nothing to redo.
    bool same = cbbProjectName->count() == projects.size();
    for (qsizetype i = 0; same && i < projects.size(); ++i) {
        same = cbbProjectName->itemText(int(i)) == projects[i].name
            && cbbProjectName->itemData(int(i)).toInt() == projects[i].id;
    }
    const QSignalBlocker block(cbbProjectName);
    if (!same) {
        cbbProjectName->clear();
        // All rows in one insertion: the box reacts once, not once per project.
        QList<QStandardItem *> rows;
        rows.reserve(projects.size());
        for (const TProjectItem &p : projects) {
            auto *item = new QStandardItem(p.name);
            item->setData(p.id, Qt::UserRole);
            rows.append(item);
        }
        if (auto *items = qobject_cast<QStandardItemModel *>(cbbProjectName->model())) {
            items->invisibleRootItem()->appendRows(rows);
        } else {
            for (QStandardItem *item : std::as_const(rows)) {
                cbbProjectName->addItem(item->text(), item->data(Qt::UserRole));
                delete item;
            }
        }
    }
    cbbProjectName->setCurrentIndex(-1);
}

void TFrameWeatherGlassfrme::AddComboBoxData()
{
    operation([&] {
        // The span read when the log was opened ahead serves the first filling.
        const int span = FPreparedYearSpan ? *std::exchange(FPreparedYearSpan, std::nullopt)
                                           : ReadYearSpan();
        SetYearRange(span);
        // Filled when idle from the log as it still is: nothing to read again.
        if (!FIdleReadsHold) {
            QList<TProjectItem> projects;
            step([&] { projects = FReader->projects(); });
            FillProjectBox(projects);
        }
        if (cbbProjectName->count() > 0) {
            cbbProjectName->setCurrentIndex(0);
        } else if (!FbFirstInit) {
            // The last project is gone: show none rather than the removed one's weather.
            FCurrProjectID = 0;
            ShowProject();
        }
        const int yearIndex = FYearItems->rowOfYear(FToday().year());
        if (yearIndex >= 0)
            cbbYear->setCurrentIndex(yearIndex);
    });
}

void TFrameWeatherGlassfrme::SetMonthLocaleFocus(const QString &month)
{
    int found = -1;
    for (int r = 0; r < lstMonth->rowCount(); ++r) {
        const QTableWidgetItem *id = lstMonth->item(r, 1);
        if (id && id->text().compare(month, Qt::CaseInsensitive) == 0)
            found = r;
    }
    if (found >= 0)
        lstMonth->setCurrentCell(found, 0);
    else
        lstMonth->setCurrentIndex(QModelIndex());
}

void TFrameWeatherGlassfrme::WriteWeekInfoToRecord()
{
    FsMonthWeekList = MonthWeeksOfYear(FYear);
}

// ---- calendar ------------------------------------------------------------------------------

void TFrameWeatherGlassfrme::LayoutGrid(bool afterMonthChange)
{
    const TWeekRows weeks = CalcWeeks(FYear, FMonth);
    FStartWeek = weeks.first;
    FEndWeek = weeks.last;
    const int n = FEndWeek - FStartWeek + 1;
    StringGrid1->setRowCount(n + 1);
    const TGridLayout layout
        = CalcGridLayout(StringGrid1->width(), StringGrid1->height(), n, afterMonthChange);
    StringGrid1->setColWidth(0, layout.weekColumnWidth);
    FDayWidth = layout.dayWidth;
    for (int c = 1; c < TWeatherCalendarGrid::ColCount; ++c)
        StringGrid1->setColWidth(c, FDayWidth);
    FDayHeight = layout.dayHeight;
    for (int r = 0; r < layout.rowHeights.size(); ++r)
        StringGrid1->setRowHeight(r, layout.rowHeights[r]);
}

void TFrameWeatherGlassfrme::GetCurrentMonthWeatherData()
{
    operation([&] {
        FMonthWeather.clear();
        FMonthWeather = FReader->monthWeather(FCurrProjectID, FYear, FMonth);
    });
}

void TFrameWeatherGlassfrme::RepaintGrid()
{
    StringGrid1->setMonthWeather(FMonthWeather);
    StringGrid1->setSelectedDay(FSeleteDay);
    const auto week = FsMonthWeekList.constFind(QString::number(FMonth));
    StringGrid1->setWeekNumbers(week != FsMonthWeekList.cend() ? std::optional(*week)
                                                               : std::nullopt);
    StringGrid1->update();
}

void TFrameWeatherGlassfrme::SelectStoredCell()
{
    const int row = StringGrid1->row(), col = StringGrid1->col();
    // Row first, then column, each move running the selection rule.
    StringGrid1->setRow(FSelectRow);
    StringGrid1->setCol(FSelectCol);
    // Not moved: the rule still holds for the day now in that cell.
    if (StringGrid1->row() == row && StringGrid1->col() == col)
        StringGrid1SelectCell(row, col);
}

void TFrameWeatherGlassfrme::ShowProject()
{
    step([this] { GetCurrentMonthWeatherData(); });
    StringGrid1->cells.iYear = FYear;
    StringGrid1->cells.iMonth = FMonth;
    StringGrid1->cells.Init();
    RepaintGrid();
    step([this] { CountCellData(); });
    SelectStoredCell();
}

void TFrameWeatherGlassfrme::lstMonthFocusedNodeChanged()
{
    operation([&] {
        const int row = lstMonth->currentRow();
        if (row < 0)
            return;
        const QTableWidgetItem *id = lstMonth->item(row, 1);
        bool ok = false;
        int month = id ? id->text().toInt(&ok) : 0;
        if (!ok)
            month = 1;
        FSeleteDay = month == FCurrentMonth ? FToday().day() : 1;
        FMonth = month;
        StringGrid1->cells.iYear = FYear;
        StringGrid1->cells.iMonth = FMonth;
        LayoutGrid(true);
        const TGridCell cell = SelectedCellForDay(FYear, FMonth, FSeleteDay);
        FSelectRow = cell.row;
        FSelectCol = cell.col;
        step([this] { GetCurrentMonthWeatherData(); });
        StringGrid1->cells.Init();
        RepaintGrid();
        SelectStoredCell();
    });
}

void TFrameWeatherGlassfrme::cbbYearPropertiesChange()
{
    operation([&] {
        if (FbFirstInit) {
            WriteWeekInfoToRecord();
            return;
        }
        if (cbbYear->currentIndex() < 0)
            return;
        FYear = cbbYear->currentText().toInt();
        if (FYear != FToday().year())
            FSeleteDay = 1;
        step([this] { GetCurrentMonthWeatherData(); });
        StringGrid1->cells.iYear = FYear;
        StringGrid1->cells.iMonth = FMonth;
        LayoutGrid(false);
        StringGrid1->cells.Init();
        WriteWeekInfoToRecord();
        RepaintGrid();
        step([this] { CountCellData(); });
        SelectStoredCell();
    });
}

void TFrameWeatherGlassfrme::cbbProjectNamePropertiesChange()
{
    operation([&] {
        const int index = cbbProjectName->currentIndex();
        if (index < 0)
            return;
        FCurrProjectID = cbbProjectName->itemData(index).toInt();
        if (FbFirstInit)
            return;
        ShowProject();
    });
}

void TFrameWeatherGlassfrme::StringGrid1SelectCell(int row, int col)
{
    const int day = StringGrid1->cells.dayAt(row, col);
    if (day == -1) {
        FCanRecord = false;
    } else {
        FCanRecord = true;
        FSeleteDay = day;
    }
    RepaintGrid();
}

void TFrameWeatherGlassfrme::StringGrid1DblClick()
{
    btn1Click();
}

// ---- statistics table ----------------------------------------------------------------------

// The table is built on the control's sheet model directly, and the control lays itself out
// once at the end: each operation of the control would lay it out again.
void TFrameWeatherGlassfrme::InItCellData()
{
    WeatherStatisticsSheet::build(Cell1->model(), [](int code) {
        return ProgramPath(QStringLiteral("System/Weather/pic/%1.bmp").arg(ChangeToWeather(code)));
    });
    Cell1->modelChanged();
}

void TFrameWeatherGlassfrme::SetBestPageWith()
{
    WeatherStatisticsSheet::fitColumns(Cell1->model());
}

void TFrameWeatherGlassfrme::CountCellData()
{
    operation([&] {
        FWeatherRecords.clear();
        if (FIdleReadsHold && FPreparedCounts && FPreparedCounts->projectId == FCurrProjectID
            && FPreparedCounts->year == FYear)
            FWeatherRecords = std::exchange(FPreparedCounts, std::nullopt)->counts;
        else
            step([this] { FWeatherRecords = FReader->yearCounts(FCurrProjectID, FYear); });
        WeatherStatisticsSheet::writeCounts(Cell1->model(), FWeatherRecords);
        Cell1->viewport()->update();
    });
}
