/*
 * Builds the login panel from two white frames at the same place, pnlLogined and pnlNoLogin, and
 * switches between them in SetUserLogin. The account comes from the TUserLogin held by reference,
 * which has to outlive the panel. AutoLogin starts the service check and flips the panel when its
 * callback arrives; AutoLoginAfterFirstPaint holds that start back until the top window has
 * painted, using a one-shot event filter. Button handlers run inside guarded, and logging out
 * clears the stored login before the logo shows.
 */
#include "online/ui/LoginPanel.h"

#include "online/service/ServicePage.h"
#include "online/service/UserLogin.h"
#include "online/ui/frmLogin.h"
#include "platform/gui/PngFile.h"
#include "shell/BuiltinPicture.h"
#include "shell/Common.h"
#include "shell/GuardedAction.h"
#include "shell/KvUrlLabel.h"
#include "shell/UiFont.h"

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace {

// Runs an action once, on the turn of the loop after the watched window's first painting.
class FirstPaintWatcher : public QObject
{
public:
    // Parented to the window, the watcher is destroyed with it if no paint ever comes.
    FirstPaintWatcher(QWidget *AWindow, std::function<void()> AAction)
        : QObject(AWindow)
        , FAction(std::move(AAction))
    {
        AWindow->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The filter is removed first, so a second paint cannot post the action again. The
            // action is posted with the window as context, so it is dropped if the window is gone
            // before the loop gets to it.
            QTimer::singleShot(0, parent(), std::move(FAction));
            deleteLater();
        }
        // Returning false lets the paint reach the window as usual.
        return false;
    }

private:
    std::function<void()> FAction;
};

constexpr int kWidth = 244;
// Both inner frames and the panel itself take this size.
constexpr int kHeight = 82;

QFrame *WhitePanel(const QString &AName, QWidget *AParent)
{
    auto *panel = new QFrame(AParent);
    panel->setObjectName(AName);
    // Each frame covers the whole panel; SetUserLogin keeps exactly one of the two shown.
    panel->setGeometry(0, 0, kWidth, kHeight);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    return panel;
}

} // namespace

QString TLoginPanel::LogoPicture()
{
    return BuiltinPicturePath(QStringLiteral("login_logo.png"));
}

TLoginPanel::TLoginPanel(QWidget *parent, TUserLogin &AUserLogin)
    : QWidget(parent)
    , FUserLogin(AUserLogin)
{
    setObjectName(QStringLiteral("LoginPanel"));
    resize(kWidth, kHeight);
    setFont(UiFont(12));

    pnlLogined = WhitePanel(QStringLiteral("pnlLogined"), this);
    imgHeader = new QLabel(pnlLogined);
    imgHeader->setObjectName(QStringLiteral("imgHeader"));
    imgHeader->setGeometry(19, 6, 86, 70);
    imgHeader->setScaledContents(true);
    imgHeader->setAccessibleName(QStringLiteral("用户头像"));
    lblUser = new QLabel(QStringLiteral("账号："), pnlLogined);
    lblUser->setObjectName(QStringLiteral("lblUser"));
    lblUser->setGeometry(126, 6, 110, 17);
    lblUserName = new QLabel(pnlLogined);
    lblUserName->setObjectName(QStringLiteral("lblUserName"));
    lblUserName->setGeometry(126, 29, 110, 17);
    lblUserName->setAccessibleName(QStringLiteral("账号"));
    btnUnLogin = new QPushButton(QStringLiteral("注销"), pnlLogined);
    btnUnLogin->setObjectName(QStringLiteral("btnUnLogin"));
    btnUnLogin->setGeometry(128, 51, 75, 25);

    pnlNoLogin = WhitePanel(QStringLiteral("pnlNoLogin"), this);
    imgLoginPic = new QLabel(pnlNoLogin);
    imgLoginPic->setObjectName(QStringLiteral("imgLoginPic"));
    imgLoginPic->setGeometry(pnlNoLogin->rect());
    imgLoginPic->setScaledContents(true);
    imgLoginPic->setPixmap(BuiltinPicture(QStringLiteral("login_logo.png")));
    imgLoginPic->setAccessibleName(QStringLiteral("Tovarin 建筑人的工具箱"));
    DisableContextMenu(imgLoginPic);
    btnLogin = new QPushButton(QStringLiteral("Tovarin账户登录"), pnlNoLogin);
    btnLogin->setObjectName(QStringLiteral("btnLogin"));
    btnLogin->setGeometry(17, 11, 201, 39);
    // Hidden here, the login button and registration link can still be reached in code through
    // btnLoginClick and lblRegisterClick.
    btnLogin->hide();
    lblRegister = new TKvUrlLabel(QStringLiteral("免费注册"), pnlNoLogin);
    lblRegister->setObjectName(QStringLiteral("lblRegister"));
    lblRegister->setFont(UiFont(14));
    lblRegister->move(165, 55);
    lblRegister->adjustSize();
    lblRegister->setCursor(Qt::PointingHandCursor);
    lblRegister->hide();

    // The panel starts on the not-logged-in frame until SetUserLogin or the automatic login
    // changes it.
    pnlLogined->hide();

    // Each handler runs inside guarded with this panel as its context.
    connect(btnUnLogin, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnUnLoginClick(); }); });
    connect(btnLogin, &QPushButton::clicked, this,
            [this] { guarded(this, [this] { btnLoginClick(); }); });
    connect(lblRegister, &TKvUrlLabel::clicked, this,
            [this] { guarded(this, [this] { lblRegisterClick(); }); });
}

void TLoginPanel::SetUserLogin(bool AValue)
{
    if (AValue) {
        // Without the user picture the panel still shows the account.
        const QString file = ProgramPath(QStringLiteral("System/DefaultUserImage.png"));
        // A missing file skips the read; a file that fails to read gives a null image and clears
        // the picture as well.
        const QImage picture = QFileInfo::exists(file) ? platform::readPng(file) : QImage();
        if (picture.isNull())
            imgHeader->clear();
        else
            imgHeader->setPixmap(QPixmap::fromImage(picture));
        const QString name = FUserLogin.UserName();
        // A long account name is cut with an ellipsis; the hint holds it whole.
        lblUserName->setText(
            lblUserName->fontMetrics().elidedText(name, Qt::ElideRight, lblUserName->width()));
        lblUserName->setToolTip(name);
        lblUserName->setAccessibleDescription(name);
        pnlLogined->show();
        pnlNoLogin->hide();
    } else {
        // Logging out clears the stored login in TUserLogin before the logo frame is shown.
        FUserLogin.ClearLogin();
        pnlLogined->hide();
        pnlNoLogin->show();
    }
}

void TLoginPanel::AutoLogin()
{
    FAutoLoginRunning = true;
    // FAutoLoginRunning stays true until the callback runs, which AutoLoginRunning reports to
    // callers.
    FUserLogin.BeginAutoCheckLogin(this, [this](TUserLogin::Outcome outcome) {
        FAutoLoginRunning = false;
        // Only Accepted shows the account; any other outcome goes through SetUserLogin(false) and
        // so also clears the stored login.
        guarded(this, [&] { SetUserLogin(outcome == TUserLogin::Outcome::Accepted); });
    });
}

void TLoginPanel::AutoLoginAfterFirstPaint()
{
    QWidget *top = window();
    // A window that is not shown gets no paint to wait for, so the login is posted to the next
    // turn of the loop instead.
    if (!top->isVisible()) {
        QTimer::singleShot(0, this, [this] { AutoLogin(); });
        return;
    }
    // The window shows first; the login waits for its first painting.
    new FirstPaintWatcher(top, [this] { AutoLogin(); });
    // A window that has painted already paints again now.
    top->update();
}

void TLoginPanel::btnLoginClick()
{
    // The dialog is modal. Only an accepted dialog changes the panel; a cancelled one leaves it as
    // it was.
    TfrmLogin dialog(this, FUserLogin);
    if (dialog.exec() == QDialog::Accepted)
        SetUserLogin(true);
}

void TLoginPanel::btnUnLoginClick()
{
    SetUserLogin(false);
}

void TLoginPanel::lblRegisterClick()
{
    // The address is built from ServicePageUrl at click time.
    ShellOpen(ServicePageUrl(QStringLiteral("/Register.aspx")));
}
