/*
 * Shows one project's year of weather as a sheet in a TCellControl, filled by
 * WeatherPrintSheet::build from what TWeatherYearReader reads, under a bar of four buttons.
 * Execute is the entry point: it creates the window on the stack, sets project, year and mode,
 * builds the sheet, then runs the window modally. Export writes the control's content to a
 * spreadsheet file after asking about an existing one. Preview and printing run with a temporary
 * orientation that withPrintSetup puts back. An AppError raised after a failed preview or print is
 * handled by guarded, not by the caller.
 */
#include "weather/ui/frmWeatherPrint.h"

#include "platform/core/AppError.h"
#include "report/CellControl.h"
#include "shell/GuardedAction.h"
#include "weather/ui/WeatherPrintSheet.h"
#include "weather/log/WeatherYear.h"

#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Design client size; placeButtons keeps each button's distance from the right edge of this 775
// width.
constexpr int kClientWidth = 775;
constexpr int kClientHeight = 463;
constexpr int kTopHeight = 41;
constexpr int kSplitterHeight = 3;
const QSize kButtonSize(75, 25);

} // namespace

TfrmWeatherPrint::TfrmWeatherPrint(const QString &connectionName, QWidget *parent)
    : QDialog(parent)
    , FConnectionName(connectionName)
    , FReader(std::make_unique<TWeatherYearReader>(connectionName))
{
    setObjectName(QStringLiteral("frmWeatherPrint"));
    setWindowTitle(QStringLiteral("打印晴雨表"));
    // An ordinary window with its caption, resizable, opened modally.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(kClientWidth, kClientHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    spl1 = new QSplitter(Qt::Vertical, this);
    spl1->setObjectName(QStringLiteral("spl1"));
    spl1->setHandleWidth(kSplitterHeight);
    // Neither pane can collapse, so the button bar stays at least 41 high.
    spl1->setChildrenCollapsible(false);
    layout->addWidget(spl1);

    pnlTop = new QWidget(spl1);
    pnlTop->setObjectName(QStringLiteral("pnlTop"));
    pnlTop->setMinimumHeight(kTopHeight);
    auto addButton
        = [this](const char *name, const QString &text, void (TfrmWeatherPrint::*handler)()) {
              auto *button = new QPushButton(text, pnlTop);
              button->setObjectName(QLatin1String(name));
              button->resize(kButtonSize);
              // Enter never starts an export or a printout by itself.
              button->setAutoDefault(false);
              // Each click runs its member handler through guarded.
              connect(button, &QPushButton::clicked, this,
                      [this, handler] { guarded(this, [this, handler] { (this->*handler)(); }); });
              return button;
          };
    btn1 = addButton("btn1", QStringLiteral("导出Excel"), &TfrmWeatherPrint::btn1Click);
    btn2 = addButton("btn2", QStringLiteral("打印预览"), &TfrmWeatherPrint::btn2Click);
    btn3 = addButton("btn3", QStringLiteral("打印"), &TfrmWeatherPrint::btn3Click);
    cxButton1 = addButton("cxButton1", QStringLiteral("关闭"), &TfrmWeatherPrint::cxButton1Click);

    Cell1 = new TCellControl(spl1);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    Cell1->setAccessibleName(QStringLiteral("晴雨表"));
    // The sheet is fitted to the paper, wider than the window: days 23 to 31 lie beyond its
    // right edge.
    Cell1->setScrollWhenWider(true);
    spl1->addWidget(pnlTop);
    spl1->addWidget(Cell1);
    // Extra height goes to the sheet, while the bar keeps its size.
    spl1->setStretchFactor(0, 0);
    spl1->setStretchFactor(1, 1);
    spl1->setSizes({kTopHeight, kClientHeight - kTopHeight - kSplitterHeight});
    // Resizes of the bar reach eventFilter, which places the buttons again.
    pnlTop->installEventFilter(this);
    placeButtons();
}

TfrmWeatherPrint::~TfrmWeatherPrint() = default;

void TfrmWeatherPrint::Execute(QWidget *owner, const QString &connectionName, int projectId,
                               const QString &projectName, int year, bool allPrint)
{
    // Parented to the owner's top-level window; it lives on the stack and is destroyed when exec
    // returns.
    TfrmWeatherPrint frm(connectionName, owner ? owner->window() : nullptr);
    frm.FProjectID = projectId;
    frm.FProjectName = projectName;
    frm.FProjectYear = year;
    frm.FAllPrint = allPrint;
    // Centred on the owner's screen, or on the primary screen when there is no owner.
    if (const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        frm.move(screen->availableGeometry().center() - frm.rect().center());
    // Built before exec: if the read or the build raises, the exception leaves Execute and no
    // window appears.
    frm.InitCellData();
    frm.exec();
}

bool TfrmWeatherPrint::eventFilter(QObject *watched, QEvent *event)
{
    // Only the bar's resizes matter here; every event is then passed on unchanged.
    if (watched == pnlTop && event->type() == QEvent::Resize)
        placeButtons();
    return QDialog::eventFilter(watched, event);
}

void TfrmWeatherPrint::placeButtons()
{
    // Anchored to the right at their places in a 775-wide window, centred in a 41-high bar.
    const int right = pnlTop->width();
    // (41 - 25) / 2 = 8. Example: in a window 900 wide, btn1 goes to 900 - (775 - 449) = 574,
    // still 326 from the right edge.
    const int y = (kTopHeight - kButtonSize.height()) / 2;
    const std::pair<QPushButton *, int> places[]
        = {{btn1, 449}, {btn2, 530}, {btn3, 610}, {cxButton1, 691}};
    for (const auto &[button, x] : places)
        button->move(right - (kClientWidth - x), y);
}

void TfrmWeatherPrint::InitCellData()
{
    // The counts are kept in FWeatherRecords, and the same read feeds the sheet.
    const TWeatherYear weather = FReader->read(FProjectID, FProjectYear);
    FWeatherRecords = weather.counts;
    WeatherPrintSheet::build(Cell1->model(), FProjectName, FProjectYear, FAllPrint, weather);
    // The model was changed directly, so the control is told to refresh.
    Cell1->modelChanged();
}

void TfrmWeatherPrint::FitPrintColumns()
{
    WeatherPrintSheet::fitPrintColumns(Cell1->model());
    Cell1->modelChanged();
}

QStringList TfrmWeatherPrint::ExportFilters()
{
    return {QStringLiteral("Excel文件(*.xls)"), QStringLiteral("Excel 2007+ (*.xlsx)")};
}

void TfrmWeatherPrint::btn1Click()
{
    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("dlgSaveExcel"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The window asks about an existing file itself, in its own words.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(ExportFilters());
    // The .xls filter is preselected, which also makes .xls the default extension below.
    dialog.selectNameFilter(ExportFilters().constFirst());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the first selected file is used.
    QString file = dialog.selectedFiles().constFirst();
    // A name typed without an extension gets the one of the chosen type, .xls by default.
    if (QFileInfo(file).suffix().isEmpty())
        file += dialog.selectedNameFilter() == ExportFilters().at(1) ? QStringLiteral(".xlsx")
                                                                     : QStringLiteral(".xls");

    // Checked after the extension is added, so "report" saved with the xlsx filter asks about
    // "report.xlsx".
    if (QFileInfo::exists(file)) {
        QMessageBox ask(QMessageBox::Question, QStringLiteral("确认"),
                        QStringLiteral("文件已存在,是否覆盖?"), QMessageBox::Yes | QMessageBox::No,
                        this);
        ask.setObjectName(QStringLiteral("dlgOverwrite"));
        if (ask.exec() != QMessageBox::Yes)
            return;
    }

    // Only a result of 1 counts as success; any other value shows the control's lastError as the
    // detailed text.
    if (Cell1->ExportExcelFile(file) == 1) {
        QMessageBox done(QMessageBox::Information, QStringLiteral("提示"),
                         QStringLiteral("导出Excel文件成功！"), QMessageBox::Ok, this);
        done.setObjectName(QStringLiteral("dlgExportDone"));
        done.exec();
    } else {
        QMessageBox failed(QMessageBox::Warning, QStringLiteral("提示"),
                           QStringLiteral("导出Excel文件失败，请重试！"), QMessageBox::Ok, this);
        failed.setObjectName(QStringLiteral("dlgExportFailed"));
        failed.setDetailedText(Cell1->lastError());
        failed.exec();
    }
}

void TfrmWeatherPrint::withPrintSetup(const std::function<void()> &action)
{
    const int orient = Cell1->PrintGetOrient();
    // A local guard: its destructor puts the saved orientation back whether the action returns or
    // throws.
    struct Restore
    {
        TCellControl *cell;
        int orient;
        ~Restore() { cell->PrintSetOrient(orient); }
    } restore {Cell1, orient};
    // Set only after the guard exists, so a throw from here on still restores the orientation.
    Cell1->PrintSetOrient(1);
    Cell1->PrintSetAlign(1, 0);
    action();
}

void TfrmWeatherPrint::btn2Click()
{
    withPrintSetup([this] {
        Cell1->PrintPreview(1, 0);
        // A non-empty lastError becomes an AppError, which unwinds through withPrintSetup,
        // restoring the orientation before guarded receives it.
        if (!Cell1->lastError().isEmpty())
            throw AppError(Cell1->lastError());
    });
}

void TfrmWeatherPrint::btn3Click()
{
    withPrintSetup([this] {
        Cell1->PrintSheet(1, 0);
        if (!Cell1->lastError().isEmpty())
            throw AppError(Cell1->lastError());
    });
}

void TfrmWeatherPrint::cxButton1Click()
{
    // Ends the modal exec started in Execute.
    close();
}
