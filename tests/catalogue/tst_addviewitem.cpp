/*
 * Qt Test cases that drive the add-item dialog TfrmAddViewItem through its layout, accessible
 * names, kind switching, OK checks, placement and its program and picture choosers. Each test gets
 * two fresh temporary directories: one becomes the program directory with a System/Tools folder,
 * the other holds the files the tests write and choose. Modal windows that open during a click are
 * answered by handlers that whenModal registers against m_scope, and cleanup destroys that scope
 * so no answer outlives its test. Errors reported through the application error handler are
 * collected in m_errors, which the tests check.
 */
#include "../platform/PeBuilder.h"
#include "PageTestSupport.h"

#include "catalogue/ui/frmAddViewItem.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"

#include <QAccessible>
#include <QComboBox>
#include <QCursor>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <memory>

using namespace PageTest;

// The tests share the fixture members below; init recreates the directories and scope, and cleanup
// destroys the dialog before the scope.
class TestAddViewItem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void layout_data();
    void layout();
    void accessibleNames();
    void showSelectsRunType_data();
    void showSelectsRunType();
    void confirm_data();
    void confirm();
    void centredOnTheMainWindow();
    void chooseProgram();
    void chooseProgramCancelled();
    void chooseImage();

private:
    // The dialog shown as the page shows it, but without its own loop.
    void showDialog(int runType)
    {
        // The pointer is parked at the origin, as centredOnTheMainWindow does, so every showing
        // starts from the same cursor position.
        m_dialog = std::make_unique<TfrmAddViewItem>();
        m_dialog->FRunType = runType;
        QCursor::setPos(0, 0);
        m_dialog->move(200, 150);
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    }
    // Chooses a file in the next file dialog, or cancels it for an empty name.
    void answerFileDialog(const QString &file, QString *startDirectory = nullptr,
                          QStringList *filters = nullptr, QString *selectedFilter = nullptr)
    {
        // The lambda copies the pointers, so the strings they point to must outlive the answer;
        // callers pass locals and click at once, and the handler runs when the file dialog opens
        // during that click.
        whenModal<QFileDialog>(m_scope.get(), [=](QFileDialog *dialog) {
            if (startDirectory)
                *startDirectory = dialog->directory().canonicalPath();
            if (filters)
                *filters = dialog->nameFilters();
            if (selectedFilter)
                *selectedFilter = dialog->selectedNameFilter();
            // An empty name cancels the dialog, which is how chooseProgramCancelled gets a
            // rejected chooser.
            if (file.isEmpty()) {
                dialog->reject();
                return;
            }
            chooseFile(dialog, file);
        });
    }
    // Writes a Windows executable whose icon is filled with the given colour; an empty result
    // means the write failed, which callers check before going on.
    QString writeWindowsProgram(const QString &name, const QColor &colour)
    {
        const QString path = m_files->path() + QLatin1Char('/') + name;
        return writeFile(path, buildPeWithIcon(colour)) ? path : QString();
    }

    // Program directory root; init gives it a System/Tools folder because the program chooser is
    // expected to open there.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the files the tests create and pick, kept apart from the program directory.
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<TfrmAddViewItem> m_dialog;
    // Owner of the pending modal answers; resetting it ends any that never fired.
    std::unique_ptr<QObject> m_scope;
    // Messages passed to the application error handler during the current test.
    QStringList m_errors;
};

void TestAddViewItem::initTestCase()
{
    // Test mode points QStandardPaths at test locations so the run does not touch the user's own
    // ones.
    QStandardPaths::setTestModeEnabled(true);
    // Every reported error is recorded instead of shown, so a test can count them or require none.
    SetAppErrorHandler([this](QWidget *, const QString &message) { m_errors.append(message); });
}

void TestAddViewItem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_files = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid() && m_files->isValid());
    // chooseProgram compares the file dialog's start folder with this path.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("System/Tools")));
    SetProgramDirectory(m_dir->path());
    m_scope = std::make_unique<QObject>();
    m_errors.clear();
}

void TestAddViewItem::cleanup()
{
    // The dialog goes first; chooseProgram shows that destroying it deletes its last preview file.
    m_dialog.reset();
    // Ends any answer still waiting for a window.
    m_scope.reset();
    // A window left modal would swallow later tests' interaction, so the test fails here.
    QVERIFY2(QApplication::activeModalWidget() == nullptr, "a modal window was left open");
}

void TestAddViewItem::cleanupTestCase()
{
    SetAppErrorHandler({});
    SetProgramDirectory(QString());
}

void TestAddViewItem::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");

    // Rectangles are in pnlMain's coordinates, which the parent check in layout guarantees.
    QTest::newRow("title bar") << QStringLiteral("SetTitlefame1") << QRect(2, 2, 347, 31);
    QTest::newRow("kind") << QStringLiteral("cbbRunType") << QRect(88, 44, 129, 23);
    QTest::newRow("choose program") << QStringLiteral("btnSelectFile") << QRect(228, 42, 93, 23);
    QTest::newRow("name") << QStringLiteral("edtMC") << QRect(88, 78, 233, 23);
    QTest::newRow("address") << QStringLiteral("edtFile") << QRect(88, 110, 233, 23);
    QTest::newRow("choose picture") << QStringLiteral("btnSelectImage") << QRect(88, 141, 129, 25);
    QTest::newRow("preview") << QStringLiteral("imgImageShow") << QRect(88, 175, 74, 74);
    QTest::newRow("description") << QStringLiteral("cxmInfo") << QRect(88, 260, 233, 115);
    QTest::newRow("ok") << QStringLiteral("btnOK") << QRect(88, 382, 65, 25);
    QTest::newRow("cancel") << QStringLiteral("btnCancel") << QRect(190, 382, 65, 25);
}

void TestAddViewItem::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);

    TfrmAddViewItem dialog;
    // The dialog has a fixed 351 by 418 size and draws its own title bar, hence the frameless
    // flag.
    QCOMPARE(dialog.size(), QSize(351, 418));
    QVERIFY(dialog.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("添加应用"));
    // findChild searches all descendants, so the next check pins the control as a direct child of
    // pnlMain.
    auto *control = dialog.pnlMain->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->parentWidget(), dialog.pnlMain);
    QCOMPARE(control->geometry(), geometry);
}

void TestAddViewItem::accessibleNames()
{
    showDialog(0);
    const QList<QPair<QWidget *, QString>> named = {
        {m_dialog->edtMC, QStringLiteral("应用名称")},
        {m_dialog->edtFile, QStringLiteral("地址")},
        {m_dialog->cxmInfo, QStringLiteral("应用介绍")},
        {m_dialog->imgImageShow, QStringLiteral("应用图标预览")},
        {m_dialog->SetTitlefame1->btnClose, QStringLiteral("关闭")},
        {m_dialog->btnOK, QStringLiteral("确定")},
    };
    // Each widget's accessible name must match; it can come from the widget or its label.
    for (const auto &[widget, name] : named) {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }
    // The kind list says its value; its label names it (and leads the keyboard to it), as
    // the labels of the fields do.
    QCOMPARE(m_dialog->cbbRunType->accessibleName(), QStringLiteral("应用类别"));
    // A label's buddy gets the focus when its mnemonic is used, so these pairs tie each label to
    // its field.
    QCOMPARE(m_dialog->lblRunType->buddy(), m_dialog->cbbRunType);
    QCOMPARE(m_dialog->lblMc->buddy(), m_dialog->edtMC);
    QCOMPARE(m_dialog->lblFile->buddy(), m_dialog->edtFile);
}

void TestAddViewItem::showSelectsRunType_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<QString>("kind");

    // The combo index equals FRunType: 0 is a local program, 1 a web path.
    QTest::newRow("tool box") << 0 << QStringLiteral("本地程序");
    QTest::newRow("games") << 1 << QStringLiteral("网络路径");
}

void TestAddViewItem::showSelectsRunType()
{
    QFETCH(int, runType);
    QFETCH(QString, kind);

    m_dialog = std::make_unique<TfrmAddViewItem>();
    m_dialog->FRunType = runType;
    // Set before showing to prove that showing clears a picture left from an earlier use.
    m_dialog->FImageFile = QStringLiteral("left over");
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QCOMPARE(m_dialog->cbbRunType->currentText(), kind);
    QCOMPARE(m_dialog->cbbRunType->currentIndex(), runType);
    QVERIFY(m_dialog->FImageFile.isEmpty());
    // Only the local kind gets the chooser button, and its address is read-only so it can only
    // come from the chooser.
    QCOMPARE(m_dialog->btnSelectFile->isVisible(), runType == 0);
    QCOMPARE(m_dialog->edtFile->isReadOnly(), runType == 0);
    QCOMPARE(m_dialog->SetTitlefame1->FormCaption->text(), QStringLiteral("添加应用程序"));

    // Switching kind keeps the address and flips the chooser.
    m_dialog->edtFile->setText(QStringLiteral("kept"));
    // 1 - runType flips 0 to 1 and 1 to 0; FRunType follows the combo box.
    m_dialog->cbbRunType->setCurrentIndex(1 - runType);
    QCOMPARE(m_dialog->FRunType, 1 - runType);
    QCOMPARE(m_dialog->btnSelectFile->isVisible(), runType == 1);
    QCOMPARE(m_dialog->edtFile->isReadOnly(), runType == 1);
    QCOMPARE(m_dialog->edtFile->text(), QStringLiteral("kept"));
    QVERIFY(m_errors.isEmpty());
}

void TestAddViewItem::confirm_data()
{
    QTest::addColumn<int>("runType");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("notice");

    // Rows show that a local item needs an existing file, not a folder, even with a name, while a
    // local item with no name is accepted; a web item needs both name and address.
    const QString missing = QStringLiteral("选择的文件不存在！");
    const QString required = QStringLiteral("应用名称和地址，必须填写。");
    QTest::newRow("local, nothing chosen") << 0 << QStringLiteral("名") << QString() << missing;
    QTest::newRow("local, missing file")
        << 0 << QStringLiteral("名") << QStringLiteral("%DIR%/none.exe") << missing;
    QTest::newRow("local, a folder")
        << 0 << QStringLiteral("名") << QStringLiteral("%DIR%") << missing;
    QTest::newRow("local, existing file, no name")
        << 0 << QString() << QStringLiteral("%DIR%/tool.exe") << QString();
    QTest::newRow("web, address only")
        << 1 << QString() << QStringLiteral("https://example.com/") << required;
    QTest::newRow("web, name only") << 1 << QStringLiteral("名") << QString() << required;
    QTest::newRow("web, both") << 1 << QStringLiteral("名")
                               << QStringLiteral("https://example.com/") << QString();
}

void TestAddViewItem::confirm()
{
    QFETCH(int, runType);
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QString, notice);

    // Only the file's existence matters to the local check, so two bytes are enough.
    QVERIFY(writeFile(m_files->path() + QStringLiteral("/tool.exe"), "MZ"));
    // %DIR% stands for the files directory, which is only known once init has run.
    address.replace(QStringLiteral("%DIR%"), m_files->path());
    showDialog(runType);
    m_dialog->edtMC->setText(name);
    m_dialog->edtFile->setText(address);

    QString shown;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Registered before the click because the notice blocks inside it; the handler records what it
    // saw and presses OK.
    whenModal<QMessageBox>(m_scope.get(), [&](QMessageBox *box) {
        shown = box->text();
        caption = box->windowTitle();
        icon = box->icon();
        box->button(QMessageBox::Ok)->click();
    });
    m_dialog->btnOK->click();
    // An empty expected notice means the dialog should accept and hide without any message box.
    if (notice.isEmpty()) {
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QVERIFY(!m_dialog->isVisible());
        QVERIFY(shown.isEmpty());
    } else {
        QCOMPARE(shown, notice);
        QCOMPARE(caption, QStringLiteral("提示"));
        QCOMPARE(icon, QMessageBox::Warning);
        QVERIFY(m_dialog->isVisible());
        // A dialog that stays open keeps QDialog's initial result, Rejected.
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    }
    QVERIFY(m_errors.isEmpty());
}

// The dialog and its notices stand centred on the main window, as the other dialogs do.
void TestAddViewItem::centredOnTheMainWindow()
{
    QCursor::setPos(0, 0);
    QWidget window(nullptr, Qt::Window | Qt::FramelessWindowHint);
    // The window's frame centre works out to (569, 404): x = (120 + 1018) / 2, y = (90 + 719) / 2
    // rounded down.
    window.setGeometry(120, 90, 899, 630);
    auto *page = new QWidget(&window); // the page frame that opens the dialog
    // The dialog's parent is this inner page, yet it must centre on the whole window, not on the
    // page.
    page->setGeometry(0, 118, 649, 459);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The dialog is a child of the page, so the window's destructor would delete it; resetting
    // first avoids deleting it twice.
    const auto release = qScopeGuard([this] { m_dialog.reset(); }); // before the window goes

    m_dialog = std::make_unique<TfrmAddViewItem>(page);
    m_dialog->FRunType = 1;
    m_dialog->setWindowModality(Qt::ApplicationModal); // as exec() shows it
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    const QPoint centre = window.frameGeometry().center();
    const QPoint dialogCentre = m_dialog->frameGeometry().center();
    // A 1 px tolerance absorbs rounding when halving odd sizes.
    QVERIFY2((dialogCentre - centre).manhattanLength() <= 1,
             qPrintable(QStringLiteral("dialog centre %1,%2, window centre %3,%4")
                            .arg(dialogCentre.x())
                            .arg(dialogCentre.y())
                            .arg(centre.x())
                            .arg(centre.y())));

    QPoint boxCentre;
    whenModal<QMessageBox>(m_scope.get(), [&](QMessageBox *box) {
        boxCentre = box->frameGeometry().center();
        box->button(QMessageBox::Ok)->click();
    });
    // With the web kind and empty fields, OK brings up the required-fields notice.
    m_dialog->btnOK->click(); // nothing typed: the notice
    // Within the rounding of the frame the test platform draws round the box (Qt's own
    // placement lands 10 px left and 40 px up).
    QVERIFY2(qAbs(boxCentre.x() - centre.x()) <= 2 && qAbs(boxCentre.y() - centre.y()) <= 2,
             qPrintable(QStringLiteral("notice centre %1,%2").arg(boxCentre.x()).arg(boxCentre.y())));
    m_dialog->close();
}

void TestAddViewItem::chooseProgram()
{
    // The name field takes the file name without its final .exe: "钢筋计算.exe" gives "钢筋计算" and
    // "layout.tool.exe" gives "layout.tool", replacing what was typed.
    const QString first = writeWindowsProgram(QStringLiteral("钢筋计算.exe"), Qt::red);
    const QString second = writeWindowsProgram(QStringLiteral("layout.tool.exe"), Qt::blue);
    QVERIFY(!first.isEmpty() && !second.isEmpty());
    showDialog(0);
    m_dialog->edtMC->setText(QStringLiteral("typed"));

    QString start;
    answerFileDialog(first, &start);
    m_dialog->btnSelectFile->click();
    // Both sides are canonical paths so that symbolic links in the temporary path do not break the
    // comparison.
    QCOMPARE(start, QDir(m_dir->path() + QStringLiteral("/System/Tools")).canonicalPath());
    QCOMPARE(m_dialog->edtFile->text(), first);
    QCOMPARE(m_dialog->edtMC->text(), QStringLiteral("钢筋计算"));
    // The preview is a file written from the program's icon, so its centre pixel has the icon's
    // colour.
    const QString firstPreview = m_dialog->TempImageFile();
    QVERIFY(QFileInfo(firstPreview).isFile());
    const QImage shown = m_dialog->imgImageShow->pixmap().toImage();
    QVERIFY(!shown.isNull());
    QCOMPARE(shown.pixelColor(shown.rect().center()), QColor(Qt::red));
    // The preview is not the item's picture.
    QVERIFY(m_dialog->FImageFile.isEmpty());

    // A second program: its preview replaces the first, whose bitmap goes at once.
    answerFileDialog(second);
    m_dialog->btnSelectFile->click();
    QCOMPARE(m_dialog->edtMC->text(), QStringLiteral("layout.tool"));
    const QString secondPreview = m_dialog->TempImageFile();
    QVERIFY(QFileInfo(secondPreview).isFile());
    // Choosing again deletes the earlier preview file instead of leaving it behind.
    QVERIFY(!QFileInfo::exists(firstPreview));
    const QImage second_shown = m_dialog->imgImageShow->pixmap().toImage();
    QCOMPARE(second_shown.pixelColor(second_shown.rect().center()), QColor(Qt::blue));

    // As a web address the path stays, can be edited, and needs a name.
    m_dialog->cbbRunType->setCurrentIndex(1);
    QCOMPARE(m_dialog->edtFile->text(), second);
    QVERIFY(!m_dialog->edtFile->isReadOnly());
    m_dialog->edtMC->clear();
    QString notice;
    whenModal<QMessageBox>(m_scope.get(), [&](QMessageBox *box) {
        notice = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    m_dialog->btnOK->click();
    QCOMPARE(notice, QStringLiteral("应用名称和地址，必须填写。"));
    QVERIFY(m_dialog->isVisible());

    // Closing deletes the last preview.
    m_dialog->SetTitlefame1->btnClose->click();
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    m_dialog.reset();
    QVERIFY(!QFileInfo::exists(secondPreview));
    QVERIFY(m_errors.isEmpty());
}

void TestAddViewItem::chooseProgramCancelled()
{
    showDialog(0);
    m_dialog->edtMC->setText(QStringLiteral("typed"));
    // An empty name makes the file dialog cancel, and nothing in the dialog may change.
    answerFileDialog(QString());
    m_dialog->btnSelectFile->click();
    QCOMPARE(m_dialog->edtMC->text(), QStringLiteral("typed"));
    QVERIFY(m_dialog->edtFile->text().isEmpty());
    QVERIFY(m_dialog->TempImageFile().isEmpty());
    QVERIFY(m_errors.isEmpty());
}

void TestAddViewItem::chooseImage()
{
    const QString picture = m_files->path() + QStringLiteral("/图标.png");
    // A 120 by 60 picture must be scaled into the 74 px preview; its centre stays green.
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::green);
    QVERIFY(image.save(picture));
    const QString broken = m_files->path() + QStringLiteral("/broken.png");
    QVERIFY(writeFile(broken, "not a picture"));
    // The picture chooser is tested with the web kind, where the program chooser is hidden.
    showDialog(1);

    QStringList filters;
    QString selected;
    answerFileDialog(picture, nullptr, &filters, &selected);
    m_dialog->btnSelectImage->click();
    // The dialog's filters come from ImageFilters: five entries, the first an all-pictures filter
    // covering the four patterns, selected by default.
    QCOMPARE(filters, TfrmAddViewItem::ImageFilters());
    QCOMPARE(filters.size(), 5);
    QVERIFY(filters.constFirst().startsWith(QStringLiteral("所有图片")));
    for (const char *pattern : {"*.jpg", "*.jpeg", "*.png", "*.bmp"})
        QVERIFY(filters.constFirst().contains(QLatin1String(pattern)));
    QCOMPARE(selected, filters.constFirst());
    QCOMPARE(m_dialog->FImageFile, picture);
    const QImage shown = m_dialog->imgImageShow->pixmap().toImage();
    QVERIFY(!shown.isNull());
    QVERIFY(shown.width() <= 74 && shown.height() <= 74);
    QCOMPARE(shown.pixelColor(shown.rect().center()), QColor(Qt::green));

    // A file that is no picture is reported and not taken.
    answerFileDialog(broken);
    m_dialog->btnSelectImage->click();
    // The unreadable file yields exactly one error naming it, and FImageFile keeps the earlier
    // picture.
    QCOMPARE(m_errors.size(), 1);
    QVERIFY(m_errors.constFirst().contains(QStringLiteral("broken.png")));
    QCOMPARE(m_dialog->FImageFile, picture);
    QVERIFY(m_dialog->isVisible());
}

// QTEST_MAIN supplies main with a QApplication; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_MAIN(TestAddViewItem)
#include "tst_addviewitem.moc"
