#pragma once

#include <QWidget>

class QFrame;
class QLabel;
class QPushButton;
class TKvUrlLabel;
class TUserLogin;

// The login panel of the tool box page (244 × 82, white): the account and user picture when
// logged in, the logo otherwise. Its login button and registration link stay hidden, as they
// always have; the automatic login at the page's first initialisation still runs.
class TLoginPanel : public QWidget
{
    Q_OBJECT
public:
    explicit TLoginPanel(QWidget *parent, TUserLogin &AUserLogin);

    // The picture the panel shows to a user not logged in.
    static QString LogoPicture();

    QFrame *pnlLogined = nullptr;
    QLabel *imgHeader = nullptr;
    QLabel *lblUser = nullptr;
    QLabel *lblUserName = nullptr;
    QPushButton *btnUnLogin = nullptr;

    QFrame *pnlNoLogin = nullptr;
    QLabel *imgLoginPic = nullptr;
    QPushButton *btnLogin = nullptr;
    TKvUrlLabel *lblRegister = nullptr;

    // Shows the logged-in panel with the account of the shared login, or logs out and shows
    // the logo.
    void SetUserLogin(bool AValue);
    // The remembered automatic login, silent whatever its outcome. It runs on the event
    // loop: the panel changes when the answer arrives, within the login's deadline.
    void AutoLogin();
    // The login step of the page's first initialisation: AutoLogin once the window has
    // painted for the first time (at once when the window is not shown).
    void AutoLoginAfterFirstPaint();
    // Whether the automatic login waits for the service.
    bool AutoLoginRunning() const { return FAutoLoginRunning; }

    void btnLoginClick();
    void btnUnLoginClick();
    void lblRegisterClick();

    TUserLogin &UserLogin() const { return FUserLogin; }

private:
    TUserLogin &FUserLogin;
    bool FAutoLoginRunning = false;
};
