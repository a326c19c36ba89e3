// The print window on real widgets: opened from the weather page's menu, its export to .xls
// and .xlsx read back by independent readers (freexl, xlrd), the overwrite question, a failed
// export, the print set-up around preview and printing, and a printout to PDF read back with
// poppler's tools.
#include "../report/PdfText.h"
#include "PrintTestSupport.h"

#include "core/CoreCommon.h"
#include "report/CellControl.h"
#include "report/SheetPrinter.h"
#include "shell/GuardedAction.h"
#include "weather/ui/FrameWeatherGlassfrme.h"
#include "weather/log/WeatherDatabase.h"
#include "weather/ui/WeatherPrintSheet.h"
#include "weather/ui/frmWeatherPrint.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

#include <freexl.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace printtest;

namespace {

// Answers every modal window that opens while it lives, each once: message boxes are written
// down as "caption|text" and answered (the overwrite question with `overwrite`), the other
// windows by the handlers the test sets.
class Modals
{
public:
    Modals()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        m_timer.start();
    }

    QStringList boxes;
    QMessageBox::StandardButton overwrite = QMessageBox::No;
    std::function<void(QFileDialog *)> onFileDialog;
    std::function<void(QDialog *)> onPrintDialog; // QPrintDialog or QPrintPreviewDialog
    std::function<void(TfrmWeatherPrint *)> onPrintWindow;

private:
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || m_handled.contains(w))
            return;
        m_handled.append(w);
        // Answered from a call of its own: an answer may open further windows, and this
        // timer does not fire again while its own call runs.
        QTimer::singleShot(0, w, [this, w] { answer(w); });
    }

    void answer(QWidget *w)
    {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            boxes << box->windowTitle() + u'|' + box->text();
            if (QAbstractButton *b = box->button(
                    box->windowTitle() == QStringLiteral("确认") ? overwrite : QMessageBox::Ok))
                b->click();
            else
                box->reject();
        } else if (auto *files = qobject_cast<QFileDialog *>(w)) {
            onFileDialog ? onFileDialog(files) : files->reject();
        } else if (auto *frm = qobject_cast<TfrmWeatherPrint *>(w)) {
            if (onPrintWindow)
                onPrintWindow(frm);
            frm->close();
        } else if (auto *d = qobject_cast<QDialog *>(w)) {
            onPrintDialog ? onPrintDialog(d) : d->reject();
        }
    }

    QTimer m_timer;
    QList<QPointer<QWidget>> m_handled;
};

class ErrorCollector
{
public:
    ErrorCollector()
    {
        SetAppErrorHandler([this](QWidget *, const QString &message) { errors << message; });
    }
    ~ErrorCollector() { SetAppErrorHandler({}); }
    QStringList errors;
};

// Picks a file in the save dialog as typing its name does, optionally with a file type.
void chooseFile(QFileDialog *dialog, const QString &file, const QString &filter = {})
{
    if (!filter.isEmpty())
        dialog->selectNameFilter(filter);
    if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
        name->setText(file);
    else
        dialog->selectFile(file);
    static_cast<QDialog *>(dialog)->accept();
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct FreeXl
{
    const void *h = nullptr;
    int rc = -1;
    explicit FreeXl(const QString &path)
    {
        rc = freexl_open(QFile::encodeName(path).constData(), &h);
        if (rc == FREEXL_OK)
            rc = freexl_select_active_worksheet(h, 0);
    }
    ~FreeXl() { freexl_close(h); }
    QVariant value(unsigned row, unsigned short col) const
    {
        FreeXL_CellValue v;
        if (freexl_get_cell_value(h, row, col, &v) != FREEXL_OK)
            return QStringLiteral("<error>");
        switch (v.type) {
        case FREEXL_CELL_INT:
            return double(v.value.int_value);
        case FREEXL_CELL_DOUBLE:
            return v.value.double_value;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
            return QString::fromUtf8(v.value.text_value);
        default:
            return QVariant();
        }
    }
};

// A workbook as xlrd reads it (formatting information on for .xls): its size, its cells
// (texts, numbers as doubles, '' for empty) and merged ranges as [row1, row2), [col1, col2).
QJsonObject readWithXlrd(const QString &path)
{
    static const char script[] = "import sys, json, xlrd\n"
                                 "p = sys.argv[1]\n"
                                 "b = xlrd.open_workbook(p, formatting_info=p.endswith('.xls'))\n"
                                 "s = b.sheet_by_index(0)\n"
                                 "print(json.dumps({'rows': s.nrows, 'cols': s.ncols,\n"
                                 "    'merged': sorted([list(m) for m in s.merged_cells]),\n"
                                 "    'cells': [[s.cell_value(r, c) for c in range(s.ncols)] for r "
                                 "in range(s.nrows)]}))\n";
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"), QString::fromUtf8(script), path});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {{QStringLiteral("error"), QString::fromLocal8Bit(p.readAllStandardError())}};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// The merged ranges of a sheet as xlrd gives them: [row - 1, row2), [col - 1, col2).
QJsonArray xlrdMerges(const SheetModel &m)
{
    QList<QList<int>> ranges;
    for (const QRect &r : m.mergedRanges())
        ranges.append({r.top() - 1, r.bottom(), r.left() - 1, r.right()});
    std::sort(ranges.begin(), ranges.end());
    QJsonArray out;
    for (const QList<int> &r : ranges)
        out.append(QJsonArray {r[0], r[1], r[2], r[3]});
    return out;
}

// The characters a printed page must carry: the texts of its rows (hidden rows have none; a
// merged area's text belongs to its first row) and the footer, without white space, sorted.
// The characters of rows first .. last, of the repeated rows repeatFirst .. repeatLast above
// them and of the footer, sorted.
QString pageCharacters(const SheetModel &m, int first, int last, int repeatFirst = 0,
                       int repeatLast = -1)
{
    QString all = m.footLeft + m.footMiddle + m.footRight;
    m.forEachCell([&](int col, int row, const SheetCell &c) {
        const bool mine = (row >= first && row <= last) || (row >= repeatFirst && row <= repeatLast);
        if (!mine || m.rowHeight(row) == 0 || col < 1)
            return;
        const QRect merge = m.mergeAt(col, row);
        if (!merge.isNull() && merge.topLeft() != QPoint(col, row))
            return;
        all += SheetModel::displayText(c);
    });
    all.remove(QRegularExpression(QStringLiteral("\\s")));
    std::sort(all.begin(), all.end());
    return all;
}

} // namespace

class TestWeatherPrint : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void opensFromTheMenu_data();
    void opensFromTheMenu();
    void openingFailsWithTheDatabase();
    void exportXls();
    void exportXlsx();
    void overwriteQuestion_data();
    void overwriteQuestion();
    void exportFailure();
    void printSetup_data();
    void printSetup();
    void wholeSheetReachable();
    void sheetIsAnAccessibleTable_data();
    void sheetIsAnAccessibleTable();
    void printToPdf_data();
    void printToPdf();

private:
    std::unique_ptr<TFrameWeatherGlassfrme> makePage();
    std::unique_ptr<TfrmWeatherPrint> makeWindow(bool allPrint);
    QString dbPath() const { return m_root.filePath(QStringLiteral("System/Weather/Qyb.db")); }

    QTemporaryDir m_root;
    QTemporaryDir m_out;
};

void TestWeatherPrint::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_root.isValid() && m_out.isValid());
}

void TestWeatherPrint::init()
{
    QDir(m_root.filePath(QStringLiteral("System"))).removeRecursively();
    QDir().mkpath(m_root.filePath(QStringLiteral("System/Weather")));
    fill(dbPath());
    SetProgramDirectory(m_root.path());
}

void TestWeatherPrint::cleanup()
{
    SetProgramDirectory(QString());
    if (QSqlDatabase::contains(QStringLiteral("print-window")))
        QSqlDatabase::removeDatabase(QStringLiteral("print-window"));
}

// The page showing project 7 in 2016.
std::unique_ptr<TFrameWeatherGlassfrme> TestWeatherPrint::makePage()
{
    auto page
        = std::make_unique<TFrameWeatherGlassfrme>(nullptr, [] { return QDate(2016, 3, 20); });
    page->resize(899, 483);
    page->show();
    page->InitData();
    page->cbbProjectName->setCurrentIndex(page->cbbProjectName->findData(Project));
    return page;
}

// A print window of its own on the fixture, shown without a modal loop.
std::unique_ptr<TfrmWeatherPrint> TestWeatherPrint::makeWindow(bool allPrint)
{
    if (!ConnectSqliteFile(QStringLiteral("print-window"), dbPath()))
        qWarning("cannot open the weather log");
    auto frm = std::make_unique<TfrmWeatherPrint>(QStringLiteral("print-window"));
    frm->FProjectID = Project;
    frm->FProjectName = ProjectName;
    frm->FProjectYear = Year;
    frm->FAllPrint = allPrint;
    frm->InitCellData();
    frm->show();
    return frm;
}

void TestWeatherPrint::opensFromTheMenu_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("allPrint");
    QTest::addColumn<int>("rows");
    QTest::newRow("打印晴雨表") << "N7" << false << 28;
    QTest::newRow("打印晴雨表和统计表") << "N8" << true << 44;
}

void TestWeatherPrint::opensFromTheMenu()
{
    QFETCH(QString, entry);
    QFETCH(bool, allPrint);
    QFETCH(int, rows);
    auto page = makePage();
    QCOMPARE(page->FCurrProjectID, Project);
    QCOMPARE(page->FYear, Year);
    auto *action = page->findChild<QAction *>(entry);
    QVERIFY(action);

    Modals modals;
    ErrorCollector errors;
    bool seen = false;
    modals.onPrintWindow = [&](TfrmWeatherPrint *frm) {
        seen = true;
        QVERIFY(frm->isModal());
        QCOMPARE(frm->windowTitle(), QStringLiteral("打印晴雨表"));
        QCOMPARE(frm->size(), QSize(775, 463));
        QCOMPARE(frm->FProjectID, Project);
        QCOMPARE(frm->FProjectName, ProjectName); // trimmed, as the box shows it
        QCOMPARE(frm->FProjectYear, Year);
        QCOMPARE(frm->FAllPrint, allPrint);
        // Centred on the screen.
        const QRect screen = frm->screen()->availableGeometry();
        QVERIFY(qAbs(frm->frameGeometry().center().x() - screen.center().x()) <= 40);
        // The buttons of the top bar, anchored to the right; the report below the splitter.
        const QList<std::pair<QString, int>> buttons = {{QStringLiteral("导出Excel"), 449},
                                                        {QStringLiteral("打印预览"), 530},
                                                        {QStringLiteral("打印"), 610},
                                                        {QStringLiteral("关闭"), 691}};
        for (const auto &[text, x] : buttons) {
            QPushButton *b = nullptr;
            for (QPushButton *candidate : frm->findChildren<QPushButton *>())
                if (candidate->text() == text)
                    b = candidate;
            QVERIFY2(b, qPrintable(text));
            QCOMPARE(b->size(), QSize(75, 25));
            QCOMPARE(b->mapTo(frm, QPoint(0, 0)), QPoint(x, 8));
        }
        QCOMPARE(frm->Cell1->mapTo(frm, QPoint(0, 0)), QPoint(0, 41 + 3));
        QCOMPARE(frm->Cell1->height(), 463 - 44);
        QVERIFY(frm->Cell1->WorkbookReadonly());
        const SheetModel &m = frm->Cell1->model();
        QCOMPARE(m.rowCount(), rows);
        QCOMPARE(m.cell(32, 4).text, QStringLiteral("晴"));
        if (allPrint) {
            // The statistics are the page's table.
            for (int i = 1; i <= 13; ++i)
                for (int k = 0; k < 6; ++k)
                    QCOMPARE(
                        m.cell(2 * i + 1, 32 + 2 * k).text,
                        SheetModel::numberText(page->Cell1->model().cell(i + 1, k + 2).number));
        }
        // Resizing keeps the buttons at the right edge.
        frm->resize(900, 500);
        QCOMPARE(frm->cxButton1->mapTo(frm, QPoint(0, 0)).x(), 691 + 125);
    };
    action->trigger();
    QVERIFY(seen);
    QCOMPARE(errors.errors, QStringList());
    QVERIFY(page->findChildren<TfrmWeatherPrint *>().isEmpty());
}

void TestWeatherPrint::openingFailsWithTheDatabase()
{
    auto page = makePage();
    {
        QSqlQuery drop(page->Unicon1());
        QVERIFY(drop.exec(QStringLiteral("drop table WeatherRecord")));
    }
    Modals modals;
    ErrorCollector errors;
    bool opened = false;
    modals.onPrintWindow = [&](TfrmWeatherPrint *) { opened = true; };
    page->N8->trigger();
    QTest::qWait(50);
    QVERIFY(!opened);
    QCOMPARE(errors.errors.size(), 1);
}

void TestWeatherPrint::exportXls()
{
    auto page = makePage();
    Modals modals;
    ErrorCollector errors;
    const QString chosen = m_out.filePath(QStringLiteral("年度晴雨表"));
    const QString file = chosen + QStringLiteral(".xls");
    QFile::remove(file);
    QStringList filters;
    modals.onFileDialog = [&](QFileDialog *d) {
        filters = d->nameFilters();
        chooseFile(d, chosen);
    };
    SheetModel shown;
    modals.onPrintWindow = [&](TfrmWeatherPrint *frm) {
        shown = frm->Cell1->model();
        QTest::mouseClick(frm->btn1, Qt::LeftButton);
    };
    page->N8->trigger();
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(
        filters,
        QStringList({QStringLiteral("Excel文件(*.xls)"), QStringLiteral("Excel 2007+ (*.xlsx)")}));
    QCOMPARE(modals.boxes, QStringList {QStringLiteral("提示|导出Excel文件成功！")});

    // freexl: cells and numbers.
    FreeXl x(file);
    QCOMPARE(x.rc, FREEXL_OK);
    unsigned rows = 0;
    unsigned short cols = 0;
    QCOMPARE(freexl_worksheet_dimensions(x.h, &rows, &cols), FREEXL_OK);
    QCOMPARE(rows, 43u);
    QCOMPARE(cols, 32);
    QCOMPARE(x.value(0, 0).toString(), QStringLiteral("测试工程 A1  2016年晴雨表及全年天气统计"));
    QCOMPARE(x.value(2, 0).toString(), QStringLiteral("月份"));
    QCOMPARE(x.value(2, 31).toDouble(), 31.0);
    // 31 January fills column 32 of rows 4 and 5; 1 December column 2 of rows 26 and 27.
    QCOMPARE(x.value(3, 31).toString(), QStringLiteral("晴"));
    QCOMPARE(x.value(4, 31).toString(), QStringLiteral("雨"));
    QCOMPARE(x.value(25, 1).toString(), QStringLiteral("阴"));
    QCOMPARE(x.value(26, 1).toString(), QStringLiteral("雪"));
    QCOMPARE(x.value(5, 29).toString(), QStringLiteral("雾")); // 29 February
    // A morning-only day: 晴 above an empty cell.
    QCOMPARE(x.value(7, 10).toString(), QStringLiteral("晴"));
    QCOMPARE(x.value(8, 10).toString(), QString());
    QCOMPARE(x.value(25, 0).toString(), QStringLiteral("十二"));
    // The statistics block is the page's table.
    for (int i = 1; i <= 13; ++i)
        for (int k = 0; k < 6; ++k)
            QCOMPARE(x.value(31 + 2 * k, 2 * i).toString(),
                     SheetModel::numberText(page->Cell1->model().cell(i + 1, k + 2).number));
    QCOMPARE(x.value(31, 6).toString(), QStringLiteral("4"));

    // xlrd with formatting information: the same cells everywhere, and the merged ranges.
    const QJsonObject book = readWithXlrd(file);
    QVERIFY2(!book.contains(QStringLiteral("error")),
             qPrintable(book.value(QStringLiteral("error")).toString()));
    QCOMPARE(book.value(QStringLiteral("rows")).toInt(), 43);
    QCOMPARE(book.value(QStringLiteral("cols")).toInt(), 32);
    QCOMPARE(book.value(QStringLiteral("merged")).toArray(), xlrdMerges(shown));
    const QJsonArray cells = book.value(QStringLiteral("cells")).toArray();
    for (int row = 1; row <= 43; ++row) {
        for (int col = 1; col <= 32; ++col) {
            const SheetCell &c = shown.cell(col, row);
            const QJsonValue v = cells.at(row - 1).toArray().at(col - 1);
            if (c.kind == SheetCell::Number)
                QCOMPARE(v.toDouble(), c.number);
            else
                QCOMPARE(v.toString(), c.text);
        }
    }
}

void TestWeatherPrint::exportXlsx()
{
    auto frm = makeWindow(true);
    Modals modals;
    ErrorCollector errors;
    const QString chosen = m_out.filePath(QStringLiteral("book"));
    QFile::remove(chosen + QStringLiteral(".xlsx"));
    modals.onFileDialog
        = [&](QFileDialog *d) { chooseFile(d, chosen, TfrmWeatherPrint::ExportFilters().at(1)); };
    QTest::mouseClick(frm->btn1, Qt::LeftButton);
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(modals.boxes, QStringList {QStringLiteral("提示|导出Excel文件成功！")});
    const QString file = chosen + QStringLiteral(".xlsx");
    QVERIFY(readAll(file).startsWith("PK"));
    const QJsonObject book = readWithXlrd(file);
    QVERIFY2(!book.contains(QStringLiteral("error")),
             qPrintable(book.value(QStringLiteral("error")).toString()));
    QCOMPARE(book.value(QStringLiteral("merged")).toArray(), xlrdMerges(frm->Cell1->model()));
    const QJsonArray cells = book.value(QStringLiteral("cells")).toArray();
    QCOMPARE(cells.at(3).toArray().at(31).toString(), QStringLiteral("晴"));
    QCOMPARE(cells.at(26).toArray().at(1).toString(), QStringLiteral("雪"));
    QCOMPARE(cells.at(31).toArray().at(26).toString(), QStringLiteral("6.5"));
}

void TestWeatherPrint::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("No keeps the file") << int(QMessageBox::No) << false;
    QTest::newRow("Yes replaces it") << int(QMessageBox::Yes) << true;
}

void TestWeatherPrint::overwriteQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, replaced);
    auto frm = makeWindow(false);
    const QString file = m_out.filePath(QStringLiteral("existing.xls"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("the old file");
    }
    Modals modals;
    modals.overwrite = QMessageBox::StandardButton(answer);
    modals.onFileDialog = [&](QFileDialog *d) { chooseFile(d, file); };
    QTest::mouseClick(frm->btn1, Qt::LeftButton);
    QStringList expected {QStringLiteral("确认|文件已存在,是否覆盖?")};
    if (replaced)
        expected << QStringLiteral("提示|导出Excel文件成功！");
    QCOMPARE(modals.boxes, expected);
    QCOMPARE(readAll(file) == "the old file", !replaced);
    if (replaced)
        QCOMPARE(FreeXl(file).value(3, 31).toString(), QStringLiteral("晴"));
    // Nothing else was written beside it.
    QCOMPARE(QDir(m_out.path()).entryList({QStringLiteral("existing*")}, QDir::Files),
             QStringList {QStringLiteral("existing.xls")});
}

void TestWeatherPrint::exportFailure()
{
    auto frm = makeWindow(false);
    Modals modals;
    ErrorCollector errors;
    // A file that cannot be written: its folder is a file.
    const QString blocker = m_out.filePath(QStringLiteral("not-a-folder"));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("x");
    }
    modals.onFileDialog
        = [&](QFileDialog *d) { chooseFile(d, blocker + QStringLiteral("/out.xls")); };
    QTest::mouseClick(frm->btn1, Qt::LeftButton);
    QCOMPARE(errors.errors, QStringList());
    QCOMPARE(modals.boxes, QStringList {QStringLiteral("提示|导出Excel文件失败，请重试！")});
    QCOMPARE(readAll(blocker), QByteArray("x"));
    // Cancelling the save dialog writes nothing and says nothing.
    modals.boxes.clear();
    modals.onFileDialog = [](QFileDialog *d) { d->reject(); };
    const QStringList before = QDir(m_out.path()).entryList(QDir::Files);
    QTest::mouseClick(frm->btn1, Qt::LeftButton);
    QCOMPARE(modals.boxes, QStringList());
    QCOMPARE(QDir(m_out.path()).entryList(QDir::Files), before);
}

void TestWeatherPrint::printSetup_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("打印预览") << "btn2"
                              << "QPrintPreviewDialog";
    QTest::newRow("打印") << "btn3"
                          << "QPrintDialog";
}

// Orientation code 1 and page alignment 1, 0 while the dialog is open; the previous code
// afterwards, whether the dialog was cancelled or not.
void TestWeatherPrint::printSetup()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    auto frm = makeWindow(true);
    frm->Cell1->PrintSetOrient(0);
    Modals modals;
    ErrorCollector errors;
    QString seen;
    int orient = -1, hAlign = -1, vAlign = -1;
    modals.onPrintDialog = [&](QDialog *d) {
        seen = QString::fromLatin1(d->metaObject()->className());
        orient = frm->Cell1->PrintGetOrient();
        hAlign = frm->Cell1->model().printHAlign;
        vAlign = frm->Cell1->model().printVAlign;
        d->reject();
    };
    QTest::mouseClick(frm->findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(errors.errors, QStringList());
    QVERIFY2(seen.contains(dialog), qPrintable(seen));
    QCOMPARE(orient, 1);
    QCOMPARE(hAlign, 1);
    QCOMPARE(vAlign, 0);
    QCOMPARE(frm->Cell1->PrintGetOrient(), 0);
}

// "打印" to a PDF file chosen in the printer dialog: a real document, one sheet width per page.
// The sheet is fitted to the paper and wider than the window: a scroll bar reaches day 31.
void TestWeatherPrint::wholeSheetReachable()
{
    auto frm = makeWindow(false);
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QCOMPARE(frm->size(), QSize(775, 463));
    TCellControl *cell = frm->Cell1;
    const int sheetWidth = cell->model().contentWidth();
    QVERIFY(sheetWidth > cell->viewport()->width());
    QScrollBar *bar = cell->horizontalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    // The view still scrolls the same sheet, with its own look: no headers, no tabs.
    QVERIFY(!cell->model().showHScroll);
    QVERIFY(!cell->findChild<QTabBar *>()->isVisible());
    bar->setValue(bar->maximum());
    const int right31 = cell->model().columnX(32, false) + cell->model().columnWidth(32);
    QVERIFY(right31 - bar->value() <= cell->viewport()->width());
    // The keyboard gets there as well.
    bar->setValue(0);
    cell->setFocus();
    for (int i = 0; i < 100; ++i)
        QTest::keyClick(cell, Qt::Key_Right);
    QCOMPARE(bar->value(), bar->maximum());
}

void TestWeatherPrint::sheetIsAnAccessibleTable_data()
{
    QTest::addColumn<bool>("allPrint");
    QTest::addColumn<int>("rows");
    QTest::newRow("weather table") << false << 27;
    // Row 28 is 0 high: not a row a reader can reach.
    QTest::newRow("with statistics") << true << 42;
}

// A screen reader reads the print window's sheet as a table: the day of each column, the
// month of each row, and each day's morning and afternoon.
void TestWeatherPrint::sheetIsAnAccessibleTable()
{
    QFETCH(bool, allPrint);
    QFETCH(int, rows);
    auto frm = makeWindow(allPrint);
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(frm->Cell1);
    QVERIFY(iface);
    QCOMPARE(iface->role(), QAccessible::Table);
    QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("晴雨表"));
    QAccessibleTableInterface *table = iface->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 32);
    QCOMPARE(table->rowCount(), rows);

    // The title spans the width and its two rows.
    QAccessibleInterface *title = table->cellAt(0, 0);
    QCOMPARE(title->text(QAccessible::Name),
             WeatherPrintSheet::title(ProjectName, Year, allPrint));
    QCOMPARE(title->role(), QAccessible::Cell); // above the table's heading
    QCOMPARE(title->tableCellInterface()->columnExtent(), 32);
    QCOMPARE(title->tableCellInterface()->rowExtent(), 2);
    QCOMPARE(table->cellAt(1, 31), title);

    QCOMPARE(table->cellAt(2, 0)->text(QAccessible::Name), QStringLiteral("月份"));
    QCOMPARE(table->cellAt(2, 31)->text(QAccessible::Name), QStringLiteral("31"));
    QCOMPARE(table->cellAt(2, 31)->role(), QAccessible::ColumnHeader);
    QCOMPARE(table->columnDescription(31), QStringLiteral("31"));

    // 31 January: 晴 in the morning, 雨 in the afternoon, headed by its day and month.
    QAccessibleInterface *am = table->cellAt(3, 31);
    QAccessibleInterface *pm = table->cellAt(4, 31);
    QCOMPARE(am->text(QAccessible::Name), QStringLiteral("晴"));
    QCOMPARE(pm->text(QAccessible::Name), QStringLiteral("雨"));
    QVERIFY(am != pm);
    QCOMPARE(am->tableCellInterface()->columnHeaderCells().first()->text(QAccessible::Name),
             QStringLiteral("31"));
    QAccessibleInterface *january = am->tableCellInterface()->rowHeaderCells().first();
    QCOMPARE(january->text(QAccessible::Name), QStringLiteral("一"));
    QCOMPARE(january->role(), QAccessible::RowHeader);
    QCOMPARE(january->tableCellInterface()->rowExtent(), 2);
    QCOMPARE(pm->tableCellInterface()->rowHeaderCells().first(), january);
    // An unrecorded day is one empty cell over both rows.
    QAccessibleInterface *empty = table->cellAt(3, 5);
    QCOMPARE(empty->text(QAccessible::Name), QString());
    QCOMPARE(empty->tableCellInterface()->rowExtent(), 2);
    QCOMPARE(table->cellAt(4, 5), empty);

    // Day 31 lies beyond the window's right edge until the sheet is scrolled there.
    QVERIFY(am->state().offscreen);
    QScrollBar *bar = frm->Cell1->horizontalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(!am->state().offscreen);
    const QRect r = am->rect();
    QCOMPARE(iface->childAt(r.center().x(), r.center().y()), am);

    if (allPrint) {
        // The statistics: 晴 in March (3 whole days and two halves), headed by its month, not
        // by a day.
        const int top = WeatherPrintSheet::FirstStatisticsRow - 2; // without rows 28 hidden
        QCOMPARE(table->cellAt(top, 0)->text(QAccessible::Name), QStringLiteral("单位:天"));
        QAccessibleInterface *march = table->cellAt(top + 2, 2 * 3);
        QCOMPARE(march->text(QAccessible::Name),
                 SheetModel::displayText(frm->Cell1->model().cell(7, 32)));
        QCOMPARE(march->text(QAccessible::Name), QStringLiteral("4"));
        QCOMPARE(march->tableCellInterface()->columnExtent(), 2);
        QCOMPARE(march->tableCellInterface()->columnHeaderCells().first()->text(
                     QAccessible::Name),
                 QStringLiteral("三月"));
        QCOMPARE(march->tableCellInterface()->rowHeaderCells().first()->text(QAccessible::Name),
                 QStringLiteral("晴"));
    }
}

void TestWeatherPrint::printToPdf_data()
{
    QTest::addColumn<bool>("allPrint");
    QTest::addColumn<int>("pageCount");
    QTest::newRow("weather table") << false << 3;
    QTest::newRow("with statistics") << true << 3;
}

void TestWeatherPrint::printToPdf()
{
    QFETCH(bool, allPrint);
    QFETCH(int, pageCount);
    QVERIFY2(pdftext::available(), "pdftotext is missing: run scripts/setup-deps.sh");
    auto frm = makeWindow(allPrint);
    const QString pdf = m_out.filePath(QStringLiteral("year.pdf"));
    QFile::remove(pdf);
    Modals modals;
    ErrorCollector errors;
    bool toFile = false;
    modals.onPrintDialog = [&](QDialog *d) {
        auto *printers = d->findChild<QComboBox *>(QStringLiteral("printers"));
        auto *name = d->findChild<QLineEdit *>(QStringLiteral("filename"));
        if (!printers || !name) {
            d->reject();
            return;
        }
        // The dialog offers printing to a PDF file.
        for (int i = 0; i < printers->count(); ++i)
            if (printers->itemText(i).contains(QLatin1String("PDF"))) {
                printers->setCurrentIndex(i);
                toFile = true;
            }
        name->setText(pdf);
        d->accept();
    };
    QTest::mouseClick(frm->btn3, Qt::LeftButton);
    QVERIFY(toFile);
    QCOMPARE(errors.errors, QStringList());
    QVERIFY(readAll(pdf).startsWith("%PDF"));

    // A4 landscape pages, as many as the layout cuts.
    SheetModel printed = frm->Cell1->model();
    printed.printOrient = 1;
    printed.printHAlign = 1;
    const SheetPrinter layout(printed);
    const auto pages = layout.pages();
    QCOMPARE(pdftext::info(pdf),
             (QStringList {QString::number(pages.size()), QStringLiteral("842x595")}));
    QCOMPARE(int(pages.size()), pageCount);

    // Each page's text is exactly the characters of its rows, of the day row repeated above
    // them and of the footer: nothing of another page's rows, no radical in place of an
    // ideograph.
    QString whole;
    const QRegularExpression dayRow(QStringLiteral("^\\s*月份\\s+1\\s+2\\s+3\\s.*\\s30\\s+31\\s*$"));
    for (int i = 0; i < int(pages.size()); ++i) {
        const auto [first, last] = pages[size_t(i)];
        const auto [repeatFirst, repeatLast] = layout.repeatedRows(first);
        QString text = pdftext::text(pdf, i + 1);
        whole += text;
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        std::sort(text.begin(), text.end());
        QCOMPARE(text, pageCharacters(printed, first, last, repeatFirst, repeatLast));

        // Every page with months of the weather table heads them with the day numbers; the
        // page of the statistics alone does not.
        const QStringList lines = pdftext::text(pdf, i + 1, true).split(u'\n', Qt::SkipEmptyParts);
        const bool months = first <= WeatherPrintSheet::WeatherRows;
        int heading = -1;
        for (int l = 0; l < lines.size() && heading < 0; ++l)
            if (dayRow.match(lines[l]).hasMatch())
                heading = l;
        QVERIFY2((heading >= 0) == months, qPrintable(lines.join(u'\n')));
        if (months && i > 0) {
            QCOMPARE(heading, 0);
            QVERIFY(!lines.join(u'\n').contains(QStringLiteral("年晴雨表")));
        }
        if (allPrint) {
            // The statistics table is whole on one page: its header row and its last kind.
            const bool statsTop = first <= WeatherPrintSheet::FirstStatisticsRow
                && last >= WeatherPrintSheet::FirstStatisticsRow;
            const bool statsEnd = first <= WeatherPrintSheet::StatisticsRows
                && last >= WeatherPrintSheet::StatisticsRows;
            QCOMPARE(statsTop, statsEnd);
            const QString flat = lines.join(QString());
            QCOMPARE(flat.contains(QStringLiteral("全年合计")), statsTop);
        }
    }
    QCOMPARE(pdftext::radicalsIn(whole), QString());
    QCOMPARE(whole.contains(QStringLiteral("全年合计")), allPrint);
    QVERIFY(whole.contains(QStringLiteral("Marrel软件")));

    // One sheet width per page: on every page the table's frame spans the printable width.
    QProcess render;
    render.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("48"), QStringLiteral("-png"), pdf,
                  m_out.filePath(QStringLiteral("page"))});
    QVERIFY(render.waitForFinished(60000) && render.exitCode() == 0);
    const QStringList images
        = QDir(m_out.path()).entryList({QStringLiteral("page*.png")}, QDir::Files, QDir::Name);
    QCOMPARE(images.size(), int(pages.size()));
    const double k = 48.0 / 96.0;
    const int left = int(printed.margin(0) * k),
              right = int((printed.paperWidth() - printed.margin(2)) * k);
    for (const QString &name : images) {
        const QImage img(m_out.filePath(name));
        int first = img.width(), last = -1;
        for (int y = int(printed.margin(1) * k); y < img.height() - printed.margin(3) * k; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 100) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        QVERIFY2(first >= left - 2 && last <= right + 2,
                 qPrintable(QStringLiteral("%1: %2-%3 outside %4-%5")
                                .arg(name)
                                .arg(first)
                                .arg(last)
                                .arg(left)
                                .arg(right)));
        // The first page holds the whole width of the weather table, centred.
        if (name == images.first()) {
            QVERIFY2(last - first >= (right - left) * 0.9, qPrintable(name));
            QVERIFY(qAbs((first - left) - (right - last)) <= 3);
        }
    }
}

QTEST_MAIN(TestWeatherPrint)
#include "tst_weatherprint.moc"
