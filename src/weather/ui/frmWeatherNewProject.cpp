/*
 * Collects a new project's code, name and place in a borderless dialog and inserts it through
 * InsertProjectUnlessNamed on the connection given to SetConnection. "确定" validates the trimmed
 * texts, inserts the project, stores its name in FNewProjectName and accepts. "取消" rejects. The
 * window is centred on its screen each time the program shows it.
 */
#include "weather/ui/frmWeatherNewProject.h"

#include "shell/GuardedAction.h"
#include "shell/SetTitlefame.h"
#include "weather/ui/WeatherMessage.h"
#include "weather/log/WeatherProjects.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>

namespace {

constexpr int kTitleHeight = 39;

// Lays out one caption and edit pair on the panel: the label at x 32, 2 below the edit's top, and
// the edit at x 88, 210 by 23. The label is the edit's buddy, so its mnemonic focuses the edit.
// The label comes back through `label`.
QLineEdit *makeField(const QString &name, const QString &caption, int y, QWidget *panel,
                     QLabel **label)
{
    *label = new QLabel(caption, panel);
    (*label)->setObjectName(QStringLiteral("lbl") + name);
    (*label)->move(32, y + 2);
    (*label)->adjustSize();
    auto *edit = new QLineEdit(panel);
    edit->setObjectName(QStringLiteral("edt") + name);
    edit->setGeometry(88, y, 210, 23);
    edit->setAccessibleName(caption);
    (*label)->setBuddy(edit);
    return edit;
}

} // namespace

TfrmWeatherNewProject::TfrmWeatherNewProject(QWidget *AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmWeatherNewProject"));
    setWindowTitle(QStringLiteral("新建项目"));
    setFixedSize(329, 187);

    SetTitlefame1 = new TSetTitlefame(this);
    SetTitlefame1->setObjectName(QStringLiteral("SetTitlefame1"));
    SetTitlefame1->setGeometry(0, 0, width(), kTitleHeight);
    SetTitlefame1->setCaption(QStringLiteral("新建项目"));
    SetTitlefame1->setAccessibleName(QStringLiteral("新建项目"));

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // The panel fills the 187-high dialog below the 39-high title strip, so it is 148 high.
    pnlMain->setGeometry(0, kTitleHeight, width(), height() - kTitleHeight);

    // Fields at y 15, 47 and 81 inside the panel, above the buttons at y 111.
    edtProjectNo = makeField(QStringLiteral("ProjectNo"), QStringLiteral("项目编码"), 15, pnlMain,
                             &lblProjectNo);
    edtProjectName = makeField(QStringLiteral("ProjectName"), QStringLiteral("项目名称"), 47,
                               pnlMain, &lblProjectName);
    edtProjectPlace = makeField(QStringLiteral("ProjectPlace"), QStringLiteral("项目地点"), 81,
                                pnlMain, &lblProjectPlace);

    btnSure = new QPushButton(QStringLiteral("确定"), pnlMain);
    btnSure->setObjectName(QStringLiteral("btnSure"));
    btnSure->setGeometry(97, 111, 70, 25);
    btnSure->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), pnlMain);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(181, 111, 70, 25);

    connect(btnSure, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnSureClick(); }); });
    // Cancel goes straight to reject, so exec() returns Rejected and FNewProjectName stays empty.
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The title bar's close button closes the window, which a dialog answers with Cancel.
}

void TfrmWeatherNewProject::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return;
    // Centred on the available area of the dialog's own screen, and only on shows the program asks
    // for.
    if (const QScreen *screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    guardedLater(this, [this] { FormShow(); });
}

void TfrmWeatherNewProject::FormShow()
{
    SetTitlefame1->setCaption(QStringLiteral("新建项目"));
    SetTitlefame1->LoadSkin();
}

void TfrmWeatherNewProject::btnSureClick()
{
    // The code is trimmed but may stay empty; the name and the place may not.
    const QString no = edtProjectNo->text().trimmed();
    const QString name = edtProjectName->text().trimmed();
    if (name.isEmpty()) {
        ShowWeatherMessage(this, QStringLiteral("提示"), QStringLiteral("项目名称不能为空！"));
        // Focus goes to the field that failed, so the user can correct it at once.
        edtProjectName->setFocus();
        return;
    }
    const QString place = edtProjectPlace->text().trimmed();
    if (place.isEmpty()) {
        ShowWeatherMessage(this, QStringLiteral("提示"), QStringLiteral("项目地点不能为空！"));
        edtProjectPlace->setFocus();
        return;
    }
    // The name is checked and the project inserted under one write lock: another window cannot
    // add the same name in between.
    if (InsertProjectUnlessNamed(FConnection, no, name, place) == 0) {
        // A zero result is reported as a name that is already stored; the dialog stays open with
        // focus on the name.
        ShowWeatherMessage(this, QStringLiteral("提示"),
                           QStringLiteral("项目名称已经存在，不能重复添加！"));
        edtProjectName->setFocus();
        return;
    }
    // Set before accept so that the caller can read it once exec() returns Accepted.
    FNewProjectName = name;
    accept();
}
